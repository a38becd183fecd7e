// veltrona-cli monitor, download and log show against veltrona-cu-sim on a
// real pseudo-terminal.

#include "platform/Spreadsheet.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "support/IncidenceFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>

using namespace IncidenceFixture;

// Runs the command-line program and the CU simulator as separate processes connected through a
// pseudo-terminal at line(). Each test starts its own simulator, and cleanup kills it.
class TestIncidencesCli : public QObject {
    Q_OBJECT
private:
    TestFolders *m_folders = nullptr;
    // Lives as long as the test object, not per test, and holds the pseudo-terminal link and
    // exported files.
    QTemporaryDir m_dir;
    QProcess *m_sim = nullptr;

    // The simulator creates the pseudo-terminal link at this path; the program under test opens it
    // through --port.
    QString line() const { return m_dir.filePath(QStringLiteral("line")); }
    QString axo() const { return m_folders->workDir() + kInstallation + QStringLiteral(".axo"); }
    QString rec() const { return m_folders->workDir() + QStringLiteral("Rec/"); }

    // Starts the simulator with units 0 and 1, plus any pushed or stored records. It waits up to 5
    // s for its first output, then requires the link file to exist. m_sim is set before the
    // checks, so cleanup kills the process even when starting fails.
    bool startSim(const QStringList &extra)
    {
        m_sim = new QProcess;
        m_sim->start(TestPaths::cuSimExecutable(), QStringList{QStringLiteral("--pty"), line(), QStringLiteral("--units"),
                                                               QStringLiteral("0,1")} + extra);
        if (!m_sim->waitForStarted() || !m_sim->waitForReadyRead(5000))
            return false;
        return QFile::exists(line());
    }

    // Points the program at the test's config and system folders.
    QStringList cliArgs(const QStringList &args) const
    {
        return QStringList{QStringLiteral("--config-dir"), m_folders->configDir(), QStringLiteral("--system-dir"),
                           m_folders->systemDir()} + args;
    }

