// The user the new-user wizard makes, without its window: the row built from
// the wizard's values, the insert with the device usage in one go, and the
// create on line against the simulated central unit (full, silent, a
// general connection open for another unit).
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "support/ScriptedDialogs.h"
#include "support/UserUnitBus.h"
#include "users/NewUser.h"

#include <QtTest>

#include <memory>

namespace {

constexpr int kCu = UserUnitBus::kCu; // the harness's block North

// Every field is set to a value that needs padding or mapping, so one insert exercises all
// columns. For example, number "42" becomes "00042", code "4321" becomes "432100", door "7"
// becomes "0007", floor "3" becomes "03" and relay "5" becomes "005".
NewUser::Values full() {
  NewUser::Values v;
  v.name = QStringLiteral("Ann");
  v.profile = 5;
  v.number = QStringLiteral("42");
  v.codeType = QStringLiteral("KeyPad");
  v.code = QStringLiteral("4321");
  v.door = QStringLiteral("7");
  v.deviceKind = NewUser::DeviceKind::Relay;
  v.device = QStringLiteral("5");
  v.trades = true;
  v.licence = 2;
  v.floor = QStringLiteral("3");
  v.photo = QStringLiteral("/photos/ann.jpg");
  v.ident = QStringLiteral("12345678Z");
  v.phone = QStringLiteral("555 1234");
  v.email = QStringLiteral("ann@example.org");
  v.companyName = QStringLiteral("Acme");
  v.companyPhone = QStringLiteral("555 9999");
  v.companyEmail = QStringLiteral("desk@acme.example");
  return v;
}

} // namespace

// NewUser::create and NewUser::insert run against an editor harness and a simulated central unit.
// The tests check the stored row, the device usage rows, the unit's user memory, and the dialogs
// and warnings raised on the way.
class TestNewUser : public QObject {
  Q_OBJECT

  std::unique_ptr<EditorHarness> m_harness;
  std::unique_ptr<UserUnitBus> m_sim;
  SimCentralUnit *m_unit = nullptr;
  Link *m_link = nullptr;
  CuCommands *m_commands = nullptr;

  // The unit is the harness's work folder, site "Site", block "North", unit kCu, and a list of
  // units holding only kCu.
  UserUnit unit() const {
    return UserUnit{m_harness->workDir(), QStringLiteral("Site"),
                    QStringLiteral("North"), kCu, {kCu}};
  }

private slots:
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  // A new harness and simulator are made for each test. m_unit, m_link and m_commands point into
  // m_sim and stay valid only until cleanup.
  void init() {
    m_harness = std::make_unique<EditorHarness>();
    QVERIFY2(m_harness->isValid(), qPrintable(m_harness->error()));
    m_sim = std::make_unique<UserUnitBus>();
    m_unit = m_sim->unit;
    m_link = &m_sim->link;
    m_commands = &m_sim->commands;
  }

  // The simulator is released before the harness, and the borrowed pointers are not used after
  // this.
  void cleanup() {
    m_sim.reset();
    m_harness.reset();
  }

