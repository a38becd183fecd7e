// The installation device test: the tree "New C.U." builds, the request of
// each kind of leaf, how answers read, the answers to frames sent to the
// test's address, a walk against the simulated bus, and the command line
// (test devices, cu ram) against veltrona-cu-sim on a pseudo-terminal.
#include "diagnostics/DeviceTest.h"
#include "diagnostics/DeviceTester.h"
#include "frame/Lang.h"
#include "link/FrameCodec.h"
#include "link/Link.h"
#include "link/ScriptedPort.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// Covers three layers: the pure DeviceTest helpers, the DeviceTester run against a scripted port
// and the shared simulated bus, and the CLI executable run as a child process.
class TestDeviceTest : public QObject {
    Q_OBJECT

    static DeviceTest::Words words() { return {"Accesses", "Apartments", "Indoor panels", "Relays", "Sensors", "Guard units"}; }

    // Starts the CLI with its config and system folders pointed at the test folders, and waits up
    // to 60 s. The exit code becomes -1 if it has not finished by then. Standard output is read
    // after it exits and split into non-empty lines.
    static QStringList run(const TestFolders &folders, const QStringList &args, int *exitCode)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRONA_CONFIG_DIR", folders.configDir());
        env.insert("VELTRONA_SYSTEM_DIR", folders.systemDir());
        p.setProcessEnvironment(env);
        p.start(TestPaths::cliExecutable(), args);
        *exitCode = p.waitForFinished(60000) ? p.exitCode() : -1;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private slots:
    // The language file is opened once for the whole class, since the captions and results below
    // are the English texts.
    void initTestCase() { QVERIFY(Lang::open(Lang::filePath(), QStringLiteral("ENGLISH"))); }

    // cuCode pads to two digits ("5" gives "05") and returns a null string for empty input.
    // typedCodeKey turns a non-digit key into '0' and leaves a digit as it is.
    void cuNode()
    {
        QCOMPARE(DeviceTest::cuCode("5"), QStringLiteral("05"));
        QCOMPARE(DeviceTest::cuCode("63"), QStringLiteral("63"));
        QCOMPARE(DeviceTest::cuCode(""), QString());
        QCOMPARE(DeviceTest::typedCodeKey(QLatin1Char('a')), QLatin1Char('0'));
        QCOMPARE(DeviceTest::typedCodeKey(QLatin1Char('7')), QLatin1Char('7'));

        // Accesses has 32 flat leaves, 00 to 31. Apartments is a four-level decimal tree whose
        // captions narrow one figure at a time: 4xxx, 42xx, 427x, 4271. That is
        // 1+10+100+1000+10000 nodes. Relays does the same with three figures.
        const TextTree n = DeviceTest::cuNode("05", words());
        QCOMPARE(n.caption, QStringLiteral("05 Block"));
        QStringList categories;
        for (const TextTree &c : n.children)
            categories << c.caption;
        QCOMPARE(categories, (QStringList{"Accesses", "Apartments", "Indoor panels", "Relays", "Sensors"}));
        QCOMPARE(n.children[0].children.size(), 32);
        QCOMPARE(n.children[0].children[31].caption, QStringLiteral("31"));
        const TextTree &apa = n.children[1];
        QCOMPARE(apa.nodeCount(), 1 + 10 + 100 + 1000 + 10000);
        QCOMPARE(apa.children[4].caption, QStringLiteral("4xxx"));
        QCOMPARE(apa.children[4].children[2].caption, QStringLiteral("42xx"));
        QCOMPARE(apa.children[4].children[2].children[7].caption, QStringLiteral("427x"));
        QCOMPARE(apa.children[4].children[2].children[7].children[1].caption, QStringLiteral("4271"));
        const TextTree &rel = n.children[3];
        QCOMPARE(rel.nodeCount(), 1 + 10 + 100 + 1000);
        QCOMPARE(rel.children[9].children[9].children[9].caption, QStringLiteral("999"));
    }

