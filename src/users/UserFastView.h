#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The fast user view: one row per user of a block, in the order of the
// users table's index I_NUMERO, with the block's central unit code and the
// user's access data. Several blocks are listed one after the other in the
// order given; a block whose users table is missing or cannot be read is
// left out and the list goes on with the next.
namespace UserFastView {

struct Row {
  QString cu; // the block's central unit code, two digits
  QString block;
  QString number;
  QString name;
  QString code;
  QString codeKind;   // TIPO_USR
  QString profile;    // the description of PERFIL in the block's profiles;
                      // "?????" when the block has no such profile
  QString licence;    // the description of ASCENSOR in the block's licences;
                      // empty without licence, "?????" when there is none such
  QString floor;      // PISO_USR
  QString door;       // PTA_PIN
  QString deviceKind; // TIPO_DISPOSITIVO
  QString device;     // DISPOSITIVO
  QString trades;     // "X" when DESB is true, else "-"
  QString apartment;  // "X" when ES_USR is true, else "-"

  // The cells in the list's column order.
  QStringList cells() const;
};

// The blocks of `blocks` that have the access control component, in the
// order given (the blocks the users windows offer).
QStringList accessControlBlocks(const QString &folder,
                                const QString &installation,
                                const QStringList &blocks);

// The users of `blocks` of the installation, block after block.
QList<Row> rows(const QString &folder, const QString &installation,
                const QStringList &blocks);

} // namespace UserFastView
