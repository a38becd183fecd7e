// Users saved and deleted on line against the simulated central unit: the
// unit's user memory compared with records built from the user record
// layout, and the table when the unit is full, silent or refusing.
#include "editors/ItemEdit.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "transfer/UserRecord.h"
#include "users/UserOnline.h"
#include "users/UserRules.h"

#include <QtTest>

#include <memory>

namespace {

// Each test saves or deletes users through ItemEdit on the users table while UserRules writes them
// on line over a Link whose ports are SimulatedPort objects on a SimBus with one SimCentralUnit.
// init builds the bus, the unit and a link with 1 ms pauses, marks the unit detected with its
// factory programming code, then seed puts Ann in the table only and Bob in both the table and
// slot 2. Expected memory comes from record(), which encodes UserRecord fields, so slots are
// compared byte for byte. A data-driven table states the unit setup, the verb, the expected result
// and warning reason, the row's position and one slot to check.
constexpr int kCu = 1; // the harness's block North

// Each entry is "FIELD=value" split at the first '='; the value "true" becomes a boolean and any
// other value stays a string before UserRecord encodes the row.
QByteArray record(const QStringList &fields) {
  ImageRow row;
  for (const QString &f : fields) {
    const qsizetype eq = f.indexOf(QLatin1Char('='));
    const QString value = f.mid(eq + 1);
    row.set(f.left(eq),
            value == QLatin1String("true") ? QVariant(true) : QVariant(value));
  }
  return UserRecord::encode(row);
}

} // namespace

class TestUserOnline : public QObject {
  Q_OBJECT

  std::unique_ptr<EditorHarness> m_harness;
  // The unit is owned by the bus; cleanup frees the commands and the link before the bus, because
  // the commands use the link and its port factory holds the bus pointer.
  std::unique_ptr<SimBus> m_bus;
  SimCentralUnit *m_unit = nullptr;
  std::unique_ptr<Link> m_link;
  std::unique_ptr<CuCommands> m_commands;

  // Ann is only in the table; Bob is in slot 2 (position 1) after user 7 in
  // slot 1.
  void seed() {
    Table t(m_harness->workDir(),
            m_harness->context().tableFile(QStringLiteral("_Users")));
    t.open();
    t.append();
    t.setText("N_USUARIO", "00001");
    t.setText("NOMBRE", "Ann");
    t.setInteger("PERFIL", 127);
    t.post();
    t.append();
    t.setText("N_USUARIO", "00002");
    t.setText("NOMBRE", "Bob");
    t.setText("CODIGO", "123456");
    t.setInteger("PERFIL", 3);
    t.setInteger("MEM_POS_RELATIVA", 1);
    t.post();
    // User 7 in slot 1 makes Bob the second slot, matching his MEM_POS_RELATIVA of 1.
    m_unit->setSlot(1, record({"NAME=ZED", "CODE=777777", "USER=7"}));
    m_unit->setSlot(2,
                    record({"NAME=BOB", "CODE=123456", "LEVEL=003", "USER=2"}));
  }