    // Returns the exit code. It returns -1 if the program outlives the timeout, in which case it
    // is killed and reaped, or if it crashes. Output is read only after the process finishes.
    int cli(const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr, int timeoutMs = 60000)
    {
        QProcess p;
        p.start(TestPaths::cliExecutable(), cliArgs(args));
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

private slots:
    void init()
    {
        m_folders = new TestFolders;
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        create(m_folders->workDir());
    }
    void cleanup()
    {
        // Killed, not terminated: only the program under test needs a clean shutdown.
        if (m_sim) {
            m_sim->kill();
            m_sim->waitForFinished(3000);
            delete m_sim;
            m_sim = nullptr;
        }
        delete m_folders;
        m_folders = nullptr;
    }

    // monitor --json: every field of each line as decoded by hand, the
    // .REC lines and the log rows; the units are unregistered at the end.
    void monitorJson()
    {
        // Each --push takes a unit index, a colon, and a record in hex.
        QVERIFY(startSim({QStringLiteral("--push"), QStringLiteral("0:0308062614050102" "00002A"), QStringLiteral("--push"),
                          QStringLiteral("1:0C0806261405" "07A012"), QStringLiteral("--push"), QStringLiteral("0:170806261405" "A123")}));
        QByteArray out, err;
        // --duration 2 ends the monitor on its own, so the exit code can be compared.
        QCOMPARE(cli({QStringLiteral("monitor"), axo(), QStringLiteral("--port"), line(), QStringLiteral("--duration"),
                      QStringLiteral("2"), QStringLiteral("--json")},
                     &out, &err),
                 0);
        QList<QJsonObject> objects;
        for (const QByteArray &l : out.split('\n'))
            if (!l.isEmpty())
                objects << QJsonDocument::fromJson(l).object();
        // One JSON object per line, one per incidence; PC-ON and PC-OFF are not written to stdout.
        QCOMPARE(objects.size(), 3);
        // Units push in parallel: find each by its type.
        QHash<QString, QJsonObject> byType;
        for (const QJsonObject &o : objects)
            byType.insert(o.value(QStringLiteral("Type")).toString(), o);
        const QJsonObject user = byType.value(QStringLiteral("3"));
        QCOMPARE(user.value(QStringLiteral("Date")).toString(), QStringLiteral("08/06/26"));
        QCOMPARE(user.value(QStringLiteral("Time")).toString(), QStringLiteral("14:05"));
        QCOMPARE(user.value(QStringLiteral("Access Block")).toString(), QStringLiteral("01"));
        QCOMPARE(user.value(QStringLiteral("Access")).toString(), QStringLiteral("02"));
        QCOMPARE(user.value(QStringLiteral("User")).toString(), QStringLiteral("00042"));
        QCOMPARE(user.value(QStringLiteral("Name")).toString(), QStringLiteral("ALICE SMITH"));
        QCOMPARE(user.value(QStringLiteral("Event")).toString(), QStringLiteral("User access"));
        QCOMPARE(user.value(QStringLiteral("Info")).toString(), QStringLiteral("01/02 User 00/00042"));
        QCOMPARE(user.value(QStringLiteral("CU")).toInt(), 0);
        const QJsonObject device = byType.value(QStringLiteral("12"));
        QCOMPARE(device.value(QStringLiteral("Device")).toString(), QStringLiteral("7"));
        QCOMPARE(device.value(QStringLiteral("Decoder Block")).toString(), QStringLiteral("01"));
        QCOMPARE(device.value(QStringLiteral("Decoder")).toString(), QStringLiteral("012"));
        QCOMPARE(device.value(QStringLiteral("Info")).toString(), QStringLiteral("Decoder Bus 01/Sensors 012"));
        const QJsonObject sensor = byType.value(QStringLiteral("23"));
        QCOMPARE(sensor.value(QStringLiteral("Name")).toString(), QStringLiteral("Boiler room"));

        const QStringList recs = QDir(rec()).entryList({QStringLiteral("*.REC")});
        QCOMPARE(recs.size(), 1);
        const QStringList lines = fileLines(rec() + recs.first());
        QCOMPARE(lines.size(), 1 + 1 + 3 + 1);
        QVERIFY(lines.contains(QStringLiteral("3,08/06/26,14:05,01,02,,,00042,,,,ALICE SMITH")));
        QVERIFY(lines.contains(QStringLiteral("12,08/06/26,14:05,,,01,012,,7,,,")));
        QVERIFY(lines.contains(QStringLiteral("23,08/06/26,14:05,,,00,123,,,,,Boiler room")));
        QVERIFY(lines.last().startsWith(QStringLiteral("33,")));
        Table t(rec(), QString(recs.first()).replace(QStringLiteral(".REC"), QStringLiteral(".db")));
        t.open();
        // Both units add a PC-ON row and a PC-OFF row, so the table has two more rows than the
        // line file has marks.
        QCOMPARE(t.recordCount(), 2 + 3 + 2); // PC-ON, incidences, PC-OFF
        // Progress rows such as PC-OFF go to stderr, keeping stdout to JSON.
        QVERIFY(err.contains("OK PC-OFF 01 South"));
    }

    // download: the stored incidences into a .STI; log show orders and filters.
    void downloadAndShow()
    {
        QVERIFY(startSim({QStringLiteral("--store"), QStringLiteral("1:070806261405" "0105"), QStringLiteral("--store"),
                          QStringLiteral("1:0D0806261004" "0107")}));
        QByteArray out, err;
        QCOMPARE(cli({QStringLiteral("download"), axo(), QStringLiteral("--cu"), QStringLiteral("1"), QStringLiteral("--port"), line()},
                     &out, &err),
                 0);
        // The downloaded rows print as a tab-separated table in stored order, not sorted by time.
        QCOMPARE(out, QByteArray("DateTime\tEvent\tInfo\tDesc\n08/06/26 14:05\tDoor opened\t01/05\t\n08/06/26 10:04\tDoor forced\t01/07\t\n"));
        const QStringList stis = QDir(rec()).entryList({QStringLiteral("*.STI")});
        QCOMPARE(stis.size(), 1);
        QCOMPARE(fileLines(rec() + stis.first()).size(), 1 + 1 + 2 + 1);

        const QString table = rec() + QString(stis.first()).replace(QStringLiteral(".STI"), QStringLiteral(".db"));
        // Ordering by FECHA puts the earlier row first. "door" matches both "Door" events
        // regardless of case.
        QCOMPARE(cli({QStringLiteral("log"), QStringLiteral("show"), table, QStringLiteral("--order"), QStringLiteral("FECHA"),
                      QStringLiteral("--filter"), QStringLiteral("EVENTO=door")},
                     &out),
                 0);
        const QList<QByteArray> rows = out.split('\n');
        QCOMPARE(rows[0], QByteArray("ORDEN\tFECHA\tEVENTO\tINFO\tDESC\tSPECIAL_MESSAGE\tGUARD_TEXT"));
        QCOMPARE(rows[1], QByteArray("2\t2026-06-08 10:04:00\tDoor forced\t01/07\t\t\t"));
        QCOMPARE(rows[2], QByteArray("1\t2026-06-08 14:05:00\tDoor opened\t01/05\t\t\t"));
        // Header, two rows, and the empty piece after the final newline.
        QCOMPARE(rows.size(), 4);

        // log export: the same rows, every field as a text cell.
        const QString xlsx = m_dir.filePath(QStringLiteral("doors.xlsx"));
        QCOMPARE(cli({QStringLiteral("log"), QStringLiteral("export"), table, xlsx, QStringLiteral("--order"), QStringLiteral("FECHA"),
                      QStringLiteral("--filter"), QStringLiteral("EVENTO=door")}),
                 0);
        const Spreadsheet::List sheet = Spreadsheet::readList(xlsx);
        QCOMPARE(sheet.rows.size(), 2);
        QCOMPARE(sheet.rows[0].mid(0, 4), QStringList({"2", "2026-06-08 10:04:00", "Door forced", "01/07"}));
        // Export without an output path exits with 2, as do the unknown order column, the unknown
        // filter field and the unconfigured unit 7 below.
        QCOMPARE(cli({QStringLiteral("log"), QStringLiteral("export"), table}), 2);

        QCOMPARE(cli({QStringLiteral("log"), QStringLiteral("show"), table, QStringLiteral("--order"), QStringLiteral("NAME")}), 2);
        QCOMPARE(cli({QStringLiteral("log"), QStringLiteral("show"), table, QStringLiteral("--filter"), QStringLiteral("COLOUR=x")}), 2);
        QCOMPARE(cli({QStringLiteral("download"), axo(), QStringLiteral("--cu"), QStringLiteral("7"), QStringLiteral("--port"), line()}), 2);
    }

    // SIGTERM ends the registering: PC-OFF to the units and the end line.
    void terminatedUnregisters()
    {
        // The simulator pushes incidences continually, so the monitor has work when it is
        // signalled.
        QVERIFY(startSim({QStringLiteral("--push-every"), QStringLiteral("50")}));
        QProcess p;
        p.start(TestPaths::cliExecutable(), cliArgs({QStringLiteral("monitor"), axo(), QStringLiteral("--port"), line(),
                                                     QStringLiteral("--cu"), QStringLiteral("1"), QStringLiteral("--json")}));
        QVERIFY(p.waitForStarted());
        QByteArray err;
        // stderr is gathered across polls until "registering into" appears or the process exits.
        // The gathered text is the failure message.
        QTRY_VERIFY2_WITH_TIMEOUT((err += p.readAllStandardError()).contains("registering into") || p.state() != QProcess::Running,
                                  err.constData(), 30000);
        // Lets a few incidences be logged before the signal.
        QTest::qWait(500);
        // SIGTERM must end registering normally: exit code 0, PC-OFF sent to the unit, and the end
        // mark written.
        p.terminate();
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        err += p.readAllStandardError();
        QVERIFY2(err.contains("OK PC-OFF 01 South"), err.constData());
        const QStringList recs = QDir(rec()).entryList({QStringLiteral("*.REC")});
        QCOMPARE(recs.size(), 1);
        QVERIFY(fileLines(rec() + recs.first()).last().startsWith(QStringLiteral("33,")));
    }

    // kill -9 in the middle of registering leaves every line whole and a
    // log table that opens with every row committed.
    void killedWhileRegistering()
    {
        QVERIFY(startSim({QStringLiteral("--push-every"), QStringLiteral("20")}));
        QProcess p;
        p.start(TestPaths::cliExecutable(), cliArgs({QStringLiteral("monitor"), axo(), QStringLiteral("--port"), line()}));
        QVERIFY(p.waitForStarted());
        // Let it register and log for a while.
        auto recLines = [this] {
            const QStringList recs = QDir(rec()).entryList({QStringLiteral("*.REC")});
            return recs.isEmpty() ? 0 : int(fileLines(rec() + recs.first()).size());
        };
        // Polls until the line file has more than 12 lines, or the program has died.
        QTRY_VERIFY2_WITH_TIMEOUT(recLines() > 12 || p.state() != QProcess::Running, qPrintable(QString::number(recLines())), 30000);
        QVERIFY2(p.state() == QProcess::Running, p.readAllStandardError().constData());
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(5000));
        const QStringList recs = QDir(rec()).entryList({QStringLiteral("*.REC")});
        QCOMPARE(recs.size(), 1);
        QFile f(rec() + recs.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        // The file ends at a complete CR LF, and each line has exactly 11 commas, so no line was
        // cut.
        QVERIFY(all.endsWith("\r\n"));
        const QStringList lines = fileLines(f.fileName());
        QVERIFY(lines.size() > 10);
        for (const QString &l : lines)
            QCOMPARE(l.count(QLatin1Char(',')), 11);
        Query check(rec());
        // Counts the rows of the log table that shares the line file's base name.
        check.setSql(QStringLiteral("Select COUNT(*) AS N from \"%1\"").arg(QString(recs.first()).replace(QStringLiteral(".REC"), QStringLiteral(".db"))));
        check.open();
        // Every incidence line has its row (the PC-ON rows come on top).
        const int incidences = int(lines.size()) - 2;
        QVERIFY2(check.value(0).toInt() >= incidences, qPrintable(QString::number(check.value(0).toInt())));
    }
};

// The program is driven only as processes, so no GUI application is created.
QTEST_GUILESS_MAIN(TestIncidencesCli)
#include "tst_incidences_cli.moc"
