// An installation reached by modem: the send wizard dials through the call
// window, the modem's dialogue reaches the modem log, the call stays up for
// later sends until Stop; a busy or silent modem sends nothing. The link
// trace window shows the frames. veltrona-cli sends through a modem on a pty.
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/InstallationConnection.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "link/ModemCall.h"
#include "link/ui/F_Call_Mod.h"
#include "link/ui/F_Rec.h"
#include "link/ui/F_Trace.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimModem.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/RecordEncoders.h"
#include "transfer/SendKinds.h"
#include "transfer/ui/F_Asist01.h"
#include "transfer/ui/SendWizard.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace TransferFixture;

namespace {
// The phone number stored in the installation's connection. It is expected back on the call
// window's phone label and as the number the simulated modem dialled.
const QString kPhone = QStringLiteral("5551234");
} // namespace

// Folders and the filled block are made once per test case. The bus, link, commands, modem call
// and call window are rebuilt for every test function in init and torn down in cleanup, so no
// modem or call state carries from one test into the next.
class TestSendModem : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
    ProgramState m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SimBus> m_bus;
    // Owned by m_bus, so the pointer is valid only until cleanup resets the bus.
    SimCentralUnit *m_unit = nullptr;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<CuCommands> m_commands;
    std::unique_ptr<ModemCall> m_call;
    std::unique_ptr<TF_Call_Mod> m_callWindow;
    // Counts every CuFailure that reaches the program-wide failure handler during one test
    // function; init sets it back to zero.
    int m_failures = 0;

    // Opens the wizard modeless for the given kind on the fixture's installation and block, then
    // clicks Confirm, so the whole send runs inside the click. It returns null when open refuses,
    // and callers read the outcome from lastResult.
    TF_Asist01 *sendKind(const QString &key)
    {
        if (!SendWizard::open(m_state, kInstallation, kBlock, key, SendWizard::Show::Modeless))
            return nullptr;
        // open reports only whether it opened; the window itself is fetched through instance for
        // this program state.
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        wizard->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click();
        return wizard;
    }
    // Counts the modem commands containing ATD, the dial command, to show whether a send dialled.
    // For example, two sends over one call leave 1.
    int dials() const { return int(m_bus->modem()->commands().filter(QStringLiteral("ATD")).size()); }