  // ItemEdit on the users table with the rules on line; `warningAnswer`
  // is the on-line warning's answer (true "Ok", false "Cancel").
  EditorHarness::Outcome run(const QString &verb, const QString &key,
                             const QStringList &fields, bool warningAnswer,
                             QString *reason = nullptr) {
    // The North block on kCu, the same unit the cases' slots are checked on.
    UserUnit unit{m_harness->workDir(),
                  QStringLiteral("Site"),
                  QStringLiteral("North"),
                  kCu,
                  {kCu}};
    UserOnline online(*m_commands, unit);
    // The rules go on line for every verb; their second argument is true only for "add".
    const EditorCatalog::Entry entry{
        QStringLiteral("Users"), QStringLiteral("USR"),
        [&](const EditorContext &c) {
          auto rules = std::make_unique<UserRules>(c);
          rules->setOnline(&online, verb == QLatin1String("add"));
          // Stands in for the on-line warning window: records its reason when asked and returns
          // the given answer.
          rules->onlineWarning = [&](const QString &why) {
            if (reason)
              *reason = why;
            return warningAnswer;
          };
          return std::unique_ptr<EditorRules>(std::move(rules));
        }};
    ItemEdit item(m_harness->context(), entry);
    // "add" and "set" pass the fields; any other verb, including "delete", removes the row with
    // the key.
    const int result = verb == "add"   ? item.add(fields)
                       : verb == "set" ? item.set(key, fields)
                                       : item.remove(key);
    // ItemEdit's result, 0 on success, together with its error text.
    return {result, item.error()};
  }

private slots:
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  void init() {
    m_harness = std::make_unique<EditorHarness>();
    QVERIFY2(m_harness->isValid(), qPrintable(m_harness->error()));
    m_bus = std::make_unique<SimBus>();
    m_unit = m_bus->addUnit(kCu);
    m_link = std::make_unique<Link>();
    SimBus *bus = m_bus.get();
    m_link->setPortFactory([bus](const QString &) {
      return std::make_unique<SimulatedPort>(bus);
    });
    LinkSettings &s = m_link->settings();
    s.Sys_Port = QStringLiteral("sim");
    s.Vel_Trama = 60;
    // One-millisecond pauses keep the link's waits short against the simulated unit.
    s.connectPauseMs = 1;
    s.isolationSleepMs = 1;
    s.Off_By_Insert_User = 0;
    s.Off_By_update_User = 0;
    m_commands = std::make_unique<CuCommands>(*m_link);
    m_commands->setDetected(kCu, true);
    // The commands do not ask for a code and use the unit's factory programming code to log in.
    m_commands->setAskCode(false);
    m_commands->setSavedProgrammingCode(
        SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
    seed();
  }

  void cleanup() {
    m_commands.reset();
    m_link.reset();
    m_bus.reset();
    m_harness.reset();
  }

  void cases_data() {
    QTest::addColumn<QString>("unit"); // how the unit is set up beforehand
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>(
        "reason"); // the start of the warning's reason; empty: no warning
    QTest::addColumn<QString>("position"); // MEM_POS_RELATIVA of row `key` (3
                                           // for an add) afterwards; "-" no row
    QTest::addColumn<int>(
        "slot"); // the slot to compare; 0: the unit's memory is unchanged
    QTest::addColumn<QStringList>("record"); // its record; empty: a hole

    // The record expected for Cy: code 4321 padded to 432100, door 7 to 0007, profile 5 as
    // LEVEL=005 and the unlock flag set.
    const QStringList cy{"NAME=CY",   "DOOR=0007",   "CODE=432100",
                         "LEVEL=005", "UNLOCK=true", "USER=42"};
    // Slots 1 and 2 are taken, so the new user gets position 2 in slot 3.
    QTest::newRow("add goes after the last occupied slot")
        << ""
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy", "CODIGO=4321",
                              "PTA_PIN=7",    "PERFIL=5",  "DESB=true"}
        << 0 << ""
        << "2" << 3 << cy;
    // Five occupied slots, holes included, put the new user at position 5 in slot 6.
    QTest::newRow("add after holes")
        << "holes"
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy", "CODIGO=4321",
                              "PTA_PIN=7",    "PERFIL=5",  "DESB=true"}
        << 0 << ""
        << "5" << 6 << cy;
    QTest::newRow("add into a full unit")
        << "full"
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy"} << 1
        << "The central unit is full: 1020"
        << "-" << 0 << QStringList{};
    QTest::newRow("add to a silent unit")
        << "silent"
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy"} << 1
        << "There is no communication"
        << "-" << 0 << QStringList{};
    // A name the record layout cannot take makes the write fail before the unit's memory changes.
    QTest::newRow("add of a row the unit cannot take")
        << ""
        << "add"
        << "3" << QStringList{"N_USUARIO=42", "NOMBRE=Cy\u20ac"} << 1
        << "The user cannot be written"
        << "-" << 0 << QStringList{};

    // Bob's slot 2 is rewritten with code 9876 padded to 987600 and floor 4 as 04, keeping his
    // other fields.
    QTest::newRow("set writes the slot the unit holds the user in")
        << ""
        << "set"
        << "2" << QStringList{"CODIGO=9876", "PISO_USR=4"} << 0 << ""
        << "1" << 2
        << QStringList{"NAME=BOB", "FLOOR=04", "CODE=987600", "LEVEL=003",
                       "USER=2"};
    // The unit is searched by the old number 2, and the slot then receives USER=20.
    QTest::newRow("set of a new number finds the user by the old one")
        << ""
        << "set"
        << "2" << QStringList{"N_USUARIO=20"} << 0 << ""
        << "1" << 2
        << QStringList{"NAME=BOB", "CODE=123456", "LEVEL=003", "USER=20"};
    QTest::newRow("set of a user without position")
        << ""
        << "set"
        << "1" << QStringList{"NOMBRE=Anna"} << 1
        << "The user has no memory position"
        << "" << 0 << QStringList{};
    // Slot 2 is filled with 0xFF bytes, so Bob's position no longer holds him.
    QTest::newRow("set of a user the unit does not hold")
        << "bob-gone"
        << "set"
        << "2" << QStringList{"NOMBRE=Robert"} << 1
        << "The central unit does not hold user 00002"
        << "1" << 0 << QStringList{};
    QTest::newRow("set to a silent unit") << "silent"
                                          << "set"
                                          << "2" << QStringList{"NOMBRE=Robert"}
                                          << 1 << "There is no communication"
                                          << "1" << 0 << QStringList{};