    // The CU comes from the leading number of the CU node's caption, and categories match
    // regardless of case ("relays", "SENSORS"). Four-figure apartments go out as two bytes, "12
    // 34". Three-figure leaves get a per-category byte in front, for example relay 005 becomes "B0
    // 05". Access points and guard units send their number in hex, so "12 Gate" becomes 0C.
    void leafRequest_data()
    {
        QTest::addColumn<QString>("cu");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("leaf");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("payload"); // empty: not tested
        QTest::newRow("apartment") << "05 Block"
                                   << "Apartments"
                                   << "1234" << 5 << "28 70 01 12 34";
        QTest::newRow("relay") << "05 Block"
                               << "relays"
                               << "005" << 5 << "28 70 01 B0 05";
        QTest::newRow("sensor") << "07 North"
                                << "SENSORS"
                                << "123" << 7 << "28 70 01 A1 23";
        QTest::newRow("indoor") << "05 Block"
                                << "Indoor panels"
                                << "042" << 5 << "28 70 01 D0 42";
        QTest::newRow("access point") << "16 Block"
                                      << "Accesses"
                                      << "07" << 16 << "2A 07 01 01";
        // Only the leading number of the leaf caption counts; the text after it is ignored.
        QTest::newRow("guard unit, caption after the number") << "05 Block"
                                                              << "Guard units"
                                                              << "12 Gate" << 5 << "2A 0C 01 01";
        QTest::newRow("leaf without a figure") << "05 Block"
                                               << "Relays"
                                               << "x05" << 5 << "";
        QTest::newRow("relay with too few figures") << "05 Block"
                                                    << "Relays"
                                                    << "05" << 5 << "";
        // In the rows that expect no request, unit is 0 only to fill the column; leafRequest()
        // never reads it.
        QTest::newRow("CU node without its number") << "Block"
                                                    << "Relays"
                                                    << "005" << 0 << "";
        QTest::newRow("CU above 63") << "64 Block"
                                     << "Relays"
                                     << "005" << 0 << "";
        QTest::newRow("category without test") << "05 Block"
                                               << "Profiles"
                                               << "005" << 0 << "";
    }

    // The result is engaged exactly when the row gives a payload. Unit and payload are compared
    // only then.
    void leafRequest()
    {
        QFETCH(QString, cu);
        QFETCH(QString, category);
        QFETCH(QString, leaf);
        QFETCH(int, unit);
        QFETCH(QString, payload);
        const auto r = DeviceTest::leafRequest(cu, category, leaf, words());
        QCOMPARE(bool(r), !payload.isEmpty());
        if (r) {
            QCOMPARE(r->cu, unit);
            QCOMPARE(FrameCodec::hex(r->payload), payload);
        }
    }

    // A decoder that answered with ')' is a success; for it, silence reads "No". An access point
    // needs an answer with code 0x06, so 0x16 fails with "No", and an access point with no answer
    // at all reads "No CU".
    void judge_data()
    {
        QTest::addColumn<bool>("accessPoint");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("result");
        QTest::newRow("device answers") << false << true << int(')') << true << "Ok";
        QTest::newRow("device silent") << false << false << 0 << false << "No";
        QTest::newRow("access point ok") << true << true << 0x06 << true << "Ok";
        QTest::newRow("access point failing") << true << true << 0x16 << false << "No";
        QTest::newRow("unit silent") << true << false << 0 << false << "No CU";
    }

    void judge()
    {
        QFETCH(bool, accessPoint);
        QFETCH(bool, answered);
        QFETCH(int, code);
        QFETCH(bool, success);
        QFETCH(QString, result);
        const auto o = DeviceTest::judge(accessPoint ? DeviceTest::Category::AccessPoint : DeviceTest::Category::Decoder,
                                         answered, uint8_t(code));
        QCOMPARE(o.success, success);
        QCOMPARE(o.result, result);
    }

    // A frame a unit sends to 0x83 while the test awaits nothing gets the
    // test's answer, from 0x83 to that unit, sent twice (no answer is
    // expected); other codes, and frames to another address, get none.
    void answersFramesToItsAddress_data()
    {
        QTest::addColumn<int>("destination");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answer"); // empty: none
        // Each of these codes is answered with the single byte 06. Code 2, and any frame to 0x81
        // or 0x80, gets no answer at all.
        for (int code : {1, 10, 34, 35, 85})
            QTest::addRow("code %d", code) << 0x83 << code << "06";
        QTest::newRow("code 8") << 0x83 << 8 << "18 07 00";
        QTest::newRow("code 9") << 0x83 << 9 << "17 06 00";
        QTest::newRow("code 17") << 0x83 << 17 << "21 00";
        QTest::newRow("code 2") << 0x83 << 2 << "";
        QTest::newRow("code 8 to the PC") << 0x81 << 8 << "";
        QTest::newRow("code 8 to every unit") << 0x80 << 8 << "";
    }