private slots:
    // The block gets 20 users. The installation's connection is written with kPhone, and
    // modemInstallation is set on the state, so a Confirm with no call up goes through the dialer
    // set in init.
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_work = m_folders->workDir();
        createBlock(m_work);
        fillBlock(m_work, 20);
        InstallationConnection::writeConnection(m_work, kInstallation, true, kPhone);
        m_state.workFolder = m_work;
        m_state.modemInstallation = true;
    }

    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        // A fresh bus per test gives a modem with an empty command log, no connection and its
        // default dial script, so callThatFails' script cannot leak into later tests.
        m_bus = std::make_unique<SimBus>();
        m_unit = m_bus->addUnit(kCu);
        m_bus->setModemAttached(true);
        m_link = std::make_unique<Link>();
        SimBus *bus = m_bus.get();
        // The factory ignores the port path and always builds a SimulatedPort on this test's bus.
        // The raw bus pointer stays valid because cleanup resets the link before the bus.
        m_link->setPortFactory([bus](const QString &) { return std::make_unique<SimulatedPort>(bus); });
        LinkSettings &s = m_link->settings();
        s.Sys_Port = QStringLiteral("sim");
        // The timing fields are cut to milliseconds so the test runs quickly. modemSilenceMs
        // bounds the wait on a silent modem, which sets how long the silent row of callThatFails
        // takes.
        s.Vel_Trama = 80;
        s.Off_By_MODEM = 20;
        s.connectPauseMs = 1;
        s.isolationSleepMs = 1;
        s.modemSilenceMs = 400; // the 60 s of a real dial, shortened
        // Puts the link in modem mode. linkTraceWindow switches it back off to use a direct line.
        m_link->setModemConnection(true);
        m_commands = std::make_unique<CuCommands>(*m_link);
        m_commands->setAskCode(false);
        // The saved programming code is the simulator's factory code, and with setAskCode(false)
        // the login uses it without the password dialog.
        m_commands->setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        m_call = std::make_unique<ModemCall>(*m_link, *m_commands);
        // Shrinks the call's pauses and settle time so dialling and hang-up finish in
        // milliseconds.
        m_call->setPauseScale(0.02);
        m_call->setSettleMs(10);
        m_callWindow = std::make_unique<TF_Call_Mod>(*m_call);
        TF_Call_Mod *window = m_callWindow.get();
        const QString work = m_work;
        // When a send needs a call, the commands invoke this dialer. It reads the installation's
        // phone from the work folder and dials through the call window, which is why that window
        // fills L_INST and L_PHONE. The work path is captured by value.
        m_commands->setDialer([window, work](const QString &installation) {
            return window->callNow(installation, InstallationConnection::readConnection(work, installation).phone);
        });
        // Makes this link and these commands the program-wide ones that SendWizard and the windows
        // use. cleanup uninstalls them before destroying them.
        ProgramLink::install(m_link.get(), m_commands.get());
        m_failures = 0;
        // callThatFails expects this counter to stay at zero, because a failed dial is not
        // reported as a CU failure.
        ProgramLink::setFailureHandler([this](const CuFailure &) { ++m_failures; });
    }

    // The wizard is deleted first, then the handler and program link are cleared. After that the
    // objects are reset in reverse order of construction, each before the objects it was built on:
    // call window, call, commands, link, bus.
    void cleanup()
    {
        delete TF_Asist01::instance(m_state);
        ProgramLink::setFailureHandler({});
        ProgramLink::install(nullptr, nullptr);
        m_callWindow.reset();
        m_call.reset();
        m_commands.reset();
        m_link.reset();
        m_bus.reset();
        m_dialogs.reset();
    }

    // Confirm on a modem installation with no call up opens the call window
    // and dials; the send then goes over the call, which stays up for the
    // next send until "Stop". The modem log holds the dialogue.
    void sendThroughTheCallWindow()
    {
        // The modem log window is created before the send so that it captures the dialogue from
        // the first command sent to the modem.
        TF_Rec log(m_state, *m_link);
        TF_Asist01 *wizard = sendKind(QStringLiteral("PRO"));
        QVERIFY(wizard);
        QVERIFY2(wizard->lastResult().ok(), qPrintable(wizard->lastResult().connectionMessage));
        QVERIFY(!wizard->isVisible());
        // recordsNotInUnit returns an empty string when every PRO record of the work folder is
        // found in the unit.
        QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("PRO"), *m_unit), QString());
        QVERIFY(m_callWindow->isVisible());
        QCOMPARE(m_callWindow->findChild<QLabel *>(QStringLiteral("L_INST"))->text(), kInstallation);
        QCOMPARE(m_callWindow->findChild<QLabel *>(QStringLiteral("L_PHONE"))->text(), kPhone);
        const QString memo = m_callWindow->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("CONNECT")), qPrintable(memo));
        QCOMPARE(m_callWindow->findChild<QLabel *>(QStringLiteral("L_STATUS"))->text(), QStringLiteral("Call in progress"));
        QCOMPARE(m_bus->modem()->dialled(), kPhone);
        QVERIFY(m_call->running());
        QVERIFY(m_link->systemPort() && m_link->systemPort()->isOpen());
        // The log holds each byte sent, spaced out, and at least one line of what the modem
        // answered.
        QVERIFY(log.lines().contains(QStringLiteral("Send   A T Z $0D ")));
        QVERIFY(log.lines().filter(QStringLiteral("Receiv")).size() > 0);

        // The call stays up: the next send does not dial again.
        QVERIFY(sendKind(QStringLiteral("ARE"))->lastResult().ok());
        // Still one dial after the second send, so the ARE send went over the call left up by the
        // PRO send.
        QCOMPARE(dials(), 1);

        // The log is saved into the work folder.
        QVERIFY(log.B_SAVEClick());
        // The fixed file name is appended straight to m_work, with no separator added.
        QFile saved(m_work + QStringLiteral("rec_modem_Veltrona.txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Each saved line ends in a newline. Splitting therefore leaves one empty element at the
        // end; takeLast checks and removes it before the lines are compared.
        QStringList savedLines = QString::fromLatin1(saved.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(savedLines.takeLast(), QString());
        QCOMPARE(savedLines, log.lines());

        // Stop hangs up: the call stops, the modem disconnects, the link drops its port, and Call
        // is enabled for a new call.
        m_callWindow->findChild<QPushButton *>(QStringLiteral("B_STOP"))->click();
        QVERIFY(!m_call->running());
        QVERIFY(!m_bus->modem()->connected());
        QVERIFY(!m_link->systemPort());
        QVERIFY(m_callWindow->findChild<QPushButton *>(QStringLiteral("B_CALL"))->isEnabled());
    }

    // A modem that answers BUSY, or nothing within the dial's time: nothing
    // is sent, the call window says why, and the link is back on the
    // direct-line state with the port closed.
    void callThatFails_data()
    {
        // silent selects an empty dial script. text is what the call window's memo must contain
        // for that row.
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("text");
        QTest::newRow("BUSY") << false << "BUSY";
        QTest::newRow("no answer within the dial's time") << true << "COMMUNICATION ERROR";
    }
    void callThatFails()
    {
        QFETCH(bool, silent);
        QFETCH(QString, text);
        // With an empty script the modem never answers, so the call gives up after modemSilenceMs
        // (400 ms here). The other row scripts a single result step, whose memo text the BUSY row
        // checks.
        m_bus->modem()->setDialScript(silent ? QList<SimModem::Step>{} : QList<SimModem::Step>{SimModem::result(7, 20)});
        TF_Asist01 *wizard = sendKind(QStringLiteral("PRO"));
        QVERIFY(wizard);
        const SendResult &r = wizard->lastResult();
        // The send never connects. The wizard shows its no-call message and stays open, so the
        // installer can try again.
        QVERIFY(!r.connected);
        QCOMPARE(r.connectionMessage, Lang::text(QStringLiteral("F_Asist01_NoCall")));
        QVERIFY(wizard->isVisible());
        QCOMPARE(m_failures, 0);
        const QString memo = m_callWindow->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
        QVERIFY2(memo.contains(text), qPrintable(memo));
        QVERIFY(memo.contains(QStringLiteral("The call could not be made.")));
        QVERIFY(!m_call->running());
        QCOMPARE(int(m_link->modemResult()), 255);
        // The link's state is checked field by field after the failed call: the modem result, raw
        // mode, port and operation flag.
        QVERIFY(!m_link->rawMode());
        QVERIFY(!m_link->systemPort());
        QVERIFY(!m_link->operationUnderWay());
        // No write with command '8' may appear in the unit's log, since no part of the send got
        // past the failed call.
        for (const SimCentralUnit::MemoryWrite &w : m_unit->writeLog())
            QVERIFY(w.command != '8');
    }

    // The link trace window shows every frame as it happens while the trace
    // is on, and saves them.
    void linkTraceWindow()
    {
        // Turns the fixture back into a direct line: modem mode off, modem detached, and the CU
        // marked detected.
        m_link->setModemConnection(false);
        m_bus->setModemAttached(false);
        m_commands->setDetected(kCu, true);
        // The trace window records nothing until Start, so it begins with no rows.
        TF_Trace trace(m_state, *m_link);
        QCOMPARE(trace.rowCount(), 0);
        trace.findChild<QPushButton *>(QStringLiteral("B_START"))->click();
        QVERIFY(sendKind(QStringLiteral("ARE"))->lastResult().ok());
        const int rows = trace.rowCount();
        // The lower bound counts one row per frame: at least 32 area writes, each with its answer.
        QVERIFY(rows > 2 * 32); // the areas' writes and their answers at least
        auto *list = trace.findChild<QTreeWidget *>(QStringLiteral("Lista"));
        // Row 0 is the first frame the program sent, with its fields split over columns 2 to 4,
        // and row 1 is the unit's answer to it.
        QTreeWidgetItem *first = list->topLevelItem(0);
        QCOMPARE(first->text(1), QStringLiteral("Sent"));
        QCOMPARE(first->text(2), QStringLiteral("05"));
        QCOMPARE(first->text(3), QStringLiteral("81"));
        QCOMPARE(first->text(4), QStringLiteral("3B")); // the login
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Received"));

        trace.findChild<QPushButton *>(QStringLiteral("B_STOP"))->click();
        QVERIFY(sendKind(QStringLiteral("ARE"))->lastResult().ok());
        // After Stop, a second send adds no rows.
        QCOMPARE(trace.rowCount(), rows);

        const QString path = m_work + QStringLiteral("trace.txt");
        // The scripted dialogs answer the save window's file choice with this path.
        m_dialogs->queueChoice(path);
        QVERIFY(trace.B_SAVEClick());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // One line per traced row, so the newline count equals the row count.
        QCOMPARE(saved.readAll().count('\n'), qsizetype(rows));
        trace.findChild<QPushButton *>(QStringLiteral("B_CLEAR"))->click();
        QCOMPARE(trace.rowCount(), 0);
        // Clear empties both the window and the link's own trace store.
        QVERIFY(m_link->trace().entries().isEmpty());
    }

    // veltrona-cli send on a modem installation: dials through --port,
    // prints the modem's result, sends, and hangs up at the end.
    void cliSendsThroughAModemOnAPty_data()
    {
        // result is passed to the simulator as --modem-result. exitCode and printed are the CLI's
        // expected exit code and exact standard output.
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("printed");
        QTest::newRow("connect") << "1" << 0 << "modem CONNECT\nPRO sent\nmodem hung up\n";
        QTest::newRow("busy") << "7" << 1 << "modem BUSY\n";
    }
    void cliSendsThroughAModemOnAPty()
    {
        QFETCH(QString, result);
        QFETCH(int, exitCode);
        QFETCH(QString, printed);
        QTemporaryDir dir;
        const QString line = dir.filePath(QStringLiteral("line"));
        // The simulator process creates a pty at line inside the temporary folder, with one unit
        // at kCu and a modem on the line.
        QProcess sim;
        sim.start(TestPaths::cuSimExecutable(), {QStringLiteral("--pty"), line, QStringLiteral("--units"),
                                                 QString::number(kCu), QStringLiteral("--modem"),
                                                 QStringLiteral("--modem-result"), result});
        QVERIFY(sim.waitForStarted());
        // Kills the simulator on every exit from the test, including a failed QVERIFY's early
        // return.
        auto stop = qScopeGuard([&] {
            sim.kill();
            sim.waitForFinished(2000);
        });
        // The CLI starts only after the simulator has printed its first line, which is read and
        // dropped.
        QVERIFY(sim.waitForReadyRead(5000));
        sim.readLine();

        QProcess cli;
        // The CLI gets the test's config and system folders, the installation's .axo file, the
        // block, kind PRO, and the pty as its port.
        cli.start(TestPaths::cliExecutable(),
                  {QStringLiteral("--config-dir"), m_folders->configDir(), QStringLiteral("--system-dir"),
                   m_folders->systemDir(), QStringLiteral("send"), m_work + kInstallation + QStringLiteral(".axo"), kBlock,
                   QStringLiteral("--kind"), QStringLiteral("PRO"), QStringLiteral("--port"), line});
        QVERIFY(cli.waitForFinished(60000));
        const QString out = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        // On a wrong exit code, the CLI's standard output and standard error are shown.
        QVERIFY2(cli.exitCode() == exitCode, qPrintable(out + err));
        QCOMPARE(out, printed);
    }
};

// QTEST_MAIN supplies main and the application object that the widgets in these tests need.
QTEST_MAIN(TestSendModem)
#include "tst_send_modem.moc"
