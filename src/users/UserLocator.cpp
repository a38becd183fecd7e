/*
 * Asks a block's central unit where each user in a list is and records the answers. blockUsers
 * builds the list from the users table. run empties the installation's locator table and opens the
 * unit through a CuBracket; then, user by user, it sends locateUser, appends a row and passes the
 * answer to the callbacks. foundIn later queries that table by block and zone.
 */
#include "users/UserLocator.h"

#include "link/CuCommands.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "transfer/CuBracket.h"

#include <QDateTime>

UserLocator::UserLocator(CuCommands &commands, const UserUnit &unit)
    : m_commands(commands), m_unit(unit) {}

QString UserLocator::zoneText(bool answered, uint8_t zone) {
  if (!answered)
    return QStringLiteral("U???");
  if (zone >= 0x20)
    return QStringLiteral("Z???");
  return QStringLiteral("%1").arg(zone, 2, 10, QLatin1Char('0'));
}

QString UserLocator::tableFile(const QString &installation) {
  return installation + QStringLiteral("_Locator.db");
}

QList<UserLocator::Answer> UserLocator::foundIn(const QString &folder,
                                                const QString &installation,
                                                const QString &block,
                                                const QString &zone) {
  Query q(folder);
  // The table name is built into the SQL, while block and zone are bound as parameters. zone must
  // match the stored text, such as "03".
  q.setSql(QStringLiteral("Select * from \"%1\" where BLOCK=:block and "
                          "ZONE_C=:zone ORDER BY USR_NUMBER")
               .arg(tableFile(installation)));
  q.bind(QStringLiteral("block"), block);
  q.bind(QStringLiteral("zone"), zone);
  q.open();
  QList<Answer> found;
  for (; !q.eof(); q.next())
    found << Answer{
        q.text(QStringLiteral("DATE")), q.text(QStringLiteral("TIME")),
        q.text(QStringLiteral("USR_NUMBER")),
        q.text(QStringLiteral("USR_NAME")), q.text(QStringLiteral("ZONE_C"))};
  return found;
}

QList<UserLocator::User> UserLocator::blockUsers(const QString &folder,
                                                 const QString &prefix) {
  QList<User> users;
  Table t(folder, prefix + QStringLiteral("_Users.db"));
  t.setIndexName(QStringLiteral("I_NUMERO"));
  t.open();
  for (t.first(); !t.eof(); t.next()) {
    const QString number = t.isNull(QStringLiteral("N_USUARIO"))
                               ? QString()
                               : t.text(QStringLiteral("N_USUARIO")).trimmed();
    bool ok = false;
    const int n = number.toInt(&ok);
    // A null or non-numeric number, or one outside 0 to 65535, drops the user. A number " 42" is
    // trimmed, kept and zero-filled to five digits.
    if (!ok || n < 0 || n > 65535)
      continue;
    users << User{SharedTables::zeroFill(number, 5),
                  t.isNull(QStringLiteral("NOMBRE"))
                      ? QString()
                      : t.text(QStringLiteral("NOMBRE"))};
  }
  return users;
}

bool UserLocator::run(const QList<User> &users, QList<Answer> *answers,
                      QString *error) {
  // error is written without a null check on every failure path, so callers must pass one.
  Table table(m_unit.folder, tableFile(m_unit.installation));
  try {
    table.open();
    // The table is emptied before the unit is contacted, so a failed connection leaves it empty.
    table.emptyTable();
  } catch (const EngineError &e) {
    *error = e.text();
    return false;
  }
  CuBracket bracket(m_commands);
  if (!m_unit.open(bracket)) {
    *error = bracket.failureText();
    return false;
  }
  for (const User &user : users) {
    // Checked before each question, so a stop keeps the rows already posted.
    if (stopRequested && stopRequested())
      break;
    uint8_t zone = 0;
    const bool found =
        m_commands.locateUser(user.number.toInt(), &zone, nullptr);
    const QDateTime now = QDateTime::currentDateTime();
    Answer a{now.toString(QStringLiteral("dd/MM/yyyy")),
             now.toString(QStringLiteral("HH:mm:ss")), user.number, user.name,
             zoneText(found, zone)};
    try {
      table.append();
      table.setText(QStringLiteral("DATE"), a.date);
      table.setText(QStringLiteral("TIME"), a.time);
      table.setText(QStringLiteral("BLOCK"), m_unit.block);
      table.setText(QStringLiteral("ZONE_C"), a.zone);
      table.setText(QStringLiteral("USR_NAME"), a.name);
      table.setText(QStringLiteral("USR_NUMBER"), a.number);
      table.post();
    } catch (const EngineError &e) {
      // A half-built append is cancelled and the run ends; rows already posted stay.
      if (table.state() != Table::State::Browse)
        table.cancel();
      *error = e.text();
      return false;
    }
    if (answers)
      answers->append(a);
    if (answered)
      answered(a);
  }
  return true;
}