    QTest::newRow("delete leaves a hole") << ""
                                          << "delete"
                                          << "2" << QStringList{} << 0 << ""
                                          << "-" << 2 << QStringList{};
    // Bob's position is moved to 9, which the unit refuses, so the row and its position stay.
    QTest::newRow("delete refused by the unit")
        << "bob-far"
        << "delete"
        << "2" << QStringList{} << 1 << "The central unit refused the user"
        << "9" << 0 << QStringList{};
    QTest::newRow("delete of a user without position")
        << ""
        << "delete"
        << "1" << QStringList{} << 1 << "The user has no memory position"
        << "" << 0 << QStringList{};
  }

  void cases() {
    QFETCH(QString, unit);
    QFETCH(QString, verb);
    QFETCH(QString, key);
    QFETCH(QStringList, fields);
    QFETCH(int, result);
    QFETCH(QString, reason);
    QFETCH(QString, position);
    QFETCH(int, slot);
    QFETCH(QStringList, record);

    if (unit == "holes")
      m_unit->setOccupiedSlots(5);
    else if (unit == "full")
      m_unit->setOccupiedSlots(1020);
    else if (unit == "silent")
      m_unit->setFault(SimCentralUnit::Fault::Silent);
    else if (unit == "bob-gone")
      m_unit->setSlot(2, QByteArray(32, char(0xFF)));
    // AUTO_PK 2 is Bob's row, the second one seeded.
    if (unit == "bob-far") {
      Table t(m_harness->workDir(),
              m_harness->context().tableFile(QStringLiteral("_Users")));
      t.open();
      QVERIFY(t.locate({"AUTO_PK"}, {2}));
      t.edit();
      t.setInteger("MEM_POS_RELATIVA", 9);
      t.post();
    }
    const QStringList rowsBefore = m_harness->rows("Users");
    const QByteArray memoryBefore = m_unit->userMemory();

    QString why;
    // The warning is always answered "Cancel" here, so any warning undoes the change.
    const EditorHarness::Outcome o = run(verb, key, fields, false, &why);
    QVERIFY2(o.result == result, qPrintable(o.message));
    QVERIFY2(reason.isEmpty() ? why.isEmpty() : why.startsWith(reason),
             qPrintable(why));
    // A failed change leaves every row as it was.
    if (result != 0)
      QCOMPARE(m_harness->rows("Users"), rowsBefore);
    const QMap<QString, QString> row = m_harness->row("Users", key);
    // "-" stands for a row that no longer exists, as after a delete or a refused add.
    QCOMPARE(row.isEmpty() ? QStringLiteral("-")
                           : row.value("MEM_POS_RELATIVA"),
             position);
    if (slot == 0) {
      QCOMPARE(m_unit->userMemory(), memoryBefore);
    } else {
      const QByteArray got = m_unit->slot(slot);
      // An empty expected record means the slot must read back as a hole.
      if (record.isEmpty())
        QVERIFY(SimCentralUnit::slotEmpty(got));
      else
        QCOMPARE(got.toHex(' '), ::record(record).toHex(' '));
    }
    // The unit is left logged out.
    QCOMPARE(m_unit->loginLevel(), char(0));
  }

  // The warning's "Ok": the change is kept without a memory position.
  void warningOkKeepsTheChangeOffLine() {
    // Behind a silent unit, "Ok" keeps the set with its position cleared and lets Ann's delete go
    // through.
    m_unit->setFault(SimCentralUnit::Fault::Silent);
    const EditorHarness::Outcome o = run("set", "2", {"NOMBRE=Robert"}, true);
    QVERIFY2(o.result == 0, qPrintable(o.message));
    const QMap<QString, QString> row = m_harness->row("Users", "2");
    QCOMPARE(row.value("NOMBRE"), QStringLiteral("Robert"));
    QCOMPARE(row.value("MEM_POS_RELATIVA"), QString());
    QCOMPARE(run("delete", "1", {}, true).result, 0);
    QVERIFY(m_harness->row("Users", "1").isEmpty());
  }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestUserOnline)
#include "tst_user_online.moc"
