// veltrona-cli on users against veltrona-cu-sim on pseudo-terminals: users
// added, changed and deleted on line (the unit's memory compared with the
// records they should make), the locator, the search and batch enrolment
// from the simulator's enrolment reader on its own line.
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "transfer/UserRecord.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
// Width of one user slot in the unit's memory dump; slot n starts n such widths past the
// configuration bytes.
constexpr int kSlotBytes = 32;
// Bytes in the dump before slot 0, so slot(1) is read from offset 6615 + 32 = 6647 for 32 bytes.
constexpr int kConfigBytes = 6615;
} // namespace

class TestUsersCli : public QObject {
  Q_OBJECT

  std::unique_ptr<EditorHarness> m_harness;
  // Holds the simulator's pseudo-terminal paths ("line", "reader") and the "memory" dump file for
  // the life of the test object.
  QTemporaryDir m_lines;
  // Set in init(), so each test writes to the Site.axo of its own fresh harness.
  QString m_site;

  using Run = CliResult;

  Run cli(const QStringList &args) { return TestPaths::runCli(m_harness->folders(), args); }

  // Starts the simulator with one unit, access code 777, and unit 1's memory dumped to the
  // "memory" file, with any extra arguments appended. It reports success only once the process has
  // started and printed something within 5 s, so the CLI is not run before the simulator is up.
  bool startSim(QProcess &sim, const QStringList &more) {
    sim.start(TestPaths::cuSimExecutable(),
              QStringList{"--pty", m_lines.filePath("line"), "--units", "1",
                          "--code", "777", "--dump",
                          "1:" + m_lines.filePath("memory")} +
                  more);
    return sim.waitForStarted() && sim.waitForReadyRead(5000);
  }

  // Asks the simulator to stop, and kills it if it has not exited after 5 s.
  static void stopSim(QProcess &sim) {
    sim.terminate();
    if (!sim.waitForFinished(5000))
      sim.kill();
  }

  // Returns an empty array when the dump cannot be opened, so comparisons against it fail rather
  // than crash.
  QByteArray slot(int n) {
    QFile f(m_lines.filePath("memory"));
    if (!f.open(QIODevice::ReadOnly))
      return {};
    return f.readAll().mid(kConfigBytes + n * kSlotBytes, kSlotBytes);
  }

private slots:
  // Loads the English language table once, before any test runs.
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  // A new harness for each test means rows added by one test never reach another.
  void init() {
    m_harness = std::make_unique<EditorHarness>();
    QVERIFY2(m_harness->isValid(), qPrintable(m_harness->error()));
    m_site = m_harness->workDir() + "Site.axo";
  }

