#pragma once

#include "transfer/ImageRow.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class CuBracket;
class CuCommands;

// The block's central unit a user is written to.
struct UserUnit {
  QString folder;       // work folder, ending in '/'
  QString installation; // N
  QString block;        // B
  int cu = 0;           // the block's central unit number
  QList<int> installationCus;
  bool generalConnectionOpen =
      false; // the installation window's connection is open for this unit

  QString prefix() const { return installation + QLatin1Char('_') + block; }
  // Opens the programming connection to this unit through `bracket`.
  bool open(CuBracket &bracket) const;
};

// One user written into, added to or deleted from the central unit's user
// memory at once, each operation inside its own programming connection
// (remember the address, close the monitor's port, log in, ... log out,
// restore): add = the counts (0x19), refused from 1020 occupied slots on,
// then the add request '0' at the slot after the last occupied one; change =
// find the user's slot by number ('Y'), then write the record there ('b');
// delete = the delete request '1' at slot `MEM_POS_RELATIVA` + 1.
//
// The record comes from the user row with the rules of the user compile
// (PREPARA_PARA_AXOUSR); a row that cannot be encoded is refused before the
// unit is contacted.
class UserOnline {
public:
  enum class Failure {
    None,
    NotConnected, // the programming connection could not be opened
    Full,         // 1020 or more slots occupied
    Silent,       // a request went unanswered
    Refused,      // the unit answered no
    NotFound,     // the unit does not hold the user number
    BadRecord,    // the row cannot be encoded as a user record
  };

  struct Outcome {
    Failure failure = Failure::None;
    int position =
        -1;       // the user's memory position after the operation; -1 none
    QString text; // why it failed, for the operator
    bool ok() const { return failure == Failure::None; }
  };

  UserOnline(CuCommands &commands, const UserUnit &unit);

  // Called once before the first connection (the command line tests that
  // the unit answers there); false with a reason stops the operation.
  std::function<bool(QString *why)> reach;

  Outcome create(const QVariantMap &row);
  // `unitNumber`: the user number the unit holds the user under (the
  // number before this change); empty: the row's own.
  Outcome write(const QVariantMap &row, const QString &unitNumber = QString());
  Outcome remove(int position);

  // The user record of a row, as the compile builds it.
  static QByteArray record(const UserUnit &unit, const QVariantMap &row,
                           QString *error);
  static QString failureText(Failure failure);

private:
  bool connect(Outcome *outcome);
  Outcome failed(Failure failure, const QString &detail = QString()) const;
  // The last request was not answered (Silent) or answered no (Refused).
  Outcome requestFailed() const;

  CuCommands &m_commands;
  UserUnit m_unit;
  bool m_reached = false;
};