  // Every field of the wizard reaches its column, zero-filled where the
  // column wants it; the relay is recorded as used by the user.
  void offLineInsertsEveryField() {
    ScriptedDialogs dialogs;
    // Off line here means no commands and no warning callback, so no unit is asked and the
    // position stays kNone.
    NewUser::Request request{unit(), full(), false, -1, nullptr, {}};
    const NewUser::Outcome o = NewUser::create(request);
    QVERIFY2(o.result == NewUser::Result::Inserted, qPrintable(o.error));
    QCOMPARE(o.position, int(MemoryPosition::kNone));
    const QMap<QString, QString> r = m_harness->row("Users", "1");
    // ASCENSOR gets licence 2, DESB gets trades, and TIPO_DISPOSITIVO "Relays" comes from
    // DeviceKind::Relay.
    const QMap<QString, QString> want{
        {"N_USUARIO", "00042"},      {"NOMBRE", "Ann"},
        {"CODIGO", "432100"},        {"TIPO_USR", "KeyPad"},
        {"PERFIL", "5"},             {"ASCENSOR", "2"},
        {"DESB", "true"},            {"PTA_PIN", "0007"},
        {"PISO_USR", "03"},          {"TIPO_DISPOSITIVO", "Relays"},
        {"DISPOSITIVO", "005"},      {"MEM_POS_RELATIVA", ""},
        {"ES_USR", "true"},          {"USR_FOTO", "/photos/ann.jpg"},
        {"USR_DNI", "12345678Z"},    {"USR_TELEFONO", "555 1234"},
        {"USR_EMAIL", "ann@example.org"}, {"EMP_NOMBRE", "Acme"},
        {"EMP_TELEFONO", "555 9999"}, {"EMP_EMAIL", "desk@acme.example"}};
    for (auto it = want.cbegin(); it != want.cend(); ++it)
      QVERIFY2(r.value(it.key()) == it.value(),
               qPrintable(it.key() + ": " + r.value(it.key())));
    // The relay shows up in usage table B with the zero-filled device and user number, and sensor
    // table A stays empty.
    QCOMPARE(m_harness->usage("B"), QStringList{"005 4 00042"});
    QVERIFY(m_harness->usage("A").isEmpty());
    // An off-line insert opens no dialog at all.
    QCOMPARE(dialogs.calls().size(), 0);
  }