  // Add, change and delete on line; the unit's slot 1 holds what the
  // user record layout makes of the row at each step.
  void onlineAddSetDeleteAndLocate() {
    QProcess sim;
    QVERIFY(startSim(sim, {}));
    // The guard stops the simulator on every exit path, including an early return from a failed
    // QVERIFY.
    auto stop = qScopeGuard([&] { stopSim(sim); });
    const QStringList online{"--online", "--port", m_lines.filePath("line"),
                             "--code", "777"};

    Run r =
        cli(QStringList{"item", "add", m_site, "North", "Users", "N_USUARIO=42",
                        "NOMBRE=Cy", "CODIGO=4321", "PERFIL=5"} +
            online);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The first user added on line is given memory position "0".
    QCOMPARE(m_harness->row("Users", "1").value("MEM_POS_RELATIVA"),
             QStringLiteral("0"));
    // Added without the on-line arguments, so Dee gets no memory position; the delete below
    // depends on this.
    QVERIFY(cli({"item", "add", m_site, "North", "Users", "N_USUARIO=43",
                 "NOMBRE=Dee"})
                .code == 0);

    r = cli(QStringList{"item", "set", m_site, "North", "Users", "1",
                        "CODIGO=ab12cd34"} +
            online);
    QVERIFY2(r.code == 0, qPrintable(r.err));

    r = cli({"user", "locate", m_site, "North", "--port",
             m_lines.filePath("line"), "--code", "777"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Both users are listed, tab-separated, under a header line.
    QCOMPARE(r.out,
             QStringLiteral(
                 "NUMBER\tUSER\tZONE\n00042\tCy\tZ???\n00043\tDee\tU???\n"));
    {
      // The scope closes the locator table before the next CLI run; it holds one record per
      // located user.
      Table t(m_harness->workDir(), "Site_Locator.db");
      t.open();
      QCOMPARE(t.recordCount(), 2);
    }

    // Dee was added off line: on line she cannot be deleted, and stays.
    r = cli(QStringList{"item", "delete", m_site, "North", "Users", "2"} +
            online);
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains("The user has no memory position"),
             qPrintable(r.err));
    QVERIFY(!m_harness->row("Users", "2").isEmpty());

    ::kill(pid_t(sim.processId()), SIGUSR1);
    QTest::qWait(500);
    // The record layout pads and upper-cases the values: "ab12cd34" becomes "AB12CD3400", profile
    // 5 becomes "005" and user 42 becomes "00042".
    const QByteArray expected =
        UserRecord::encode(ImageRow{{"NAME", "Cy"},
                                    {"CODE", "AB12CD3400"},
                                    {"LEVEL", "005"},
                                    {"USER", "00042"}});
    QCOMPARE(slot(1).toHex(' '), expected.toHex(' '));

    // The on-line delete removes the row and also clears slot 1 on the unit.
    r = cli(QStringList{"item", "delete", m_site, "North", "Users", "1"} +
            online);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(m_harness->row("Users", "1").isEmpty());
    ::kill(pid_t(sim.processId()), SIGUSR1);
    QTest::qWait(500);
    QVERIFY(UserRecord::isEmptySlot(slot(1)));
  }

  // A unit that is not there: the on-line add exits 1 and adds nothing.
  void onlineWithoutUnit() {
    // No simulator serves the "nothing" path, so the connection fails before any row is written.
    const Run r = cli({"item", "add", m_site, "North", "Users", "N_USUARIO=42",
                       "--online", "--port", m_lines.filePath("nothing"),
                       "--code", "777"});
    QCOMPARE(r.code, 1);
    QVERIFY(m_harness->rows("Users").isEmpty());
  }

  // Each case gives the arguments, with "@" standing where the site path goes, and the exit code
  // expected; every case here expects 2.
  void bareRefusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("number 0")
        << QStringList{"item", "add", "@", "North", "Users", "N_USUARIO=0"}
        << 2;
    QTest::newRow("find without texts")
        << QStringList{"user", "find", "@"} << 2;
    QTest::newRow("enrol without a count")
        << QStringList{"enrol", "@", "North", "--reader", "x"} << 2;
    QTest::newRow("enrol of a profile the block lacks")
        << QStringList{"enrol",   "@", "North",     "--reader", "x",
                       "--count", "2", "--profile", "64"}
        << 2;
    QTest::newRow("enrol beyond 65534")
        << QStringList{"enrol",   "@", "North",   "--reader", "x",
                       "--count", "2", "--start", "65534"}
        << 2;
  }
  void bareRefusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    // The site path is known only after init(), so it is substituted here.
    args.replace(args.indexOf("@"), m_site);
    const Run r = cli(args);
    QCOMPARE(r.code, code);
    QVERIFY(!r.err.isEmpty());
    QVERIFY(m_harness->rows("Users").isEmpty());
  }

  // Three cards from the simulator's reader on its own line become users
  // 00100-00102 in one go; the search then finds them by code and name.
  void enrolFromTheReaderAndFind() {
    QProcess sim;
    // The reader line offers three card codes in turn, one every 100 units of the simulator's card
    // interval.
    QVERIFY(startSim(sim, {"--reader", m_lines.filePath("reader"), "--cards",
                           "00A1B2C3D4,00A1B2C3D5,1122334455", "--card-every",
                           "100"}));
    auto stop = qScopeGuard([&] { stopSim(sim); });
    // With --count 3 and --start 100, the users are numbered 00100, 00101 and 00102 in the order
    // the cards arrive; row 3 holds the third card.
    Run r = cli({"enrol", m_site, "North", "--reader",
                 m_lines.filePath("reader"), "--count", "3", "--start", "100"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(m_harness->rows("Users").size(), 3);
    QCOMPARE(m_harness->row("Users", "3").value("N_USUARIO"),
             QStringLiteral("00102"));
    QCOMPARE(m_harness->row("Users", "3").value("CODIGO"),
             QStringLiteral("1122334455"));
    QCOMPARE(m_harness->row("Users", "3").value("PERFIL"),
             QStringLiteral("127"));

    // Gives user 00101 a name, so the name search below has something to match.
    QVERIFY(
        cli({"item", "set", m_site, "North", "Users", "2", "NOMBRE=Sam Smith"})
            .code == 0);
    // "A1B2C3D" occurs in the first two card codes but not in 1122334455, so only two users are
    // listed.
    r = cli({"user", "find", m_site, "--code", "A1B2C3D"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out,
             QStringLiteral("NUMBER\tUSER\tBLOCK\tDOOR\tCODE\tACCESS_CONTROL\n"
                            "00100\t\tNorth\t\t00A1B2C3D4\ttrue\n00101\tSam "
                            "Smith\tNorth\t\t00A1B2C3D5\ttrue\n"));
    r = cli({"user", "find", m_site, "--name", "smi"});
    // The output is a header plus Sam Smith's row, so "smi" matches "Smith" whatever its case.
    QCOMPARE(r.out.count('\n'), 2);
  }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestUsersCli)
#include "tst_users_cli.moc"
