// Sends to the in-process simulated central unit, then reads its memory back
// and compares it with what the encoders make of the image tables.
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/CuBracket.h"
#include "transfer/MemoryMap.h"
#include "transfer/Receive.h"
#include "transfer/RecordEncoders.h"
#include "transfer/Send.h"
#include "transfer/SendKinds.h"
#include "transfer/UserRecord.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace TransferFixture;

class TestSend : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
    std::unique_ptr<SimBus> m_bus;
    SimCentralUnit *m_unit = nullptr;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<CuCommands> m_commands;
    NonInteractiveDialogs m_dialogs{false};

    QList<ImageRow> rows(const QString &suffix, const QString &index = QString())
    {
        return TransferFixture::rows(m_work, suffix, index);
    }

    // Every configuration write the encoders make of the image tables now.
    QList<QPair<QString, MemoryMap::MemoryWrite>> expectedConfiguration()
    {
        QList<QPair<QString, MemoryMap::MemoryWrite>> all;
        for (const SendKinds::Kind *kind : SendKinds::configuration())
            for (const SendKinds::Records &records : kind->writes)
                if (records.record != RecordKind::LiftTimes)
                    for (const auto &w : RecordEncoders::configurationWrites(records.record, rows(records.table)))
                        all << qMakePair(records.table, w);
        return all;
    }

    SendResult send(const QString &key, UserSort sort = UserSort::None)
    {
        Sender sender(*m_commands);
        sender.setSortChooser([sort] { return sort; });
        return sender.confirm(SendRequest{m_work, kInstallation, kBlock, kCu, Lang::word(key)});
    }

    // veltrona-cu-sim on a pty for unit kCu with programming code 777.
    static bool startSim(QProcess &sim, const QString &line, const QStringList &more = {})
    {
        sim.start(TestPaths::cuSimExecutable(), QStringList{"--pty", line, "--units", QString::number(kCu), "--code", "777"} + more);
        return sim.waitForStarted() && sim.waitForReadyRead(5000);
    }
    void startCli(QProcess &cli, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRONA_CONFIG_DIR", m_folders->configDir());
        env.insert("VELTRONA_SYSTEM_DIR", m_folders->systemDir());
        cli.setProcessEnvironment(env);
        cli.start(TestPaths::cliExecutable(), args);
    }
    bool writeSettings(const QByteArray &text)
    {
        QFile f(m_folders->configDir() + "VELTRONA.INI");
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    }
    // The '8' frames the unit received into configuration addresses from..to.
    int writesReceived(int from, int to) const
    {
        int n = 0;
        for (const SimFrame &f : m_unit->received())
            if (f.code() == '8' && f.data.size() > 3) {
                const int address = quint8(f.data[1]) << 8 | quint8(f.data[2]);
                n += address >= from && address <= to;
            }
        return n;
    }
    // Every row of _Users: memory position -> name.
    QMap<int, QString> usersByPosition()
    {
        QMap<int, QString> rows;
        Table t(m_work, file("_Users"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows.insert(int(t.integer("MEM_POS_RELATIVA")), t.text("NOMBRE"));
        return rows;
    }
    static QByteArray userRecord(const QString &name, int number)
    {
        return UserRecord::encode(ImageRow{{"NAME", name}, {"CODE", "123456"}, {"USER", QString::number(number)}, {"LEVEL", "005"}});
    }

    void setTimetableStart(const QVariant &value)
    {
        Table t(m_work, file("_Timetables"));
        t.open();
        QVERIFY(t.locate({"NUMERO"}, {3}));
        t.edit();
        t.setValue("HORA_INI1", value);
        t.post();
    }

private slots:
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_work = m_folders->workDir();
        createBlock(m_work);
        fillBlock(m_work, 600);
        Dialogs::install(&m_dialogs);
    }
    void cleanupTestCase() { Dialogs::install(nullptr); }

    void init()
    {
        m_bus = std::make_unique<SimBus>();
        m_unit = m_bus->addUnit(kCu);
        m_link = std::make_unique<Link>();
        SimBus *bus = m_bus.get();
        m_link->setPortFactory([bus](const QString &) { return std::make_unique<SimulatedPort>(bus); });
        LinkSettings &s = m_link->settings();
        s.Sys_Port = QStringLiteral("sim");
        s.Vel_Trama = 60;
        s.connectPauseMs = 1;
        s.isolationSleepMs = 1;
        m_commands = std::make_unique<CuCommands>(*m_link);
        m_commands->setDetected(kCu, true);
        m_commands->setAskCode(false);
        m_commands->setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        m_dialogs.setConfirmAnswer(false);
    }

    // CONF_USR: the users go first, every kind arrives as the encoders make
    // it, 600 users fill slots 1-511 through page 2 and 512-600 through page 3,
    // and each user's memory position is carried back to _Users.
    void fullSendWithUsers()
    {
        m_dialogs.setConfirmAnswer(true);
        const SendResult r = send("CONF_USR");
        QVERIFY2(r.ok(), qPrintable(r.failedCaptions().join(",") + " " + r.connectionMessage));
        QCOMPARE(r.kinds.first().key, QStringLiteral("USR"));
        QVERIFY(r.resetAsked);
        QVERIFY(r.resetSent);

        for (const auto &[what, w] : expectedConfiguration())
            QVERIFY2(m_unit->config(w.address, int(w.bytes.size())) == w.bytes,
                     qPrintable(QStringLiteral("%1 record %2 at %3").arg(what).arg(w.recordIndex).arg(w.address)));

        const QList<ImageRow> users = rows("_AXOUSR");
        QCOMPARE(users.size(), 600);
        for (int i = 0; i < users.size(); ++i)
            QVERIFY2(m_unit->slot(i + 1) == UserRecord::encode(users[i]), qPrintable(QString::number(i + 1)));
        QCOMPARE(m_unit->userCount(), 600);

        // Write order: every user write before the first write to page 1;
        // slots 1-511 on page 2, 512-600 on page 3.
        int lastUser = -1, firstConfig = -1;
        const auto log = m_unit->writeLog();
        for (int i = 0; i < log.size(); ++i) {
            const auto &w = log[i];
            if (w.command != '8')
                continue;
            if (w.page == 1 && firstConfig < 0)
                firstConfig = i;
            if ((w.page == 2 || w.page == 3) && w.slot >= 1 && w.slot <= 1020) {
                lastUser = i;
                QCOMPARE(w.page, w.slot <= 511 ? 2 : 3);
            }
        }
        QVERIFY(lastUser >= 0 && firstConfig > lastUser);

        // MEM_POS_RELATIVA: the slot less one, in _AXOUSR and in _Users.
        Table u(m_work, file("_Users"));
        u.open();
        int i = 0;
        for (u.first(); !u.eof(); u.next(), ++i)
            QCOMPARE(int(u.integer("MEM_POS_RELATIVA")), i);
        QCOMPARE(i, 600);
    }

    // The sort chooses the slots: by name, the last name written first
    // (the fixture's names run backwards).
    void userListSortedByName()
    {
        const SendResult r = send("USR", UserSort::Name);
        QVERIFY(r.ok());
        const QList<ImageRow> byName = rows("_AXOUSR", "I_NAME");
        QCOMPARE(UserRecord::decode(m_unit->slot(1))->name, byName.first().text("NAME"));
        QCOMPARE(byName.first().value("MEM_POS_RELATIVA").toInt(), 0);
    }

    // A kind that fails lets the following kinds go and is listed.
    void failingKindDoesNotStopTheOthers_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failedKey");
        QTest::newRow("encoder refuses a timetable") << "encode" << "TIM";
        QTest::newRow("unit silent during the areas") << "silent" << "ARE";
    }
    void failingKindDoesNotStopTheOthers()
    {
        QFETCH(QString, fault);
        QFETCH(QString, failedKey);
        if (fault == "encode")
            setTimetableStart(QStringLiteral("2G30"));
        auto restore = qScopeGuard([&] {
            if (fault == "encode")
                setTimetableStart(QStringLiteral("0800"));
        });
        bool faulted = false;
        connect(m_unit, &SimCentralUnit::frameReceived, this, [&](const SimFrame &f) {
            // The first write into the areas: the unit goes silent for
            // every attempt of that write.
            if (fault == "silent" && !faulted && f.code() == '8' && f.data.size() > 3) {
                const int address = quint8(f.data[1]) << 8 | quint8(f.data[2]);
                if (address >= 4245 && address < 4885) {
                    faulted = true;
                    m_unit->setFault(SimCentralUnit::Fault::Silent, 3);
                }
            }
        });
        const QByteArray timetablesBefore = m_unit->config(1813, 9 * 32);
        const SendResult r = send("CONFIGUR");
        QVERIFY(r.connected);
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word(failedKey)});
        QCOMPARE(r.kinds.size(), 12);
        for (const KindResult &k : r.kinds)
            if (k.key == failedKey)
                QVERIFY2(!k.message.isEmpty(), "a failed kind says why");
        if (fault == "encode") {
            const KindResult &tim = r.kinds[2];
            QVERIFY2(tim.message.contains("HOUR_A_START"), qPrintable(tim.message));
            // Nothing of the refused kind was written.
            QCOMPARE(m_unit->config(1813, 9 * 32), timetablesBefore);
        }
        // The kinds after the failed one arrived.
        const auto sch = RecordEncoders::configurationWrites(RecordKind::Scheduler, rows("_AXOSCH"));
        QCOMPARE(m_unit->config(sch.last().address, 25), sch.last().bytes);
        QVERIFY(!r.resetAsked || r.kinds.last().sent);
    }

    // Without a connection nothing is written, and the result says so.
    void noConnectionWritesNothing()
    {
        m_unit->setFault(SimCentralUnit::Fault::Silent);
        const SendResult r = send("TIM");
        QVERIFY(!r.connected);
        QVERIFY(!r.connectionMessage.isEmpty());
        QVERIFY(r.kinds.isEmpty());
        QVERIFY(m_unit->writeLog().isEmpty());
        QVERIFY(!m_link->systemPort() || !m_link->systemPort()->isOpen());
    }

    // A unit with 3 users and 2 holes: 3 rows at their slots; counters 3, 2, 5.
    void extractUsers()
    {
        auto user = [](const QString &name, const QString &code, const QString &device, int number) {
            return UserRecord::encode(ImageRow{{"NAME", name}, {"CODE", code}, {"SENSOR", device}, {"USER", QString::number(number)},
                                               {"LEVEL", "005"}, {"LIFT", "02"}, {"UNLOCK", true}});
        };
        QByteArray hole(32, '\0');
        m_unit->setSlot(1, user("ANA", "123456", "B012", 7));
        m_unit->setSlot(2, hole);
        m_unit->setSlot(3, user("BEN", "FFFFFF", QString(), 8));
        m_unit->setSlot(4, user("CARLA", "0A1B2C3D4E", "A005", 9));
        m_unit->setOccupiedSlots(5);

        CuBracket bracket(*m_commands);
        QVERIFY(bracket.open(kInstallation, kCu, {kCu}));
        const Receive::ExtractResult r = Receive::extractUsers(*m_commands, m_work, prefix());
        bracket.close();
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.users, 3);
        QCOMPARE(r.holes, 2);
        QCOMPARE(r.total, 5);

        Table t(m_work, file("_Users"));
        t.open();
        QCOMPARE(t.recordCount(), 3);
        QVERIFY(t.locate({"NOMBRE"}, {"ANA"}));
        QCOMPARE(t.integer("MEM_POS_RELATIVA"), 0);
        QCOMPARE(t.text("DISPOSITIVO"), QStringLiteral("012"));
        QCOMPARE(t.text("TIPO_DISPOSITIVO"), Lang::word("REL"));
        QCOMPARE(t.integer("PERFIL"), 5);
        QCOMPARE(t.integer("ASCENSOR"), 2);
        QCOMPARE(t.text("N_USUARIO"), QStringLiteral("00007"));
        QVERIFY(t.locate({"NOMBRE"}, {"BEN"}));
        QCOMPARE(t.integer("MEM_POS_RELATIVA"), 2);
        QVERIFY(t.isNull("CODIGO"));
        QVERIFY(t.isNull("TIPO_USR"));
        QVERIFY(t.locate({"NOMBRE"}, {"CARLA"}));
        QCOMPARE(t.integer("MEM_POS_RELATIVA"), 3);
        QCOMPARE(t.text("CODIGO"), QStringLiteral("0A1B2C3D4E"));
        QCOMPARE(t.text("TIPO_DISPOSITIVO"), Lang::word("SEN"));
    }

    // A unit that stops answering part-way through the extraction (slots are
    // read from the highest down) or misses one slot: the extraction fails
    // and the block's users stay exactly as they were.
    void extractionCutPartWayKeepsUsers_data()
    {
        QTest::addColumn<int>("silentFrom");
        QTest::addColumn<int>("silentTo");
        QTest::newRow("silent from slot 3 down") << 1 << 3;
        QTest::newRow("slot 4 unanswered") << 4 << 4;
    }
    void extractionCutPartWayKeepsUsers()
    {
        QFETCH(int, silentFrom);
        QFETCH(int, silentTo);
        for (int slot = 1; slot <= 6; ++slot)
            m_unit->setSlot(slot, userRecord(QStringLiteral("UNIT %1").arg(slot), 100 + slot));
        m_unit->setOccupiedSlots(6);
        m_unit->ignoreReads(1, MemoryMap::userSlotReadAddress(silentFrom), MemoryMap::userSlotReadAddress(silentTo) + 31);
        const QMap<int, QString> before = usersByPosition();
        QVERIFY(!before.isEmpty());

        CuBracket bracket(*m_commands);
        QVERIFY(bracket.open(kInstallation, kCu, {kCu}));
        const Receive::ExtractResult r = Receive::extractUsers(*m_commands, m_work, prefix());
        bracket.close();
        QVERIFY(!r.ok);
        QCOMPARE(r.timedOut, silentTo - silentFrom + 1);
        QVERIFY2(r.message.contains("not changed"), qPrintable(r.message));
        QCOMPARE(usersByPosition(), before);
    }

    // All 32 scheduler records are read; a start of 0x25 0x00 is no time; a
    // relay group with time 255 is not imported.
    void receiveConfiguration()
    {
        QByteArray plan = QByteArray("Night           ", 16) + QByteArray::fromHex("2500180002b01200") + char(0x3C);
        QCOMPARE(plan.size(), 25);
        m_unit->setConfig(5775 + 25 * 31, plan);
        QByteArray group = char(0x3C) + QByteArray("Garage          ", 16) + char(0xFF) + char(1);
        m_unit->setConfig(5585 + 19 * 2, group);
        group[17] = char(12);
        m_unit->setConfig(5585 + 19 * 3, group);

        CuBracket bracket(*m_commands);
        QVERIFY(bracket.open(kInstallation, kCu, {kCu}));
        const Receive::ConfigResult r = Receive::receiveConfiguration(*m_commands, m_work, prefix());
        bracket.close();
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(r.schedulerRead, 32);
        QCOMPARE(r.relaysRead, 10);

        Table s(m_work, file("_Scheduler"));
        s.open();
        QVERIFY(s.locate({"NUMERO"}, {31}));
        // The unit's holiday byte (0: holidays included) is not read: false.
        QVERIFY(!s.boolean("HOLIDAYS"));
        QVERIFY(s.isNull("START"));
        QCOMPARE(s.text("END"), QStringLiteral("1800"));
        QCOMPARE(s.text("DISPOSITIVO"), QStringLiteral("012"));
        QCOMPARE(s.text("TIPO_DISPOSITIVO"), Lang::word("REL"));
        QVERIFY(s.boolean("LU"));
        Table rel(m_work, file("_Rele"));
        rel.open();
        QVERIFY(!rel.locate({"GRUPO"}, {2}));
        QVERIFY(rel.locate({"GRUPO"}, {3}));
        QCOMPARE(rel.integer("TIEMPO"), 12);
        QCOMPARE(rel.text("ESTADO"), QStringLiteral("On"));
    }

    // veltrona-cli send over a real pseudo-terminal to veltrona-cu-sim.
    void cliSendOverPty()
    {
        QTemporaryDir dir;
        const QString linkPath = dir.filePath("line");
        const QString logPath = dir.filePath("frames.log");
        QVERIFY(writeSettings("[General]\nIsolate_BRX=2\n"));
        auto defaults = qScopeGuard([&] { writeSettings(""); });
        QProcess sim;
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        QVERIFY(startSim(sim, linkPath, {"--log", logPath}));
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTRONA_CONFIG_DIR", m_folders->configDir());
        env.insert("VELTRONA_SYSTEM_DIR", m_folders->systemDir());
        cli.setProcessEnvironment(env);
        const QString axo = m_work + kInstallation + ".axo";
        cli.start(TestPaths::cliExecutable(), {"send", axo, kBlock, "--kind", "TIM", "--port", linkPath, "--code", "777"});
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput());
        QVERIFY2(cli.exitCode() == 0, qPrintable(out + QString::fromLocal8Bit(cli.readAllStandardError())));
        QVERIFY2(out.contains("TIM sent"), qPrintable(out));
        QVERIFY2(out.contains("reset not sent"), qPrintable(out));
        // The BRX isolation value came from the settings file.
        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray frames = log.readAll();
        QVERIFY2(frames.contains("80 81 63 02\n"), frames.constData());
        QVERIFY2(!frames.contains("80 81 63 01\n"), frames.constData());

        // A wrong code: the login is refused, nothing is sent, exit 1.
        cli.start(TestPaths::cliExecutable(), {"send", axo, kBlock, "--kind", "TIM", "--port", linkPath, "--code", "111"});
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 1);
        // Bad input: exit 2.
        cli.start(TestPaths::cliExecutable(), {"send", axo, kBlock, "--kind", "NOPE"});
        QVERIFY(cli.waitForFinished(20000));
        QCOMPARE(cli.exitCode(), 2);
    }

    // A unit that answers the user counters but not the reads of slot 0
    // (the system codes) or slot 1023 (the display message): the user list
    // is not sent, and nothing is erased or written.
    void userListNeedsBothHeaderSlots_data()
    {
        QTest::addColumn<QList<int>>("unread");
        QTest::newRow("slot 0 unread") << QList<int>{0};
        QTest::newRow("slot 1023 unread") << QList<int>{1023};
        QTest::newRow("neither read") << QList<int>{0, 1023};
    }
    void userListNeedsBothHeaderSlots()
    {
        QFETCH(QList<int>, unread);
        m_unit->setSlot(1, userRecord("KEEP ME", 1));
        m_unit->setSlot(1023, QByteArray("WELCOME TO      THE TOWER       "));
        for (int slot : unread)
            m_unit->ignoreReads(1, slot * 32, slot * 32 + 31);
        const QByteArray before = m_unit->userMemory();
        const SendResult r = send("USR");
        QVERIFY(r.connected);
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word("USR")});
        QVERIFY2(r.kinds.first().message.contains("slot 1023"), qPrintable(r.kinds.first().message));
        for (const SimFrame &f : m_unit->received())
            QVERIFY2(f.code() != 0x1B && f.code() != '8' && f.code() != 'K', qPrintable(QString::number(f.code(), 16)));
        QCOMPARE(m_unit->userMemory(), before);
    }

    // Writes the unit refuses (NAK) fail their kind, the rest of the kind is
    // still written, and the message says the unit refused.
    void refusedWritesStillWriteTheRest_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("refused");
        QTest::newRow("every timetable") << 1813 << 1813 + 9 * 32 - 1 << 32;
        QTest::newRow("timetable 5 only") << 1813 + 9 * 5 << 1813 + 9 * 5 + 8 << 1;
    }
    void refusedWritesStillWriteTheRest()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, refused);
        m_unit->refuseWrites(1, from, to);
        const SendResult r = send("TIM");
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word("TIM")});
        const QString message = r.kinds.first().message;
        QVERIFY2(message.contains(QStringLiteral("refused %1 of 32").arg(refused)), qPrintable(message));
        QVERIFY2(!message.contains("answer"), qPrintable(message));
        QCOMPARE(writesReceived(1813, 1813 + 9 * 32 - 1), 32);
        const auto expected = RecordEncoders::configurationWrites(RecordKind::Timetable, rows("_AXOTIM"));
        for (const auto &w : expected) {
            const bool wasRefused = w.address <= to && w.address + w.bytes.size() > from;
            QVERIFY2((m_unit->config(w.address, int(w.bytes.size())) == w.bytes) != wasRefused,
                     qPrintable(QStringLiteral("record %1").arg(w.recordIndex)));
        }
    }

    // A failure is listed under the caption being sent, which for a branch
    // shared by several keys is the one asked for, and in a full send the
    // caption of each kind.
    void failuresListedUnderTheCaptionSent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("listedAs");
        QTest::newRow("floor codes") << "STAN_PIS" << 1 << 0 << 29 << "STAN_PIS";
        QTest::newRow("lift times") << "LTM" << 1 << 30 << 344 << "LTM";
        QTest::newRow("zones sent with the accesses") << "ACC" << 1 << 3349 << 4244 << "ACC";
        QTest::newRow("users of a full send") << "CONF_USR" << 2 << 32 << 16383 << "USR";
    }
    void failuresListedUnderTheCaptionSent()
    {
        QFETCH(QString, kind);
        QFETCH(int, page);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, listedAs);
        m_unit->refuseWrites(page, from, to);
        const SendResult r = send(kind);
        QVERIFY(r.connected);
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word(listedAs)});
    }

    // The project's choice: a kind whose compile failed is not written, and
    // its line in the failure list says so.
    void compileFailureIsNotWritten()
    {
        const QString source = m_work + file("_Timetables");
        QVERIFY(QFile::copy(source, source + ".kept"));
        auto restore = qScopeGuard([&] {
            QFile::remove(source);
            QFile::rename(source + ".kept", source);
        });
        QFile spoiled(source);
        QVERIFY(spoiled.open(QIODevice::WriteOnly | QIODevice::Truncate));
        spoiled.write(QByteArray(4096, char(0x5A)));
        spoiled.close();
        const SendResult r = send("TIM");
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word("TIM")});
        QVERIFY2(r.kinds.first().message.startsWith("not written"), qPrintable(r.kinds.first().message));
        for (const SimFrame &f : m_unit->received())
            QVERIFY(f.code() != 'K' && f.code() != '8');
    }

    // A unit that answers late, by the frame time-out and more: what the
    // extraction and the configuration receive store is exactly what the
    // unit holds at the place it holds it, or they fail and keep the table.
    void lateAnswersNeverMisplaceRecords_data()
    {
        QTest::addColumn<QList<int>>("late");
        QTest::newRow("1.0, 1.5, 2.5 in turn") << QList<int>{60, 90, 150};
        QTest::newRow("2.5") << QList<int>{150};
    }
    void lateAnswersNeverMisplaceRecords()
    {
        QFETCH(QList<int>, late);
        for (int slot : {1, 2, 3, 5, 6})
            m_unit->setSlot(slot, userRecord(QStringLiteral("SLOT %1").arg(slot), slot));
        m_unit->setSlot(4, QByteArray(32, '\0'));
        for (int i = 0; i < 32; ++i)
            m_unit->setConfig(5775 + 25 * i, QByteArray(QStringLiteral("Unit plan %1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().leftJustified(16))
                                                 + QByteArray::fromHex("08001700fe") + char(0xA1) + char(i) + char(0x3C) + char(0x3C));
        for (int i = 0; i < 10; ++i)
            m_unit->setConfig(5585 + 19 * i, char(0x3C) + QStringLiteral("Unit group %1").arg(i).toLatin1().leftJustified(16) + char(20 + i) + char(1));
        const QMap<int, QString> usersBefore = usersByPosition();
        m_unit->setLateAnswers(late);

        CuBracket bracket(*m_commands);
        QVERIFY(bracket.open(kInstallation, kCu, {kCu}));
        const Receive::ExtractResult extracted = Receive::extractUsers(*m_commands, m_work, prefix());
        const Receive::ConfigResult received = Receive::receiveConfiguration(*m_commands, m_work, prefix());
        bracket.close();

        const QMap<int, QString> users = usersByPosition();
        if (extracted.ok) {
            QCOMPARE(users.size(), 5);
            for (auto it = users.cbegin(); it != users.cend(); ++it)
                QCOMPARE(it.value(), QStringLiteral("SLOT %1").arg(it.key() + 1));
        } else {
            QCOMPARE(users, usersBefore);
        }
        Table plans(m_work, file("_Scheduler"));
        plans.open();
        for (plans.first(); !plans.eof(); plans.next()) {
            const int n = int(plans.integer("NUMERO"));
            const QString desc = plans.text("DESCRIPCION");
            QVERIFY2(!desc.startsWith("Unit plan") || desc == QStringLiteral("Unit plan %1").arg(n, 2, 10, QLatin1Char('0')),
                     qPrintable(QStringLiteral("plan %1 holds %2").arg(n).arg(desc)));
        }
        Table groups(m_work, file("_Rele"));
        groups.open();
        for (groups.first(); !groups.eof(); groups.next()) {
            const int n = int(groups.integer("GRUPO"));
            const QString desc = groups.text("DESCRIPCION");
            QVERIFY2(!desc.startsWith("Unit group") || (desc == QStringLiteral("Unit group %1").arg(n) && groups.integer("TIEMPO") == 20 + n),
                     qPrintable(QStringLiteral("group %1 holds %2").arg(n).arg(desc)));
        }
        QVERIFY2(extracted.ok || received.schedulerRead > 0, "nothing got through");
    }

    // The line is cut in the middle of a send: the kind under way and every
    // kind after it fail with "the serial line was lost", the kinds written
    // before it in the page that never closed fail too, nothing more is
    // written, and the port is closed.
    void lineCutMidSend()
    {
        int frames = 0;
        connect(m_unit, &SimCentralUnit::frameReceived, this, [&] {
            if (++frames == 90) // in the areas, after the profiles were written
                m_bus->cutLine();
        });
        const SendResult r = send("CONFIGUR");
        QVERIFY(r.connected);
        QVERIFY(!r.ok());
        QCOMPARE(r.kinds.size(), 12);
        QCOMPARE(r.kinds.last().message, Link::lineLostText());
        // Page 1 never closed: no kind counts as sent.
        QCOMPARE(r.failedCaptions().size(), 12);
        QVERIFY(m_link->lineLost());
        QVERIFY(!m_link->systemPort());
        QCOMPARE(int(m_unit->received().size()), 90);
    }

    // veltrona-cli send when the unit's end of the line vanishes (its
    // program killed) in the middle: it ends soon, saying the line was lost.
    void cliSendOnVanishingLine()
    {
        QTemporaryDir dir;
        const QString linkPath = dir.filePath("line");
        const QString logPath = dir.filePath("frames.log");
        QProcess sim;
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        // Paced to 9600 baud, the send takes some seconds; it is killed early in it.
        QVERIFY(startSim(sim, linkPath, {"--log", logPath, "--baud", "9600"}));
        QProcess cli;
        startCli(cli, {"send", m_work + kInstallation + ".axo", kBlock, "--kind", "CONFIGUR", "--port", linkPath, "--code", "777"});
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(logPath).size() > 3000, 30000);
        QVERIFY(cli.state() == QProcess::Running);
        sim.kill();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(out.contains("the serial line was lost"), qPrintable(out));
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QStringLiteral("%1 ms after the line vanished").arg(clock.elapsed())));
    }

    // extract-users through veltrona-cu-sim answering late on a pty: the
    // users table holds exactly the unit's users at their slots, or the
    // command fails and the table is kept.
    void cliExtractWithLateAnswersOverPty()
    {
        SimBus bus;
        SimCentralUnit *unit = bus.addUnit(kCu);
        unit->setProgrammingCode("777");
        for (int slot : {1, 2, 4, 5})
            unit->setSlot(slot, userRecord(QStringLiteral("PTY %1").arg(slot), slot));
        unit->setSlot(3, QByteArray(32, '\0'));
        QTemporaryDir dir;
        const QString memory = dir.filePath("cu.bin");
        QFile f(memory);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(unit->configMemory() + unit->userMemory()) > 0);
        f.close();
        QVERIFY(writeSettings("[General]\nVel_Trama=200\n"));
        auto defaults = qScopeGuard([&] { writeSettings(""); });

        const QString linkPath = dir.filePath("line");
        QProcess sim;
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        QVERIFY(startSim(sim, linkPath, {"--load", QStringLiteral("%1:%2").arg(kCu).arg(memory), "--late", "200,300,500"}));
        const QMap<int, QString> before = usersByPosition();
        QProcess cli;
        startCli(cli, {"extract-users", m_work + kInstallation + ".axo", kBlock, "--port", linkPath, "--code", "777"});
        QVERIFY(cli.waitForFinished(120000));
        const QString out = QString::fromLocal8Bit(cli.readAllStandardOutput() + cli.readAllStandardError());
        const QMap<int, QString> users = usersByPosition();
        if (cli.exitCode() == 0) {
            QCOMPARE(users, (QMap<int, QString>{{0, "PTY 1"}, {1, "PTY 2"}, {3, "PTY 4"}, {4, "PTY 5"}}));
        } else {
            QCOMPARE(cli.exitCode(), 1);
            QCOMPARE(users, before);
            qWarning("extract-users failed: %s", qPrintable(out));
        }
    }
};

QTEST_MAIN(TestSend)
#include "tst_send.moc"