  // Each device kind has its own padding. A sensor "12" is stored as "012" with a usage row in A,
  // an apartment is stored as "0012" with no usage row, and None stores nothing.
  void deviceKinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("relays");
    QTest::addColumn<QString>("sensors");
    QTest::newRow("none") << int(NewUser::DeviceKind::None) << "5" << ""
                          << "" << "";
    QTest::newRow("sensor") << int(NewUser::DeviceKind::Sensor) << "12"
                            << "Sensors 012" << "" << "012 4 00001";
    QTest::newRow("apartment: four digits, no usage")
        << int(NewUser::DeviceKind::Apartment) << "12" << "Apartments 0012"
        << "" << "";
  }
  void deviceKinds() {
    QFETCH(int, kind);
    QFETCH(QString, device);
    QFETCH(QString, stored);
    QFETCH(QString, relays);
    QFETCH(QString, sensors);
    NewUser::Values v;
    v.number = QStringLiteral("1");
    v.deviceKind = NewUser::DeviceKind(kind);
    v.device = device;
    QString error;
    // insert is called directly on the row built by NewUser::row, with "Site_North" as the block
    // and no memory position.
    QVERIFY2(NewUser::insert(m_harness->workDir(), QStringLiteral("Site_North"),
                             NewUser::row(v), MemoryPosition::kNone, &error),
             qPrintable(error));
    const QMap<QString, QString> r = m_harness->row("Users", "1");
    QCOMPARE((r.value("TIPO_DISPOSITIVO") + QLatin1Char(' ') +
              r.value("DISPOSITIVO"))
                 .trimmed(),
             stored);
    // Values left at their defaults give profile 127 in the row.
    QCOMPARE(r.value("PERFIL"), QStringLiteral("127"));
    QCOMPARE(m_harness->usage("B").join(','), relays);
    QCOMPARE(m_harness->usage("A").join(','), sensors);
  }

  // A row the table refuses leaves neither the user nor its usage row.
  void failedInsertWritesNothing() {
    NewUser::Values v = full();
    // Only the name is too long for its column. The failing insert must also leave out the relay
    // usage row that full() would add.
    v.name = QStringLiteral("A name far too long for the field");
    QString error;
    QVERIFY(!NewUser::insert(m_harness->workDir(), QStringLiteral("Site_North"),
                             NewUser::row(v), MemoryPosition::kNone, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_harness->rows("Users").isEmpty());
    QVERIFY(m_harness->usage("B").isEmpty());
  }

  // On line: the unit holds the user after its occupied slots, the record
  // the user compile makes of the row, and the row keeps that position.
  void onLineCreatesInTheUnit() {
    // With 5 slots occupied, the user is expected at position 5.
    m_unit->setOccupiedSlots(5);
    ScriptedDialogs dialogs;
    int warnings = 0;
    // The warning callback counts calls and would refuse, so warnings staying 0 shows that nothing
    // went wrong on line.
    NewUser::Request request{unit(), full(), true, -1, m_commands,
                             [&](const UserUnit &, const QString &) {
                               ++warnings;
                               return false;
                             }};
    const NewUser::Outcome o = NewUser::create(request);
    QVERIFY2(o.result == NewUser::Result::Inserted, qPrintable(o.error));
    QCOMPARE(warnings, 0);
    QCOMPARE(o.position, 5);
    QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"),
             QStringLiteral("5"));
    QString error;
    // The unit's slot must match byte for byte the record that UserOnline::record builds from the
    // same row.
    const QByteArray want =
        UserOnline::record(unit(), NewUser::row(full()), &error);
    QVERIFY2(!want.isEmpty(), qPrintable(error));
    QCOMPARE(m_unit->slot(6).toHex(' '), want.toHex(' '));
    // After the create the simulated unit is left at login level 0.
    QCOMPARE(m_unit->loginLevel(), char(0));
  }

  // A unit that cannot take the user: the warning decides; "Cancel"
  // inserts nothing, "Ok" inserts without position.
  void onLineFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("full, cancel") << "full" << false << "The central unit is full";
    QTest::newRow("full, ok") << "full" << true << "The central unit is full";
    QTest::newRow("silent, ok") << "silent" << true << "There is no communication";
  }
  void onLineFailure() {
    QFETCH(QString, fault);
    QFETCH(bool, answer);
    QFETCH(QString, reason);
    // Filling 1020 slots makes the unit report full. Otherwise it is made silent.
    if (fault == "full")
      m_unit->setOccupiedSlots(1020);
    else
      m_unit->setFault(SimCentralUnit::Fault::Silent);
    // This snapshot proves that no failed attempt wrote to the unit's user memory.
    const QByteArray before = m_unit->userMemory();
    QString why;
    NewUser::Request request{unit(), full(), true, -1, m_commands,
                             [&](const UserUnit &u, const QString &r) {
                               why = r;
                               // The answer counts only for the requested unit kCu, and the reason
                               // is kept for the prefix check.
                               return u.cu == kCu && answer;
                             }};
    const NewUser::Outcome o = NewUser::create(request);
    // A prefix is checked because more text may follow the reason.
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    QCOMPARE(m_unit->userMemory(), before);
    if (!answer) {
      QVERIFY(o.result == NewUser::Result::Cancelled);
      QVERIFY(m_harness->rows("Users").isEmpty());
      QVERIFY(m_harness->usage("B").isEmpty());
    } else {
      QVERIFY(o.result == NewUser::Result::Inserted);
      QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"),
               QString());
    }
  }

  // The installation window's connection is open to another unit: the
  // message window, and the user goes in off line without asking the unit.
  void generalConnectionForAnotherUnit() {
    ScriptedDialogs dialogs;
    int warnings = 0;
    // kCu + 1 is the unit the general connection is open to, which is not this user's unit.
    NewUser::Request request{unit(), full(), true, kCu + 1, m_commands,
                             [&](const UserUnit &, const QString &) {
                               ++warnings;
                               return false;
                             }};
    const QByteArray before = m_unit->userMemory();
    const NewUser::Outcome o = NewUser::create(request);
    QVERIFY(o.result == NewUser::Result::Inserted);
    QVERIFY(o.offLineForced);
    QCOMPARE(warnings, 0);
    // Exactly one message window is shown, and the warning callback is not used.
    QCOMPARE(dialogs.kinds(), QStringList{"messageWindow"});
    QCOMPARE(dialogs.calls().first().text.trimmed(),
             QStringLiteral("System AXO Maintenance."));
    QCOMPARE(dialogs.calls().first().extra,
             QStringLiteral("ON-Line not enabled.User inserted OFF-Line"));
    QCOMPARE(m_unit->userMemory(), before);
    QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"), QString());
  }
};

QTEST_GUILESS_MAIN(TestNewUser)
#include "tst_new_user.moc"
