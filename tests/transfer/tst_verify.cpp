// veltrona-cli verify against veltrona-cu-sim on a pseudo-terminal: a unit
// that was just sent its block holds exactly what the block would send, and
// one changed row shows as exactly one difference.
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using TransferFixture::Values;

// Each row of afterSend sends a 12-row block to the simulated unit and then changes at most one
// table row. It then checks the exit code of verify and its difference table. failures covers a
// block name that is not in the file, a missing block name, and a unit that gives no answer.
class TestVerify : public QObject {
    Q_OBJECT

    using Run = CliResult;

    // Every CLI run in this test goes through TestPaths::runCli with a limit of 120000, so a slow
    // send or verify still has time to finish.
    static Run cli(const TestFolders &folders, const QStringList &args)
    {
        return TestPaths::runCli(folders, args, 120000);
    }

    // One table row of the block changed after the send.
    static void changeRow(const QString &work, const QString &what)
    {
        // Any other text, including the empty change of the "identical" row, matches no branch, so
        // the block stays as it was sent.
        if (what == "user name") {
            TransferFixture::editRows(work, "_Users", [](int i, Table &t) {
                // Every row is rewritten with its own NOMBRE except index 3. The "user renamed"
                // row expects that index as record 4 in slot 4.
                return i == 3 ? Values{{"NOMBRE", "CHANGED NAME"}} : Values{{"NOMBRE", t.value("NOMBRE")}};
            });
        } else if (what == "new user") {
            TransferFixture::appendRows(work, "_Users", 1, [](int) {
                // User 00777 is added only after the send, so the unit never received it. verify
                // reports it with "-" as address and "missing in the unit".
                return Values{{"N_USUARIO", "00777"}, {"NOMBRE", "LATE COMER"}, {"CODIGO", "424242"}, {"PERFIL", 127}};
            });
        } else if (what == "timetable") {
            TransferFixture::editRows(work, "_Timetables", [](int i, Table &t) {
                // Only index 2 gets a new HORA_INI1. The expected row pins just the kind and the
                // record, not the address.
                return i == 2 ? Values{{"HORA_INI1", "0715"}} : Values{{"HORA_INI1", t.value("HORA_INI1")}};
            });
        }
    }

private slots:
    void afterSend_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("exitCode");
        // The row value is a prefix of the single expected difference line. An empty value means
        // no line at all may follow the header.
        QTest::addColumn<QString>("row"); // kind, record, address, difference (the bytes follow)
        QTest::newRow("identical") << "" << 0 << "";
        QTest::newRow("user renamed") << "user name" << 1 << "user\t4\tslot 4\tdifferent";
        QTest::newRow("user not sent") << "new user" << 1 << "user\t777\t-\tmissing in the unit";
        QTest::newRow("timetable changed") << "timetable" << 1 << "timetable\t2\t";
    }

    void afterSend()
    {
        QFETCH(QString, change);
        QFETCH(int, exitCode);
        QFETCH(QString, row);
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        const QString work = folders.workDir();
        TransferFixture::createBlock(work);
        // The block is created and then filled with 12 rows, so index 3 of _Users and index 2 of
        // _Timetables exist to be changed.
        TransferFixture::fillBlock(work, 12);

        QTemporaryDir dir;
        const QString line = dir.filePath("line");
        QProcess sim;
        // The simulator serves 5 units behind a pseudo-terminal at the path "line" in the
        // temporary directory. The code 777 given here is the same code passed to every CLI call
        // through "at".
        sim.start(TestPaths::cuSimExecutable(), {"--pty", line, "--units", "5", "--code", "777"});
        QVERIFY(sim.waitForStarted());
        // The guard kills the simulator on every way out of the test, including the early return
        // of a failed QVERIFY.
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        QVERIFY(sim.waitForReadyRead(5000));
        const QString axo = work + TransferFixture::kInstallation + ".axo";
        const QStringList at{"--port", line, "--code", "777"};

        // Users sorted by user number: slot n holds user n.
        const Run sent = cli(folders, QStringList{"send", axo, "North", "--kind", "CONF_USR", "--sort", "user"} + at);
        QVERIFY2(sent.code == 0, qPrintable(sent.out + sent.err));
        // The change is made after the send, so the unit still holds the old block and verify
        // compares against the edited one.
        changeRow(work, change);

        const Run v = cli(folders, QStringList{"verify", axo, "North"} + at);
        // Exit 0 means no difference and exit 1 means at least one difference. The failure message
        // shows the code and all output.
        QVERIFY2(v.code == exitCode, qPrintable(QString::number(v.code) + ": " + v.out + v.err));
        QStringList lines = v.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("kind\trecord\taddress\tdifference\texpected\tfound"));
        lines.removeFirst();
        if (row.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
            return;
        }
        QCOMPARE(lines.size(), 1);
        // startsWith is used because the expected and found bytes follow the fixed cells.
        QVERIFY2(lines[0].startsWith(row), qPrintable(lines[0]));
        const QStringList cells = lines[0].split('\t');
        QCOMPARE(cells.size(), 6);
        // A reported difference must carry two different byte strings in the expected and found
        // cells.
        QVERIFY(cells[4] != cells[5]);
    }

    // A unit that is not on the line, and a block that is not in the file.
    void failures()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        TransferFixture::createBlock(folders.workDir());
        const QString axo = folders.workDir() + TransferFixture::kInstallation + ".axo";
        // An unknown block name and a missing block name both end with exit 2 before any port is
        // used.
        QCOMPARE(cli(folders, {"verify", axo, "Nowhere", "--port", "sim"}).code, 2);
        QCOMPARE(cli(folders, {"verify", axo}).code, 2);
        QTemporaryDir dir;
        QProcess sim;
        // This simulator is started without --code, and the verify below passes no --code either.
        // The run must end with exit 1 and a "does not answer" message.
        sim.start(TestPaths::cuSimExecutable(), {"--pty", dir.filePath("line"), "--units", "7"});
        QVERIFY(sim.waitForStarted());
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        QVERIFY(sim.waitForReadyRead(5000));
        const Run r = cli(folders, {"verify", axo, "North", "--port", dir.filePath("line")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("does not answer"), qPrintable(r.err));
    }
};

QTEST_GUILESS_MAIN(TestVerify)
#include "tst_verify.moc"