    // The factory keeps a raw pointer to the port it makes, while the link owns the port. The
    // pointer stays valid while the link is alive, and it lets the test feed input and read back
    // what was written.
    void answersFramesToItsAddress()
    {
        QFETCH(int, destination);
        QFETCH(int, code);
        QFETCH(QString, answer);
        Link link;
        link.settings().Sys_Port = QStringLiteral("/dev/scripted");
        ScriptedPort *port = nullptr;
        link.setPortFactory([&port](const QString &) {
            auto p = std::make_unique<ScriptedPort>();
            port = p.get();
            return p;
        });
        DeviceTester tester(link);
        QVERIFY(tester.open());
        QVERIFY(port);
        // Sent from unit 0x07 to the chosen destination. The payload is the code followed by two
        // filler bytes.
        port->deliver(FrameCodec::encodeTest(uint8_t(destination), 0x07, QByteArray(1, char(code)) + "\x01\x02"));
        // Gives the event loop time to take the delivered frame and send any answer.
        QTest::qWait(80);
        if (answer.isEmpty()) {
            QVERIFY(port->writes.isEmpty());
            return;
        }
        QByteArray payload;
        QVERIFY(FrameCodec::parseHex(answer, &payload));
        // Destination and source are swapped from the incoming frame: the answer goes to 0x07 from
        // 0x83.
        const QByteArray frame = FrameCodec::encodeTest(0x07, 0x83, payload);
        // The same frame is written twice, and autoAnswersSent() counts both copies.
        QCOMPARE(port->writes, (QList<QByteArray>{frame, frame}));
        QCOMPARE(tester.autoAnswersSent(), 2);
    }

    // The walk of a defined tree against the simulated bus: the unit's
    // decoder devices and its access points answer as they are.
    void walkAgainstSimulatedBus()
    {
        // The bus is shared by the whole process, so unit 5 is reused if an earlier test already
        // added it. Relays B005 and apartment 1234 are present, and access point 3 fails. Relay
        // 006 and CU 9 are set nowhere, so they read "No".
        SimBus *bus = SimulatedPort::sharedBus();
        SimCentralUnit *unit = bus->unit(5) ? bus->unit(5) : bus->addUnit(5);
        unit->setDecoderDevice(0xB005, true);
        unit->setDecoderDevice(0x1234, true);
        unit->setAccessPointFailing(3, true);
        Link link;
        link.settings().Sys_Port = QStringLiteral("sim");
        // Bounds the wait on each silent leaf.
        link.settings().cuTestAttemptMs = 60;
        DeviceTester tester(link);
        QVERIFY(tester.open());

        // Only leaves are tested. "0xx" is an inner node, so the tree holds six leaves: two
        // accesses, one apartment, two relays on CU 05 and one relay on CU 09.
        TextTree root("AXO");
        TextTree cu("05 Block");
        cu.children = {TextTree("Accesses", {TextTree("02"), TextTree("03")}), TextTree("Apartments", {TextTree("1234")}),
                       TextTree("Relays", {TextTree("0xx", {TextTree("005"), TextTree("006")})})};
        root.children = {cu, TextTree("09 Block", {TextTree("Relays", {TextTree("005")})})};

        QStringList rows;
        QStringList visited;
        DeviceTester::WalkHooks hooks;
        hooks.visiting = [&](const QString &node, const QString &) { visited << node; };
        hooks.result = [&](const DeviceTest::Row &r) {
            rows << QStringList{r.success ? "+" : "-", r.result, r.type, r.object, r.cu}.join('|');
        };
        // walk() returns the number of leaves tested. Results come depth-first in tree order, and
        // visiting() sees each node before its children, starting with the root.
        QCOMPARE(tester.walk(root, {}, words(), hooks), 6);
        QCOMPARE(rows,
                 (QStringList{"+|Ok|Accesses|02|05 Block", "-|No|Accesses|03|05 Block", "+|Ok|Apartments|1234|05 Block",
                              "+|Ok|Relays|005|05 Block", "-|No|Relays|006|05 Block", "-|No|Relays|005|09 Block"}));
        QCOMPARE(visited.mid(0, 4), (QStringList{"AXO", "05 Block", "Accesses", "02"}));

        // A subtree: only the relays of CU 05.
        rows.clear();
        // The path gives child indexes from the root: child 0 (05 Block), then its child 2
        // (Relays). Only that subtree's two leaves are walked.
        QCOMPARE(tester.walk(root, {0, 2}, words(), hooks), 2);
        QCOMPARE(rows, (QStringList{"+|Ok|Relays|005|05 Block", "-|No|Relays|006|05 Block"}));

        // Stop: the walk ends before its next leaf.
        rows.clear();
        // stop() is called from inside the first result, so the walk returns 1 and reports nothing
        // more.
        hooks.result = [&](const DeviceTest::Row &r) {
            rows << r.object;
            tester.stop();
        };
        QCOMPARE(tester.walk(root, {}, words(), hooks), 1);
        QCOMPARE(rows, QStringList{"02"});
    }

