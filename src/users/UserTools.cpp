/*
 * Reads and changes one block's users table through SQL on the table engine. The three listing
 * functions each build a statement that names the block's users and profiles files, and hand it to
 * `select`, which turns each result row into a User. The two profile moves run one UPDATE each,
 * return the count that `exec` gives, and set MEM_POS_RELATIVA to null on every row they touch.
 * `renumber` first loads the profile descriptions into a hash, then walks the users table record
 * by record inside one transaction; any exception cancels the open edit, rolls back and is passed
 * on.
 */
#include "users/UserTools.h"

#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

#include <QHash>

namespace UserTools {

namespace {

QString usersFile(const QString &prefix) {
  return prefix + QStringLiteral("_Users.db");
}
QString profilesFile(const QString &prefix) {
  return prefix + QStringLiteral("_Profiles.db");
}

// Runs `sql` with the named values bound and copies every row into a User. The columns are read by
// name, so the statement must yield AUTO_PK, N_USUARIO, NOMBRE, CODIGO, TIPO_USR and PERFIL; every
// caller here uses Select *. The list keeps the order given by the statement's ORDER BY.
QList<User> select(const QString &folder, const QString &sql,
                   const QList<QPair<QString, QVariant>> &values = {}) {
  Query q(folder);
  q.setSql(sql);
  for (const auto &[name, value] : values)
    q.bind(name, value);
  q.open();
  QList<User> users;
  for (; !q.eof(); q.next())
    users << User{q.value(QStringLiteral("AUTO_PK")).toInt(),
                  q.text(QStringLiteral("N_USUARIO")),
                  q.text(QStringLiteral("NOMBRE")),
                  q.text(QStringLiteral("CODIGO")),
                  q.text(QStringLiteral("TIPO_USR")),
                  q.text(QStringLiteral("PERFIL"))};
  return users;
}

// The return after the switch covers a Field value outside the three enumerators, which is then
// treated as Number.
QString columnOf(Field field) {
  switch (field) {
  case Field::Number:
    return QStringLiteral("N_USUARIO");
  case Field::Name:
    return QStringLiteral("NOMBRE");
  case Field::Code:
    return QStringLiteral("CODIGO");
  }
  return QStringLiteral("N_USUARIO");
}

} // namespace

QList<User> notInSystem(const QString &folder, const QString &prefix) {
  return select(folder,
                QStringLiteral("Select * from \"%1\" where MEM_POS_RELATIVA is "
                               "null Order by N_USUARIO")
                    .arg(usersFile(prefix)));
}

// The inner query collects each value of the column that stands on more than one row, and the
// outer query returns every row holding one of them. Two users both named X therefore appear side
// by side, ordered by the column and then by AUTO_PK. A null never matches `in`, so users with a
// null in that column are not listed.
QList<User> duplicates(const QString &folder, const QString &prefix,
                       Field field) {
  const QString column = columnOf(field);
  const QString file = usersFile(prefix);
  return select(folder,
                QStringLiteral("Select * from \"%1\" where %2 in (Select %2 "
                               "from \"%1\" Group by %2 HAVING COUNT(*)>1) "
                               "Order by %2, AUTO_PK")
                    .arg(file, column));
}

// A null PERFIL is tested on its own because `not in` gives no match for null.
QList<User> withoutValidProfile(const QString &folder, const QString &prefix) {
  return select(
      folder, QStringLiteral("Select * from \"%1\" where PERFIL is null or "
                             "PERFIL not in (Select NUMERO_PERFIL from \"%2\") "
                             "Order by N_USUARIO")
                  .arg(usersFile(prefix), profilesFile(prefix)));
}

// Uses the same condition as withoutValidProfile, so it moves exactly the users that function
// would list just before. The null for MEM_POS_RELATIVA is bound as an empty QVariant.
int transferInvalidProfiles(const QString &folder, const QString &prefix,
                            int profile) {
  Query q(folder);
  q.setSql(QStringLiteral("UPDATE \"%1\" set PERFIL=:p, MEM_POS_RELATIVA=:none "
                          "where PERFIL is null or PERFIL not in "
                          "(Select NUMERO_PERFIL from \"%2\")")
               .arg(usersFile(prefix), profilesFile(prefix)));
  q.bind(QStringLiteral("p"), profile);
  q.bind(QStringLiteral("none"), QVariant());
  return q.exec();
}

// Only rows whose PERFIL equals `from` change. With `from` equal to `to`, those users still get a
// null MEM_POS_RELATIVA and are counted.
int moveProfile(const QString &folder, const QString &prefix, int from,
                int to) {
  Query q(folder);
  q.setSql(QStringLiteral("UPDATE \"%1\" set PERFIL=:to, "
                          "MEM_POS_RELATIVA=:none where PERFIL=:from")
               .arg(usersFile(prefix)));
  q.bind(QStringLiteral("to"), to);
  q.bind(QStringLiteral("from"), from);
  q.bind(QStringLiteral("none"), QVariant());
  return q.exec();
}

QList<Renumbered> renumber(const QString &folder, const QString &prefix) {
  // Keyed by profile number. A null description is stored as an empty string, so a user of that
  // profile still counts as having one and does not get the question marks.
  QHash<int, QString> descriptions;
  {
    Table p(folder, profilesFile(prefix));
    p.open();
    for (p.first(); !p.eof(); p.next())
      descriptions.insert(int(p.integer(QStringLiteral("NUMERO_PERFIL"))),
                          p.isNull(QStringLiteral("DESCRIPCION"))
                              ? QString()
                              : p.text(QStringLiteral("DESCRIPCION")));
  }
  // Reads a field as text, giving an empty string for null.
  auto text = [](const Table &t, const char *field) {
    const QString name = QLatin1String(field);
    return t.isNull(name) ? QString() : t.text(name);
  };
  QList<Renumbered> done;
  Table t(folder, usersFile(prefix));
  t.open();
  t.beginTransaction();
  try {
    // k counts the records visited. The third user in the table's order gets 00003, because arg
    // pads to five digits with zeros; from 100000 on the number has six digits.
    int k = 0;
    for (t.first(); !t.eof(); t.next()) {
      Renumbered r;
      r.oldNumber = text(t, "N_USUARIO");
      r.newNumber = QStringLiteral("%1").arg(++k, 5, 10, QLatin1Char('0'));
      r.name = text(t, "NOMBRE");
      r.code = text(t, "CODIGO");
      r.codeKind = text(t, "TIPO_USR");
      const bool hasProfile =
          !t.isNull(QStringLiteral("PERFIL")) &&
          descriptions.contains(int(t.integer(QStringLiteral("PERFIL"))));
      r.profile =
          hasProfile
              ? descriptions.value(int(t.integer(QStringLiteral("PERFIL"))))
              : QStringLiteral("?????");
      // Each record is edited and posted on its own inside the single transaction. Nulling
      // MEM_POS_RELATIVA treats the renumbered user the same way the profile moves treat theirs.
      t.edit();
      t.setText(QStringLiteral("N_USUARIO"), r.newNumber);
      t.setNull(QStringLiteral("MEM_POS_RELATIVA"));
      t.post();
      done << r;
    }
    t.commit();
  } catch (...) {
    // The exception may come in the middle of an edit, so the pending record is cancelled before
    // the rollback. The rethrow hands the error to the caller, and `done` is discarded.
    if (t.state() != Table::State::Browse)
      t.cancel();
    if (t.inTransaction())
      t.rollback();
    throw;
  }
  return done;
}

} // namespace UserTools
