// The User Management tools on a block: users not in the unit, repeated
// numbers, names and codes, users of a missing profile and their transfer,
// the move of a profile's users and the renumbering of every user.
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "users/UserTools.h"

#include <QtTest>

namespace {

// Turns each user into its key as text, in the order the tool returned them, so each QCOMPARE
// below checks the order as well as the members.
QStringList keys(const QList<UserTools::User> &users) {
  QStringList list;
  for (const UserTools::User &u : users)
    list << QString::number(u.key);
  return list;
}

} // namespace

class TestUserTools : public QObject {
  Q_OBJECT

  std::unique_ptr<EditorHarness> m_h;
  // The context prefix that every UserTools call receives along with the work folder.
  QString m_prefix;

  // key: number, name, code, profile (-1 none), memory position (-1 none)
  void seed() {
    // Rows get keys 1 to 4 in the order appended. Keys 1 and 3 share number and name, keys 2 and 3
    // share a code, and keys 2 and 4 have no position.
    Table t(m_h->workDir(), m_h->context().tableFile(QStringLiteral("_Users")));
    t.open();
    const struct {
      const char *number, *name, *code;
      int profile, position;
    } rows[] = {{"00005", "Ann", "111111", 127, 0},
                {"00003", "Bob", "222222", 40, -1},
                {"00005", "Ann", "222222", -1, 2},
                {"00001", "Cy", "333333", 127, -1}};
    for (const auto &r : rows) {
      t.append();
      t.setText("N_USUARIO", r.number);
      t.setText("NOMBRE", r.name);
      t.setText("CODIGO", r.code);
      // A -1 in the table is stored as a null field, not as the number -1.
      t.setValue("PERFIL", r.profile < 0 ? QVariant() : QVariant(r.profile));
      t.setValue("MEM_POS_RELATIVA",
                 r.position < 0 ? QVariant() : QVariant(r.position));
      t.post();
    }
  }
  // Field 13 (index 12) of each harness row, which these tests read as the memory position;
  // value() gives "" when a row has fewer fields.
  QStringList positions() const {
    QStringList list;
    for (const QString &line : m_h->rows("Users"))
      list << line.split(QLatin1Char('\t')).value(12);
    return list;
  }

private slots:
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }
  void init() {
    m_h = std::make_unique<EditorHarness>();
    QVERIFY2(m_h->isValid(), qPrintable(m_h->error()));
    m_prefix = m_h->context().prefix();
    seed();
  }

  void lists() {
    const QString work = m_h->workDir();
    // Keys 4 and 2 are the two rows seeded without a memory position, and they are expected in
    // that order.
    QCOMPARE(keys(UserTools::notInSystem(work, m_prefix)),
             (QStringList{"4", "2"}));
    QCOMPARE(
        keys(UserTools::duplicates(work, m_prefix, UserTools::Field::Number)),
        (QStringList{"1", "3"}));
    QCOMPARE(
        keys(UserTools::duplicates(work, m_prefix, UserTools::Field::Name)),
        (QStringList{"1", "3"}));
    QCOMPARE(
        keys(UserTools::duplicates(work, m_prefix, UserTools::Field::Code)),
        (QStringList{"2", "3"}));
    // Keys 1 and 4 use profile 127 and are not listed, so 127 counts as valid; key 2's profile 40
    // and key 3's null profile do not.
    QCOMPARE(keys(UserTools::withoutValidProfile(work, m_prefix)),
             (QStringList{"2", "3"}));
  }

  // Exactly the users of a missing profile move, and leave the unit's
  // reckoning.
  void transferAndMove() {
    const QString work = m_h->workDir();
    // The two users moved are keys 2 and 3. Key 3's position 2 is cleared, and key 1 keeps its 0.
    QCOMPARE(UserTools::transferInvalidProfiles(work, m_prefix, 125), 2);
    QVERIFY(UserTools::withoutValidProfile(work, m_prefix).isEmpty());
    QCOMPARE(m_h->row("Users", "2").value("PERFIL"), QStringLiteral("125"));
    QCOMPARE(positions(), (QStringList{"0", "", "", ""}));
    // Moving profile 127 to 126 takes keys 1 and 4 and clears key 1's position 0. Key 3 keeps the
    // 125 it got from the transfer.
    QCOMPARE(UserTools::moveProfile(work, m_prefix, 127, 126), 2);
    QCOMPARE(m_h->row("Users", "1").value("PERFIL"), QStringLiteral("126"));
    QCOMPARE(m_h->row("Users", "3").value("PERFIL"), QStringLiteral("125"));
    QCOMPARE(positions(), (QStringList{"", "", "", ""}));
  }

  void renumberInKeyOrder() {
    const QList<UserTools::Renumbered> done =
        UserTools::renumber(m_h->workDir(), m_prefix);
    QStringList lines;
    for (const UserTools::Renumbered &r : done)
      lines << r.oldNumber + ">" + r.newNumber + " " + r.name + " " +
                   (r.profile == "?????" ? "?????" : "ok");
    QCOMPARE(lines,
             (QStringList{"00005>00001 Ann ok", "00003>00002 Bob ?????",
                          "00005>00003 Ann ?????", "00001>00004 Cy ok"}));
    QCOMPARE(m_h->row("Users", "4").value("N_USUARIO"),
             QStringLiteral("00004"));
    QCOMPARE(positions(), (QStringList{"", "", "", ""}));

    // A fresh harness has no seeded users, so there is nothing to renumber.
    EditorHarness empty;
    QVERIFY(UserTools::renumber(empty.workDir(), empty.context().prefix())
                .isEmpty());
  }
};

// Only tables and tools are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUserTools)
#include "tst_user_tools.moc"