    // A tree saved as text loads back equal to the original. A child line under the root that is
    // not a valid CU node fails, and the error names it. Empty text also fails.
    void savedTreeLoadsBack()
    {
        TextTree root("AXO");
        root.children = {DeviceTest::cuNode("05", words())};
        QString error;
        const auto back = DeviceTest::loadText(DeviceTest::saveText(root), &error);
        QVERIFY(back);
        QVERIFY(*back == root);
        QVERIFY(!DeviceTest::loadText("AXO\r\n\tNorth\r\n", &error));
        QVERIFY(error.contains("North"));
        QVERIFY(!DeviceTest::loadText("", &error));
    }

    // veltrona-cli cu ram and test devices against veltrona-cu-sim.
    void commandLine()
    {
        TestFolders folders;
        QVERIFY2(folders.isValid(), qPrintable(folders.error()));
        const QString work = folders.workDir();
        // Three items: item 0 uses relay 005, and items 1 and 2 use 006.
        TransferFixture::createBlock(work);
        // Two relays in use: 006 by two items, 005 by one.
        TransferFixture::appendRows(work, "_Who_Item", 3, [](int i) {
            return TransferFixture::Values{
                {"WHO", QStringLiteral("ACC0%1").arg(i)}, {"ITEM", "A"}, {"DEVICE", i ? "006" : "005"}};
        });
        QTemporaryDir dir;
        const QString line = dir.filePath("line");
        QProcess sim;
        // The simulator serves unit 5 on a pseudo-terminal. Its RAM holds 3F at 63CB, and it has
        // relay B005 but not 006.
        sim.start(TestPaths::cuSimExecutable(), {"--pty", line, "--units", "5", "--ram", "5:63CB=3F", "--device", "5:B005"});
        QVERIFY(sim.waitForStarted());
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        // Waits for the simulator's first output before any client opens the line.
        QVERIFY(sim.waitForReadyRead(5000));

        int rc = -1;
        // A stored byte prints as "$3F" and an unset address as "$00". A three-figure address
        // exits with 2 and prints nothing. An absent CU 6 exits with 1.
        QCOMPARE(run(folders, {"cu", "ram", "--cu", "5", "--address", "63CB", "--port", line}, &rc), QStringList{"$3F"});
        QCOMPARE(rc, 0);
        QCOMPARE(run(folders, {"cu", "ram", "--cu", "5", "--address", "0100", "--port", line}, &rc), QStringList{"$00"});
        QCOMPARE(rc, 0);
        QCOMPARE(run(folders, {"cu", "ram", "--cu", "5", "--address", "63C", "--port", line}, &rc), QStringList());
        QCOMPARE(rc, 2);
        QCOMPARE(run(folders, {"cu", "ram", "--cu", "6", "--address", "63CB", "--port", line, "--vel-trama", "100"}, &rc),
                 QStringList());
        QCOMPARE(rc, 1);

        const QString axo = work + TransferFixture::kInstallation + ".axo";
        // Both relays in use on block North are tested. 005 answers and 006 does not, and with
        // that one failure the exit code is 1. An unknown block name exits with 2.
        const QStringList out = run(folders, {"test", "devices", axo, "--block", "North", "--port", line}, &rc);
        QCOMPARE(rc, 1);
        QCOMPARE(out, (QStringList{"result\ttype\tobject\tcu", "Ok\tRelays\t005\t05 North", "No\tRelays\t006\t05 North"}));
        run(folders, {"test", "devices", axo, "--block", "Nowhere", "--port", line}, &rc);
        QCOMPARE(rc, 2);
    }
};

QTEST_GUILESS_MAIN(TestDeviceTest)
#include "tst_device_test.moc"
