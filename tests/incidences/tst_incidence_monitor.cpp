/*
 * Drives the incidence monitor against an in-process simulated bus holding units 0 and 1, and
 * checks what it produces. The outputs checked are the rows emitted through rowAdded, the
 * acknowledgement frames each unit received, the line file, and the log table. Each test gets
 * fresh folders and a new SimRegistering in init, and cleanup deletes both, so no bus, link or log
 * carries over between tests. Most tests start registering with pcOn and end it with pcOff or
 * stop, either of which writes the closing "33," line that several tests look for. Incidences
 * reach the monitor in one of three ways: queued on a simulated unit, sent as raw frames onto the
 * bus, or handed straight to handleIncidence.
 */
#include "common/FactoryCodes.h"
#include "incidences/IncidenceMonitor.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimFrame.h"
#include "store/engine/Table.h"
#include "store/engine/TableFamily.h"
#include "support/IncidenceFixture.h"
#include "support/SimRegistering.h"
#include "support/SmtpServer.h"
#include "support/TestPaths.h"
#include "transfer/CuBracket.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace IncidenceFixture;

namespace {

// 08/06/26 14:05, access 01/02, user 00042 of the block on CU 0.
const QByteArray kAliceAccess = QByteArray::fromHex("0308062614050102" "00002A");
// Tests that need distinct records overwrite index 7, the last of this record's eight bytes. The
// row's info text then follows that byte, as floodLosesNone checks.
const QByteArray kDoorOpened = QByteArray::fromHex("070806261405" "0103");

// Opens its own Table on the folder and file and walks it from first to eof. The values come from
// the stored table in its row order, independent of any handle the monitor holds. An empty table
// gives an empty list.
QStringList column(const QString &folder, const QString &file, const QString &field)
{
    QStringList values;
    Table t(folder, file);
    t.open();
    for (t.first(); !t.eof(); t.next())
        values << t.text(field);
    return values;
}

// Counts the frames with code 0x06 among everything the unit received over the whole test. Callers
// take the count before acting and compare the difference.
int acksTo(const SimCentralUnit *unit)
{
    int n = 0;
    for (const SimFrame &f : unit->received())
        n += f.code() == 0x06;
    return n;
}

} // namespace

// Registering against the in-process simulated bus: PC-ON, pushed
// incidences, acknowledgements, the log, PC-OFF, downloads, warnings.
class TestIncidenceMonitor : public QObject {
    Q_OBJECT
private:
    TestFolders *m_folders = nullptr;
    // Owns the bus, link and monitor that the three pointers below alias. Those aliases dangle
    // once cleanup deletes it, until the next init sets them again.
    SimRegistering *m_sim = nullptr;
    SimBus *m_bus = nullptr;
    Link *m_link = nullptr;
    IncidenceMonitor *m_monitor = nullptr;
    // Every row the monitor emits, in emission order, appended by the lambda connected in init.
    QList<IncidenceRow> m_rows;

    QString work() const { return m_folders->workDir(); }
    QString rec() const { return work() + QStringLiteral("Rec/"); }

    // Calls pcOn with -1, which registers every configured unit, so one PC-ON row appears per
    // unit. On failure the monitor's reason is printed so the failing QVERIFY has context.
    bool registerAll()
    {
        QString why;
        const bool ok = m_monitor->pcOn(-1, &why);
        if (!ok)
            qWarning() << why;
        return ok;
    }

private slots:
    void init()
    {
        m_folders = new TestFolders;
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        // Fills the work folder with the fixture installation before SimRegistering is built on
        // it.
        create(work());
        m_sim = new SimRegistering(work(), {0, 1});
        m_bus = &m_sim->bus;
        m_link = &m_sim->link;
        m_monitor = &m_sim->monitor;
        m_rows.clear();
        // Connected before any test calls pcOn, so the PC-ON rows are captured as well.
        connect(m_monitor, &IncidenceMonitor::rowAdded, this, [this](const IncidenceRow &r) { m_rows << r; });
    }
    void cleanup()
    {
        // Deleting the simulator also frees the bus, link and monitor the other members point
        // into.
        delete m_sim;
        delete m_folders;
        m_folders = nullptr;
    }

