/*
 * Lists the users of several blocks for the fast view. rows maps each block name to its central
 * unit code from the installation file. blockRows then reads each block's users table in I_NUMERO
 * order and turns profile and licence numbers into descriptions through lookup maps built by
 * descriptions. accessControlBlocks narrows a block list to those with the ACT component. A read
 * failure in one block drops only that block.
 */
#include "users/UserFastView.h"

#include "store/InstallationFile.h"
#include "store/SharedTables.h"
#include "store/StoreError.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"

#include <QFileInfo>
#include <QHash>

namespace UserFastView {

namespace {

// Shown for a number that has no matching description.
const QString kUnknown = QStringLiteral("?????");

QString textOf(const Table &t, const QString &field) {
  return t.isNull(field) ? QString() : t.text(field);
}

// A null field and a false field both give "-".
QString mark(const Table &t, const QString &field) {
  return !t.isNull(field) && t.boolean(field) ? QStringLiteral("X")
                                              : QStringLiteral("-");
}

// NUMERO field → DESCRIPCION of a block table.
QHash<int, QString> descriptions(const QString &folder, const QString &file,
                                 const QString &numberField) {
  QHash<int, QString> all;
  if (!QFileInfo::exists(TableFiles::resolve(folder, file)))
    return all;
  Table t(folder, file);
  t.open();
  // A later row with the same number replaces an earlier one; a null DESCRIPCION is stored as
  // empty text.
  for (t.first(); !t.eof(); t.next())
    if (!t.isNull(numberField))
      all.insert(int(t.integer(numberField)),
                 textOf(t, QStringLiteral("DESCRIPCION")));
  return all;
}

QString describe(const Table &t, const QString &field,
                 const QHash<int, QString> &known) {
  if (t.isNull(field))
    return QString();
  const int number = int(t.integer(field));
  return known.contains(number) ? known.value(number) : kUnknown;
}

QList<Row> blockRows(const QString &folder, const QString &installation,
                     const QString &block, const QString &cu) {
  const QString prefix = TableFamilies::blockPrefix(installation, block);
  const QString users = prefix + QStringLiteral("_Users.db");
  // A missing users table adds no rows and raises no error.
  if (!QFileInfo::exists(TableFiles::resolve(folder, users)))
    return {};
  const QHash<int, QString> profiles =
      descriptions(folder, prefix + QStringLiteral("_Profiles.db"),
                   QStringLiteral("NUMERO_PERFIL"));
  const QHash<int, QString> licences = descriptions(
      folder, prefix + QStringLiteral("_License.db"), QStringLiteral("NUMERO"));
  QList<Row> rows;
  Table t(folder, users);
  t.setIndexName(QStringLiteral("I_NUMERO"));
  t.open();
  for (t.first(); !t.eof(); t.next()) {
    Row r;
    r.cu = cu;
    r.block = block;
    r.number = textOf(t, QStringLiteral("N_USUARIO"));
    r.name = textOf(t, QStringLiteral("NOMBRE"));
    r.code = textOf(t, QStringLiteral("CODIGO"));
    r.codeKind = textOf(t, QStringLiteral("TIPO_USR"));
    r.profile = t.isNull(QStringLiteral("PERFIL"))
                    ? kUnknown
                    : describe(t, QStringLiteral("PERFIL"), profiles);
    r.licence = describe(t, QStringLiteral("ASCENSOR"), licences);
    r.floor = textOf(t, QStringLiteral("PISO_USR"));
    r.door = textOf(t, QStringLiteral("PTA_PIN"));
    r.deviceKind = textOf(t, QStringLiteral("TIPO_DISPOSITIVO"));
    r.device = textOf(t, QStringLiteral("DISPOSITIVO"));
    r.trades = mark(t, QStringLiteral("DESB"));
    r.apartment = mark(t, QStringLiteral("ES_USR"));
    rows << r;
  }
  return rows;
}

} // namespace

QStringList Row::cells() const {
  return {cu,      block, number, name,       code,   codeKind, profile,
          licence, floor, door,   deviceKind, device, trades,   apartment};
}

QStringList accessControlBlocks(const QString &folder,
                                const QString &installation,
                                const QStringList &blocks) {
  QStringList with;
  for (const QString &block : blocks) {
    try {
      // An engine error from hasComponent skips only that block, and the given order is kept.
      if (SharedTables::hasComponent(
              folder, TableFamilies::blockPrefix(installation, block),
              QStringLiteral("ACT")))
        with << block;
    } catch (const EngineError &) {
      // a block whose component table cannot be read is not offered
    }
  }
  return with;
}

QList<Row> rows(const QString &folder, const QString &installation,
                const QStringList &blocks) {
  QHash<QString, QString> cuOf;
  try {
    // Only the first record of a repeated block name is kept. The code is zero-padded to two
    // digits, so 5 becomes "05" and 123 stays "123".
    for (const BlockRecord &b :
         InstallationFile(folder, installation).readBlocks())
      if (!cuOf.contains(b.name()))
        cuOf.insert(b.name(), QStringLiteral("%1").arg(b.code(), 2, 10,
                                                       QLatin1Char('0')));
  } catch (const StoreError &) {
    // Without the installation file the code column stays empty.
  }
  QList<Row> all;
  for (const QString &block : blocks) {
    try {
      // A block that is absent from the installation file gets an empty code column.
      all += blockRows(folder, installation, block, cuOf.value(block));
    } catch (const EngineError &) {
      continue; // a block whose tables cannot be read is left out
    }
  }
  return all;
}

} // namespace UserFastView
