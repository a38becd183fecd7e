/*
 * Drives the panel commands against a small simulated bus that holds units 5 North and 7 South,
 * and checks the bytes each unit ends up with, plus one result line per unit in the form "05 North
 * ok" or "… failed: reason". It also tests the pure helpers for summer/winter records (parse,
 * check, encode, decode), the version and audio formatting, and the gauges PanelStatistics counts
 * from a block's tables. The last case runs the command-line tool against the unit simulator over
 * a pseudo-terminal and compares its exit codes and output. After each run the link's system port
 * must be closed again.
 */
#include "control_panel/PanelCommands.h"
#include "control_panel/PanelFrame.h"
#include "control_panel/PanelStatistics.h"
#include "link/CuCommands.h"
#include "link/CuTest.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "store/engine/Table.h"

#include "support/PanelBus.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace PanelCommands;

namespace {

using Bus = PanelBus;

// Gives every target the same code; loginFailuresFailPerUnit passes a lambda from target to code
// instead.
CodeOf code(const QString &c) { return fixedCode(c); }

} // namespace

class TestPanelCommands : public QObject {
    Q_OBJECT
private slots:
    void dateTimeOnTheWire_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QByteArray>("bytes"); // year weekday month day hour minute seconds
        // 2026-12-13 is a Sunday and goes out as weekday 07, and the Monday below as 01; each
        // field is two decimal figures in one byte, so year 2026 sends 26.
        QTest::newRow("sunday") << QDateTime(QDate(2026, 12, 13), QTime(3, 9, 45)) << QByteArray::fromHex("26071213030900");
        QTest::newRow("last day of 2099") << QDateTime(QDate(2099, 12, 31), QTime(23, 59)) << QByteArray::fromHex("99041231235900");
        QTest::newRow("monday 2000") << QDateTime(QDate(2000, 1, 3), QTime(0, 0)) << QByteArray::fromHex("00010103000000");
    }
    void dateTimeOnTheWire()
    {
        QFETCH(QDateTime, at);
        QFETCH(QByteArray, bytes);
        Bus b;
        // b.both holds both units, so a single run yields two results, in target order.
        const QList<PanelResult> r = b.run(b.both, setDateTime(code(QStringLiteral("12345")), at));
        QCOMPARE(r.size(), 2);
        QVERIFY(r[0].ok && r[1].ok);
        QCOMPARE(r[0].line(), QStringLiteral("05 North ok"));
        QCOMPARE(b.unit(5)->dateTimeBytes().toHex(), bytes.toHex());
        QCOMPARE(b.unit(7)->dateTimeBytes().toHex(), bytes.toHex());
        // The command logs the unit out once it is done.
        QCOMPARE(b.unit(5)->loginLevel(), char(0)); // logged out
        QVERIFY(!b.link.systemPort());               // port closed afterwards
    }

    // A unit at another level than 'E', a refused code and a silent unit:
    // each fails with its reason, nothing is set, and the loop goes on.
    void loginFailuresFailPerUnit()
    {
        Bus b;
        // Unit 6 is the silent unit named in the comment above; its line reads "login refused",
        // the same as the wrong code sent to unit 7.
        const QList<PanelTarget> three{{5, QStringLiteral("North")}, {6, QStringLiteral("Gone")}, {7, QStringLiteral("South")}};
        const QHash<int, QString> codes{{5, QStringLiteral("RW123")}, {6, QStringLiteral("12345")}, {7, QStringLiteral("99999")}};
        const QList<PanelResult> r =
            b.run(three, setDateTime([&codes](const PanelTarget &t) { return codes.value(t.cu); }, QDateTime::currentDateTime()));
        QCOMPARE(r.size(), 3);
        // RW123 logs unit 5 in at level U, and only level E may set the date, so the unit is left
        // with no date bytes.
        QCOMPARE(r[0].line(), QStringLiteral("05 North failed: logged in at level U, not E"));
        QCOMPARE(r[1].line(), QStringLiteral("06 Gone failed: login refused"));
        QCOMPARE(r[2].line(), QStringLiteral("07 South failed: login refused"));
        QVERIFY(b.unit(5)->dateTimeBytes().isEmpty());
        QCOMPARE(b.unit(5)->loginLevel(), char(0));
        QVERIFY(!b.link.systemPort());
    }

    void dstRecordBytes_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QByteArray>("bytes");
        // Each point becomes day, month, hour and minute bytes: 25/03/02:00 gives 25 03 02 00.
        QTest::newRow("both set") << "25/03/02:00" << "28/10/03:00" << QByteArray::fromHex("2503020028100300");
        // A dash leaves its pair unset: "-/02:00" gives ffff0200 and "31/12/-" gives 3112ffff.
        QTest::newRow("unset pairs") << "-/02:00" << "31/12/-" << QByteArray::fromHex("FFFF02003112FFFF");
        QTest::newRow("single digits") << "1/4/0:5" << "9/9/9:9" << QByteArray::fromHex("0104000509090909");
    }
    void dstRecordBytes()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QByteArray, bytes);
        // parseDstPoint returns an empty result on bad text, which is why each call is
        // dereferenced here only after a good parse.
        const DstRecord record{*parseDstPoint(begin), *parseDstPoint(end)};
        QVERIFY(dstError(record).isEmpty());
        QCOMPARE(encodeDst(record).toHex(), bytes.toHex());

        Bus b;
        // The slot is first filled with 0x77, so every one of the eight bytes must be overwritten
        // for the comparison to pass.
        b.unit(5)->setConfig(kDstAddress, QByteArray(8, char(0x77)));
        QList<PanelResult> r = b.run({b.both[0]}, writeDst(code(QStringLiteral("12345")), record));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        QCOMPARE(b.unit(5)->config(kDstAddress, 8).toHex(), bytes.toHex());
        DstRecord back;
        // Reading back and encoding again must give the same bytes, so the write and read formats
        // agree.
        r = b.run({b.both[0]}, readDst(&back));
        QVERIFY(r[0].ok);
        QCOMPARE(encodeDst(back).toHex(), bytes.toHex());
    }

    void dstPartialAndBadPoints()
    {
        // Only the day filled: the pair goes out unset.
        DstRecord partial;
        partial.begin.day = 25;
        partial.end = {28, 10, 3, 0};
        // Begin has only its day set, so both of its pairs go out as ffff; the end point 28/10
        // 03:00 gives 28100300.
        QCOMPARE(encodeDst(partial).toHex(), QByteArray("ffffffff28100300"));
        // Not two figures in the unit: the pair reads as unset.
        const DstRecord odd = decodeDst(QByteArray::fromHex("3A01010228100300"));
        // 0x3A is not two decimal figures, so the day and month read as unset, while 01:02
        // survives.
        QCOMPARE(dstPointText(odd.begin), QStringLiteral("--/-- 01:02"));
        QCOMPARE(dstPointText(odd.end), QStringLiteral("28/10 03:00"));
        // Day 32, month 13 and hour 24 are each rejected; an empty point is allowed.
        QVERIFY(!dstError({*parseDstPoint("32/03/02:00"), {}}).isEmpty());
        QVERIFY(!dstError({*parseDstPoint("01/13/02:00"), {}}).isEmpty());
        QVERIFY(!dstError({{}, *parseDstPoint("01/12/24:00")}).isEmpty());
        // Dashes instead of slashes do not parse.
        QVERIFY(!parseDstPoint("25-03-02:00"));
    }

    void versions_data()
    {
        QTest::addColumn<QByteArray>("chars");
        QTest::addColumn<QString>("text");
        // Two figures from the unit become major.minor: "23" gives 2.3.
        QTest::newRow("two figures") << QByteArray("23") << "2.3";
        // A unit that sends no version shows as 1.0.
        QTest::newRow("none sent") << QByteArray() << "1.0";
        // A character that is not a figure shows as "?".
        QTest::newRow("not figures") << QByteArray("A7") << "?.7";
    }
    void versions()
    {
        QFETCH(QByteArray, chars);
        QFETCH(QString, text);
        Bus b;
        b.unit(7)->setVersion(chars);
        const QList<PanelResult> r = b.run({b.both[1]}, readVersion(code(QStringLiteral("RW123"))));
        QCOMPARE(r[0].line(), QStringLiteral("07 South ") + text + QStringLiteral(" ok"));
    }

    void audioTiming()
    {
        Bus b;
        b.unit(5)->setAudioTiming(99, 12);
        QList<PanelResult> r = b.run({b.both[0]}, readAudio());
        // A first value of 99 is shown as "-".
        QCOMPARE(r[0].value, QStringLiteral("minimum - conversation 12"));
        r = b.run({b.both[0]}, writeAudio(code(QStringLiteral("12345")), 20, 25));
        QVERIFY(r[0].ok);
        QCOMPARE(int(b.unit(5)->audioFirst()), 20);
        QCOMPARE(int(b.unit(5)->audioSecond()), 25);
        // A minimum of 9 is too low, and a conversation time of 26 too high; 30 with 3 passes.
        QVERIFY(audioError(9, 3).contains(QStringLiteral("minimum 9")));
        QVERIFY(audioError(10, 26).contains(QStringLiteral("conversation 26")));
        QVERIFY(audioError(30, 3).isEmpty());
    }

    void resets()
    {
        Bus b;
        b.detect({5, 7});
        // Record 0 holds the unit's four codes: read, read-write,
        // programming, incidences.
        QByteArray record0(32, char(0x11));
        // Four five-character codes sit at offsets 0, 5, 10 and 15: AAAAA, RW123, 12345 and IIIII.
        record0.replace(0, 20, "AAAAARW12312345IIIII");
        b.unit(5)->setSlot(0, record0);
        QByteArray message(32, 'M');
        b.unit(5)->setSlot(1023, message);
        b.unit(5)->setDigits(4);
        QByteArray user(32, char(0));
        user[0] = 0x12;
        b.unit(5)->setSlot(10, user);
        const QList<int> cus{5, 7};

        // The codes reset zeroes the first byte of each of the four codes and leaves the rest of
        // record 0 as it was.
        QList<PanelResult> r = b.run({b.both[0]}, reset(Reset::Codes, QStringLiteral("Tower"), cus, code(QStringLiteral("12345"))));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        QByteArray cleared = record0;
        for (int o : {0, 5, 10, 15})
            cleared[o] = 0;
        QCOMPARE(b.unit(5)->slot(0).toHex(), cleared.toHex());

        // The programming code is gone: the unit answers to its factory code.
        const QString factory = QString::fromLatin1(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        // With the programming code cleared, only the factory code still logs in.
        r = b.run({b.both[0]}, reset(Reset::Messages, QStringLiteral("Tower"), cus, code(factory)));
        QVERIFY(r[0].ok);
        QCOMPARE(b.unit(5)->slot(1023).at(0), char(0));

        // The user list: users gone, codes, digits and message written back.
        b.unit(5)->setSlot(0, record0);
        b.unit(5)->setSlot(1023, message);
        // The users reset empties user slot 10 but writes back record 0, message slot 1023 and the
        // digit count.
        r = b.run({b.both[0]}, reset(Reset::Users, QStringLiteral("Tower"), cus, code(QStringLiteral("12345"))));
        QVERIFY2(r[0].ok, qPrintable(r[0].reason));
        QVERIFY(SimCentralUnit::slotEmpty(b.unit(5)->slot(10)));
        QCOMPARE(b.unit(5)->slot(0).toHex(), record0.toHex());
        QCOMPARE(b.unit(5)->slot(1023), message);
        QCOMPARE(b.unit(5)->digits(), 4);

        r = b.run(b.both, reset(Reset::Restart, QStringLiteral("Tower"), cus, code(QStringLiteral("12345"))));
        QVERIFY(r[0].ok && r[1].ok);
        QCOMPARE(b.unit(5)->restarts(), 1);
        QCOMPARE(b.unit(7)->restarts(), 1);

        // A refused connection: nothing read, nothing written.
        b.unit(7)->setSlot(0, record0);
        // The code 00000 is refused, so record 0 of unit 7 is left as it was.
        r = b.run({b.both[1]}, reset(Reset::Codes, QStringLiteral("Tower"), cus, code(QStringLiteral("00000"))));
        QVERIFY(!r[0].ok);
        QCOMPARE(b.unit(7)->slot(0), record0);
        QVERIFY(!b.link.systemPort());
    }

    // Zones count only the rows with a description; a missing table reads
    // as unreadable, not as zero rows of a full block.
    void statistics()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        const QString work = folders.workDir();
        TransferFixture::createBlock(work);
        {
            // The inner scope lets the table go out of scope before the gauges are counted.
            Table zones(work, TransferFixture::prefix() + "_Zones.db");
            zones.open();
            zones.emptyTable();
            // 32 zone rows, with only every seventh row (0, 7, 14, 21, 28) given a description.
            for (int i = 0; i < 32; ++i) {
                zones.append();
                zones.setValue("N_ZONA", i);
                zones.setValue("DESCRIPCION", i % 7 == 0 ? QStringLiteral("Zone %1").arg(i) : QString());
                zones.post();
            }
        }
        const QList<PanelStatistics::Gauge> g =
            PanelStatistics::count(work, TransferFixture::kInstallation, TransferFixture::kBlock);
        // Eight gauges: Users comes first, and Zones is at index 5.
        QCOMPARE(g.size(), 8);
        QCOMPARE(g[5].caption, QStringLiteral("Zones"));
        QCOMPARE(g[5].count, 5); // rows 0, 7, 14, 21, 28
        QCOMPARE(g[5].maximum, 32);
        QCOMPARE(g[0].maximum, 1020);
        QVERIFY(g[0].readable);
        // A block that does not exist gives gauges marked unreadable, not zero counts.
        const QList<PanelStatistics::Gauge> none = PanelStatistics::count(work, TransferFixture::kInstallation, "Nowhere");
        QVERIFY(!none[0].readable);
    }

    // veltrona-cli panel against veltrona-cu-sim on a pseudo-terminal: the
    // exit codes and one line per unit.
    void cliOverPty()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        TransferFixture::createBlock(folders.workDir());
        QTemporaryDir dir;
        const QString line = dir.filePath("line");
        QProcess sim;
        // The simulator serves a single unit, 5, on a pseudo-terminal at the given path, with
        // programming code 777.
        sim.start(TestPaths::cuSimExecutable(), {"--pty", line, "--units", "5", "--code", "777"});
        QVERIFY(sim.waitForStarted());
        // Kills the simulator however the test ends, including on an early return from a failed
        // check.
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        QVERIFY(sim.waitForReadyRead(5000));
        const QString axo = folders.workDir() + TransferFixture::kInstallation + ".axo";
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRONA_CONFIG_DIR", folders.configDir());
        env.insert("VELTRONA_SYSTEM_DIR", folders.systemDir());
        cli.setProcessEnvironment(env);
        // Returns stdout when the exit code matches; otherwise it returns the code, stdout and
        // stderr, so a failed comparison shows why.
        const auto panel = [&](const QStringList &args, int exitCode) {
            cli.start(TestPaths::cliExecutable(), QStringList{"panel"} + args);
            if (!cli.waitForFinished(60000))
                return QStringLiteral("(timed out)");
            const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
            const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
            if (cli.exitCode() != exitCode)
                return QStringLiteral("exit %1: %2%3").arg(cli.exitCode()).arg(out, err);
            return out;
        };
        const QStringList at{axo, "--cu", "5", "--port", line, "--code", "777"};
        QCOMPARE(panel(QStringList{"datetime", "--at", "2099-12-31 23:59"} + at, 0), QStringLiteral("05 North ok\n"));
        // "-/03:00" leaves the end day and month unset, which the next read shows as --/--.
        QCOMPARE(panel(QStringList{"dst", "--begin", "25/03/02:00", "--end", "-/03:00"} + at, 0), QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"dst", "--get"} + at, 0), QStringLiteral("05 North begin 25/03 02:00 end --/-- 03:00 ok\n"));
        QCOMPARE(panel(QStringList{"audio", "--set", "12", "4"} + at, 0), QStringLiteral("05 North ok\n"));
        QCOMPARE(panel(QStringList{"audio", "--get"} + at, 0), QStringLiteral("05 North minimum 12 conversation 4 ok\n"));
        // Code 111 is refused, so the command fails with exit code 1.
        QCOMPARE(panel(QStringList{"versions", axo, "--all", "--port", line, "--code", "111"}, 1),
                 QStringLiteral("05 North failed: login refused\n"));
        // Bad input: nothing is sent.
        QCOMPARE(panel(QStringList{"audio", "--set", "9", "4"} + at, 2), QString());
        QCOMPARE(panel(QStringList{"dst", "--begin", "32/03/02:00", "--end", "-/-"} + at, 2), QString());
        QCOMPARE(panel(QStringList{"datetime", axo, "--cu", "9", "--port", line}, 2), QString());
        QCOMPARE(panel(QStringList{"reset", "everything"} + at, 2), QString());
        const QString stats = panel({"statistics", axo, "North"}, 0);
        // Each gauge line ends with its maximum, /1020 for the users.
        QVERIFY2(stats.startsWith("Users ") && stats.contains("/1020\n") && stats.contains("Zones "), qPrintable(stats));
        QCOMPARE(panel({"statistics", axo, "Nowhere"}, 2), QString());
    }
};

// No widgets are needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestPanelCommands)
#include "tst_panel_commands.moc"