    // PC-ON to all, an incidence pushed and processed, PC-OFF: the list, the
    // registering file and the log table hold what was decoded by hand.
    void registeringEndToEnd()
    {
        QVERIFY(registerAll());
        QVERIFY(m_monitor->registering());
        QVERIFY(m_bus->unit(0)->pcRegistered() && m_bus->unit(1)->pcRegistered());
        // One PC-ON row per unit, in unit order; row 1 belongs to unit 01.
        QCOMPARE(m_rows.size(), 2);
        QCOMPARE(m_rows[0].event, QStringLiteral("OK PC-ON"));
        QCOMPARE(m_rows[1].info, QStringLiteral("01 South"));
        QCOMPARE(m_rows[1].icon, IncidenceRow::kIconOk);

        m_bus->unit(0)->addIncidence(kAliceAccess);
        // The incidence is handled asynchronously, so the test polls until the third row arrives.
        QTRY_COMPARE(m_rows.size(), 3);
        const IncidenceRow &r = m_rows[2];
        // The sort key counts incidences only: the two PC-ON rows before this one do not advance
        // it.
        QCOMPARE(r.sort, QStringLiteral("00001"));
        QCOMPARE(r.dateTime, QStringLiteral("08/06/26 14:05"));
        QCOMPARE(r.event, QStringLiteral("User access"));
        QCOMPARE(r.info, QStringLiteral("01/02 User 00/00042"));
        QCOMPARE(r.link, QStringLiteral("User"));
        QCOMPARE(r.code, QStringLiteral("00042"));
        QCOMPARE(r.desc, QStringLiteral("ALICE SMITH"));
        QCOMPARE(r.icon, 2);
        // The unit drops a pending incidence only after the PC acknowledges it.
        QTRY_VERIFY(m_bus->unit(0)->pendingIncidences().isEmpty()); // acknowledged

        QVERIFY(m_monitor->pcOff());
        QVERIFY(!m_monitor->registering());
        QVERIFY(!m_bus->unit(0)->pcRegistered());
        QVERIFY(!m_link->systemPort());
        const QStringList lines = fileLines(m_monitor->log().filePath());
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].startsWith(QStringLiteral("32,")));
        QCOMPARE(lines[2], QStringLiteral("3,08/06/26,14:05,01,02,,,00042,,,,ALICE SMITH"));
        QVERIFY(lines[3].startsWith(QStringLiteral("33,")));
        const QString table = m_monitor->log().tableName();
        // The table has a PC-ON row and a PC-OFF row per unit around the incidence. The line file
        // has only one start mark and one end mark.
        QCOMPARE(column(rec(), table, QStringLiteral("EVENTO")),
                 QStringList({"OK PC-ON", "OK PC-ON", "User access", "OK PC-OFF", "OK PC-OFF"}));
        QCOMPARE(column(rec(), table, QStringLiteral("INFO"))[2], QStringLiteral("01/02 User 00/00042"));
        QCOMPARE(column(rec(), table, QStringLiteral("DESC"))[2], QStringLiteral("ALICE SMITH"));
        // FECHA is stored year-month-day with seconds, unlike the two-digit form shown in the
        // list.
        QCOMPARE(column(rec(), table, QStringLiteral("FECHA"))[2], QStringLiteral("2026-06-08 14:05:00"));
    }

    // Frames that arrive faster than the timer runs are all kept, each
    // acknowledged and processed once.
    void floodLosesNone()
    {
        QVERIFY(registerAll());
        const int before = acksTo(m_bus->unit(1));
        // Thirty frames are sent back to back, each made distinct by byte 7, so several arrive
        // between two runs of the processing timer.
        for (int i = 0; i < 30; ++i) {
            QByteArray record = kDoorOpened;
            record[7] = char(i);
            m_bus->sendToPc(SimFrameCodec::encode(0x81, 1, QByteArray(1, 'H') + record, true));
        }
        // processed counts incidences only, not PC-ON rows.
        QTRY_COMPARE(m_monitor->processed(), qint64(30));
        // The last frame carries 29 in byte 7, which must show as "01/29". This shows the last
        // record arrived intact and last.
        QCOMPARE(m_rows.last().info, QStringLiteral("01/29"));
        QTRY_COMPARE(acksTo(m_bus->unit(1)) - before, 30);
        m_monitor->stop();
        // Two leading lines, 30 incidences, and the end mark that stop writes: 33 lines.
        QCOMPARE(fileLines(m_monitor->log().filePath()).size(), 2 + 30 + 1);
    }

    void repeatedIncidence_data()
    {
        QTest::addColumn<bool>("dontRepeat");
        QTest::addColumn<int>("shown");
        QTest::newRow("both shown") << false << 2;
        QTest::newRow("don't repeat last incidence") << true << 1;
    }

    // Two identical incidences: both acknowledged; the second shown unless
    // "Don't repeat last incidence" is ticked.
    void repeatedIncidence()
    {
        QFETCH(bool, dontRepeat);
        QFETCH(int, shown);
        m_monitor->setDontRepeat(dontRepeat);
        QVERIFY(registerAll());
        const int before = acksTo(m_bus->unit(0));
        for (int i = 0; i < 2; ++i)
            m_bus->sendToPc(SimFrameCodec::encode(0x81, 0, QByteArray(1, 'H') + kDoorOpened, true));
        QTRY_COMPARE(acksTo(m_bus->unit(0)) - before, 2);
        // A fixed wait, not QTRY, because when the expected count is 1, polling would pass before
        // a second row had the chance to appear.
        QTest::qWait(150);
        // Both frames were acknowledged above whatever the setting; only the number processed and
        // shown differs.
        QCOMPARE(int(m_monitor->processed()), shown);
        m_monitor->stop();
    }

    // A unit that does not answer gets a "NO" row; registering starts with
    // the others and stops only when every unit answered PC-OFF.
    void silentUnit()
    {
        // Unit 1 never answers, while unit 0 keeps working normally.
        m_bus->unit(1)->setFault(SimCentralUnit::Fault::Silent);
        QVERIFY(registerAll());
        // Row 0 is unit 0's successful PC-ON; row 1 is unit 1's failure.
        QCOMPARE(m_rows[1].event, QStringLiteral("NO PC-ON"));
        QCOMPARE(m_rows[1].icon, IncidenceRow::kIconFailed);
        // pcOff fails while a unit does not answer, and registering stays on.
        QVERIFY(!m_monitor->pcOff());
        QVERIFY(m_monitor->registering());
        QCOMPARE(m_rows.last().event, QStringLiteral("NO PC-OFF"));
        // stop ends registering regardless of the silent unit, and still writes the end mark.
        m_monitor->stop();
        QVERIFY(!m_monitor->registering());
        QVERIFY(fileLines(m_monitor->log().filePath()).last().startsWith(QStringLiteral("33,")));
    }

    void nobodyAnswers()
    {
        m_bus->unit(0)->setFault(SimCentralUnit::Fault::Silent);
        m_bus->unit(1)->setFault(SimCentralUnit::Fault::Silent);
        QString why;
        // With no unit answering, pcOn fails, fills the reason, and leaves nothing registering.
        QVERIFY(!m_monitor->pcOn(-1, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!m_monitor->registering());
        const QStringList lines = fileLines(m_monitor->log().filePath());
        // Even the failed attempt closes its log with an end mark and releases the system port.
        QVERIFY(lines.last().startsWith(QStringLiteral("33,")));
        QVERIFY(!m_link->systemPort());
    }

    // Records the decoder cannot read whole are still acknowledged, shown
    // and logged.
    void badRecordsAreShownAndLogged()
    {
        QVERIFY(registerAll());
        m_bus->sendToPc(SimFrameCodec::encode(0x81, 0, QByteArray(1, 'H') + QByteArray::fromHex("1E0806261405"), true));
        m_bus->sendToPc(SimFrameCodec::encode(0x81, 0, QByteArray(1, 'H') + QByteArray::fromHex("03AA"), true));
        QTRY_COMPARE(m_monitor->processed(), qint64(2));
        QCOMPARE(m_rows[2].event, QStringLiteral("???"));
        QCOMPARE(m_rows[3].dateTime, QStringLiteral("FF/FF/FF FF:FF"));
        m_monitor->stop();
        const QStringList lines = fileLines(m_monitor->log().filePath());
        // The unreadable record keeps its leading number, date and time in the line file, with
        // every other field empty.
        QCOMPARE(lines[2], QStringLiteral("30,08/06/26,14:05,,,,,,,,,"));
        QVERIFY(lines[3].startsWith(QStringLiteral("3,FF/FF/FF,FF:FF,")));
        QCOMPARE(column(rec(), m_monitor->log().tableName(), QStringLiteral("EVENTO")).count(QStringLiteral("???")), 1);
    }

    // An unreadable lookup table does not lose the incidence.
    void unreadableLookupTable()
    {
        // Fills the users table of the North block with 2048 bytes of junk so that the name lookup
        // cannot read it.
        QFile users(TableFiles::resolve(work(), table(kNorth, QStringLiteral("_Users"))));
        QVERIFY(users.open(QIODevice::WriteOnly | QIODevice::Truncate));
        users.write(QByteArray(2048, 'x'));
        users.close();
        QSignalSpy problems(m_monitor, &IncidenceMonitor::problem);
        QVERIFY(registerAll());
        m_bus->unit(0)->addIncidence(kAliceAccess);
        m_bus->unit(0)->addIncidence(kAliceAccess);
        QTRY_COMPARE(m_monitor->processed(), qint64(2));
        // Two incidences hit the broken table, but the problem signal is emitted only once.
        QCOMPARE(problems.count(), 1); // told once
        QCOMPARE(m_rows.last().desc, QString());
        m_monitor->stop();
        // The line still has all its fields; only the name field at the end is empty.
        QCOMPARE(fileLines(m_monitor->log().filePath())[2], QStringLiteral("3,08/06/26,14:05,01,02,,,00042,,,,"));
    }

    // "Central --> PC": the stored incidences into a .STI file, each
    // acknowledged (so the unit forgets it).
    void downloadStoredIncidences()
    {
        // Three distinct records are stored on unit 0 without registering, with byte 7 set to 1, 2
        // and 3.
        for (int i = 0; i < 3; ++i) {
            QByteArray record = kDoorOpened;
            record[7] = char(i + 1);
            m_bus->unit(0)->addIncidence(record);
        }
        QCOMPARE(m_bus->unit(0)->storedIncidences().size(), 3);
        QString why;
        // download returns the number of incidences written, acknowledging each one.
        QCOMPARE(m_monitor->download(0, &why), 3);
        QVERIFY(m_bus->unit(0)->storedIncidences().isEmpty());
        QVERIFY(!m_monitor->registering() && !m_monitor->downloading());
        QVERIFY(!m_link->downloading());
        QVERIFY(m_monitor->log().filePath().endsWith(QStringLiteral(".STI")));
        const QStringList lines = fileLines(m_monitor->log().filePath());
        // Two leading lines, three incidences and the end mark.
        QCOMPARE(lines.size(), 2 + 3 + 1);
        QCOMPARE(lines[4], QStringLiteral("7,08/06/26,14:05,01,03,,,,,,,"));
        QVERIFY(!m_link->systemPort());

        m_bus->unit(1)->setFault(SimCentralUnit::Fault::Silent);
        // A failing download returns -1 with a reason that names the unit.
        QCOMPARE(m_monitor->download(1, &why), -1);
        QVERIFY(why.contains(QStringLiteral("01")));
    }

    // A rule fires a warning and its e-mail leaves for a real server; the
    // registering goes on meanwhile.
    void warningWithMail()
    {
        // A local SMTP server; the monitor's mail settings point it at the loopback address and
        // this server's port.
        SmtpServer server;
        QVERIFY(server.isReady());
        MailSettings mail;
        mail.server = QStringLiteral("127.0.0.1");
        mail.port = server.port();
        m_monitor->setMailSettings(mail);
        // The rule has a message, "access" and "alice" among its fields, mail switched on, and a
        // recipient. Only the access incidence fires it, not the door record.
        addRule(work(), {QStringLiteral("Alice is in"), QStringLiteral("access"), {}, QStringLiteral("alice"), {}, true,
                         QStringLiteral("guard@tower.example"), 1});
        QSignalSpy warnings(m_monitor, &IncidenceMonitor::warningFired);
        QVERIFY(registerAll());
        m_bus->unit(0)->addIncidence(kAliceAccess);
        m_bus->unit(0)->addIncidence(kDoorOpened);
        QTRY_COMPARE(m_monitor->processed(), qint64(2));
        QCOMPARE(warnings.count(), 1);
        const Warning w = warnings.first().first().value<Warning>();
        QCOMPARE(w.message, QStringLiteral("Alice is in"));
        // The warning carries the number of the log row that fired it.
        QVERIFY(w.logRow > 0);
        // Mail leaves asynchronously. The test waits up to 20 s for the mailer to go idle, then
        // polls the server.
        QVERIFY(m_monitor->mailer().waitUntilIdle(20000));
        QTRY_COMPARE(server.messages().size(), 1);
        const QString m = server.messages().first();
        QVERIFY(m.contains(QStringLiteral("X-RcptTo: guard@tower.example")));
        QVERIFY(m.contains(QStringLiteral("Subject: AXO Incidences Registering WARNING Message")));
        QVERIFY(m.contains(QStringLiteral("Alice is in\n08/06/26 14:05 User access 01/02 User 00/00042 ALICE SMITH")));
        m_monitor->stop();
    }

    // Another operation on a CU borrows the port: no acknowledgement or
    // processing meanwhile; afterwards registering takes the port back.
    void bracketSuspendsRegistering()
    {
        QVERIFY(registerAll());
        m_monitor->closePort();
        // closePort nests: each call needs its own reopenPort before the port is taken back.
        m_monitor->closePort(); // an operation inside another
        QVERIFY(m_monitor->suspended());
        QVERIFY(!m_link->systemPort());
        m_monitor->enqueue(kDoorOpened, 0);
        // After one reopen the outer operation still holds the port, so it stays closed.
        m_monitor->reopenPort();
        QVERIFY(!m_link->systemPort());
        // A wait long enough for the timer to run, to show that the queued incidence is not
        // processed while suspended.
        QTest::qWait(250);
        QCOMPARE(m_monitor->processed(), qint64(0));
        // The second reopen balances the two closes; the port reopens and the queued incidence is
        // then processed.
        m_monitor->reopenPort();
        QVERIFY(m_link->systemPort() && m_link->systemPort()->isOpen());
        QTRY_COMPARE(m_monitor->processed(), qint64(1));
        m_monitor->stop();
    }

    // The 251st incidence since the last trim trims the working set; after
    // 5000 the log is closed and opened again, the sequence going on.
    void trimAndLogRestart()
    {
        QVERIFY(registerAll());
        // handleIncidence is called directly, bypassing the bus and the timer, so the counters can
        // be read right after each call.
        for (int i = 0; i < 251; ++i)
            m_monitor->handleIncidence(kDoorOpened, 0);
        // The 251st call trims once and resets sinceTrim to 0.
        QCOMPARE(m_monitor->trims(), 1);
        QCOMPARE(m_monitor->sinceTrim(), 0);
        for (int i = 251; i < IncidenceMonitor::kRestartEvery; ++i)
            m_monitor->handleIncidence(kDoorOpened, 0);
        // After kRestartEvery incidences the log has restarted, and the counter since the restart
        // is 0.
        QCOMPARE(m_monitor->sinceRestart(), 0);
        m_monitor->handleIncidence(kAliceAccess, 0);
        // The sequence runs on across the restart instead of starting over at 1.
        QCOMPARE(m_monitor->sequence(), IncidenceMonitor::kRestartEvery + 1);
        m_monitor->stop();
        const QStringList lines = fileLines(m_monitor->log().filePath());
        QStringList marks;
        for (const QString &l : lines)
            if (l.startsWith(QStringLiteral("32,")) || l.startsWith(QStringLiteral("33,")))
                marks << l.left(2);
        // Each restart closes the log with an end mark and opens it with a new start mark, giving
        // two pairs in one file.
        QCOMPARE(marks, QStringList({"32", "33", "32", "33"}));
        // One leading line, four marks, and kRestartEvery + 1 incidences.
        QCOMPARE(lines.size(), 1 + 4 + IncidenceMonitor::kRestartEvery + 1);
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestIncidenceMonitor)
#include "tst_incidence_monitor.moc"
