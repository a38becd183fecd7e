// The send wizard driven as an installer drives it, against the in-process
// simulated bus: the installation window's ways in, the sort dialog and the
// reset question, the warning window, Stop, the code dialog and the failure
// window, and the faults that end a send.
#include "app/F_Password1.h"
#include "diagnostics/ui/LinkWindows.h"
#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "support/ModalScript.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"
#include "transfer/CuBracket.h"
#include "transfer/RecordEncoders.h"
#include "transfer/SendKinds.h"
#include "transfer/UpdatePrompt.h"
#include "transfer/UserRecord.h"
#include "transfer/ui/F_Asist01.h"
#include "transfer/ui/F_Assit01_WARNING.h"
#include "transfer/ui/SendWizard.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace TransferFixture;

namespace {

// The number of users fillBlock writes. Progress-bar steps, the unit's user count and the position
// count are all checked against it.
constexpr int kUsers = 300;

// The incidence monitor a send borrows the port from.
class FakeMonitor : public IncidenceMonitorHooks {
public:
    // Always reports that it is registering, so a send has to borrow the port. The counters record
    // the lend (closePort) and the return (reopenPort); the tests expect one of each per send.
    bool registering() const override { return true; }
    void closePort() override { ++closes; }
    void reopenPort() override { ++reopens; }
    int closes = 0;
    int reopens = 0;
};

// A port on the simulated bus that can be pulled out like a USB adapter.
class UnpluggablePort : public SerialPort {
public:
    // Wraps a SimulatedPort and re-emits its readyRead and transmitEmpty signals as its own, so
    // the link sees the inner port's events. The bool is owned by the test and shared with every
    // port the factory makes.
    UnpluggablePort(SimBus *bus, bool *unplugged) : m_inner(bus), m_unplugged(unplugged)
    {
        connect(&m_inner, &SerialPort::readyRead, this, &SerialPort::readyRead);
        connect(&m_inner, &SerialPort::transmitEmpty, this, &SerialPort::transmitEmpty);
    }
    // Once unplugged, open, isOpen and write all fail, but reads still reach the inner port.
    bool open(const QString &path) override { return !*m_unplugged && m_inner.open(path); }
    void close() override { m_inner.close(); }
    bool isOpen() const override { return !*m_unplugged && m_inner.isOpen(); }
    QString path() const override { return m_inner.path(); }
    bool setBaudRate(int baud) override { return m_inner.setBaudRate(baud); }
    bool setDataBits(int bits) override { return m_inner.setDataBits(bits); }
    bool setStopBits(int bits) override { return m_inner.setStopBits(bits); }
    bool setParity(Parity parity) override { return m_inner.setParity(parity); }
    Parity parity() const override { return m_inner.parity(); }
    bool setRts(bool on) override { return m_inner.setRts(on); }
    bool setDtr(bool on) override { return m_inner.setDtr(on); }
    bool rts() const override { return m_inner.rts(); }
    bool dtr() const override { return m_inner.dtr(); }
    // While unplugged, every write returns false, which the link sees as a write error in the
    // middle of a send.
    bool write(const QByteArray &bytes) override { return !*m_unplugged && m_inner.write(bytes); }
    qint64 bytesAvailable() const override { return m_inner.bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_inner.read(maxBytes); }
    QString errorString() const override
    {
        // Reports the removal instead of the inner port's error once the flag is set.
        return *m_unplugged ? QStringLiteral("The device was removed") : m_inner.errorString();
    }

private:
    SimulatedPort m_inner;
    bool *m_unplugged;
};

// Every field of the users but their memory positions, and those apart.
struct UsersSnapshot {
    // rest holds one entry per user, made of all fields except MEM_POS_RELATIVA joined with '|'.
    // positions holds that field's values in the same order, null where a user has none.
    QStringList rest;
    QList<QVariant> positions;
};
// Walks the _Users table from first to last. The position field is skipped by a case-insensitive
// name compare, so the rest of the snapshot shows any change to the user data itself.
UsersSnapshot usersSnapshot(const QString &work)
{
    UsersSnapshot s;
    Table t(work, file(QStringLiteral("_Users")));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        QStringList fields;
        for (const QString &f : t.fieldNames())
            if (f.compare(QLatin1String("MEM_POS_RELATIVA"), Qt::CaseInsensitive) != 0)
                fields << t.value(f).toString();
        s.rest << fields.join(QLatin1Char('|'));
        s.positions << t.value(QStringLiteral("MEM_POS_RELATIVA"));
    }
    return s;
}
// Counts non-null positions. For example, positions {null, 3, null} give 1.
int withPosition(const UsersSnapshot &s)
{
    int n = 0;
    for (const QVariant &v : s.positions)
        n += v.isNull() ? 0 : 1;
    return n;
}

// Joins the kind keys in send order, marking each kind not sent with '!'. For example, PRO sent
// and TIM failed give "PRO TIM!".
QString keysOf(const SendResult &r)
{
    QStringList keys;
    for (const KindResult &k : r.kinds)
        keys << k.key + (k.sent ? QString() : QStringLiteral("!"));
    return keys.join(QLatin1Char(' '));
}

} // namespace

// Builds one 300-user block once, and a fresh bus, link, commands and fake monitor per test. Every
// test works on the same installation and block.
class TestSendWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<TestFolders> m_folders;
    QString m_work;
    ProgramState m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SimBus> m_bus;
    SimCentralUnit *m_unit = nullptr;
    std::unique_ptr<Link> m_link;
    std::unique_ptr<CuCommands> m_commands;
    // Reassigned in each init so both counters start at zero; init installs it as the monitor
    // sends borrow the port from.
    FakeMonitor m_monitor;
    // Shared by pointer with every UnpluggablePort the factory builds; init sets it back to false.
    bool m_unplugged = false;
    // Every failure the program-wide handler reports during one test, in order.
    QList<CuFailure> m_failures;

    // Opens the wizard without confirming it, and returns the instance for this state, or null
    // when open refuses.
    TF_Asist01 *openWizard(const QString &key, SendWizard::Show show = SendWizard::Show::Modeless)
    {
        if (!SendWizard::open(m_state, kInstallation, kBlock, key, show))
            return nullptr;
        return TF_Asist01::instance(m_state);
    }
    static void confirm(QWidget *wizard) { wizard->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->click(); }
    static QString text(QWidget *w, const char *label) { return w->findChild<QLabel *>(QLatin1String(label))->text(); }

    // Depth-first search for the first node whose text is the translated word for key. A node
    // without a parent never matches, so the installation root is skipped even if its caption
    // happens to equal that word.
    static QTreeWidgetItem *nodeByKey(QTreeWidgetItem *item, const QString &key)
    {
        if (item->text(0) == Lang::word(key) && item->parent())
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = nodeByKey(item->child(i), key))
                return found;
        return nullptr;
    }

private slots:
    // Hooks the wizard into the installation window once, so that window's commands open it.
    void initTestCase()
    {
        m_folders = std::make_unique<TestFolders>();
        QVERIFY2(m_folders->isValid(), qPrintable(m_folders->error()));
        m_work = m_folders->workDir();
        createBlock(m_work);
        fillBlock(m_work, kUsers);
        m_state.workFolder = m_work;
        SendWizard::attachToInstallationWindow();
    }

    void init()
    {
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_bus = std::make_unique<SimBus>();
        m_unit = m_bus->addUnit(kCu);
        m_link = std::make_unique<Link>();
        m_unplugged = false;
        SimBus *bus = m_bus.get();
        bool *unplugged = &m_unplugged;
        // Every port the link opens is unpluggable, and all of them read the same test flag.
        m_link->setPortFactory([bus, unplugged](const QString &) { return std::make_unique<UnpluggablePort>(bus, unplugged); });
        LinkSettings &s = m_link->settings();
        s.Sys_Port = QStringLiteral("sim");
        // The timings are shortened. The 150 ms page timeouts bound how long a silent unit is
        // waited on in faultsEndTheSend.
        s.Vel_Trama = 60;
        s.connectPauseMs = 1;
        s.isolationSleepMs = 1;
        s.longTimeoutOpenPageMs = 150;
        s.longTimeoutClosePageMs = 150;
        m_commands = std::make_unique<CuCommands>(*m_link);
        // The CU counts as already detected, and logins use the saved factory code without asking.
        // codeAskedOnceAndWrongCodeFailureWindow turns asking back on.
        m_commands->setDetected(kCu, true);
        m_commands->setAskCode(false);
        m_commands->setSavedProgrammingCode(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode));
        ProgramLink::install(m_link.get(), m_commands.get());
        m_failures.clear();
        ProgramLink::setFailureHandler([this](const CuFailure &f) { m_failures << f; });
        m_monitor = FakeMonitor{};
        SendSession::setProgramMonitor(&m_monitor);
        // The option is on by default; updatePrompt sets it per row.
        m_state.askUpdateAfterEdit = true;
    }

    void cleanup()
    {
        // The warning window is hidden and the wizard deleted, so no window from this test stays
        // shown into the next.
        if (TF_Asist01 *w = TF_Asist01::instance(m_state)) {
            w->warningWindow()->hide();
            delete w;
        }
        ProgramLink::setFailureHandler({});
        ProgramLink::setCuTestOpener({});
        ProgramLink::install(nullptr, nullptr);
        SendSession::setProgramMonitor(nullptr);
        m_commands.reset();
        m_link.reset();
        m_bus.reset();
        m_dialogs.reset();
    }

    // "Up. AXO" on a list of the installation window sends that list's
    // kind (periods as the holidays; guard units are not sent at all), and
    // the wizard closes after a send without failures.
    void upAxoFromTheInstallationWindow_data()
    {
        // node is the installation-tree key selected before Up. AXO; sent is the keysOf string the
        // send must produce.
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("sent");
        QTest::newRow("profiles") << "PRO" << "PRO";
        QTest::newRow("periods as holidays") << "PER" << "HOL";
        QTest::newRow("accesses: zones, then access points") << "ACC" << "ZON ACC";
        QTest::newRow("guard units: nothing") << "GUA" << "";
    }
    void upAxoFromTheInstallationWindow()
    {
        QFETCH(QString, node);
        QFETCH(QString, sent);
        TF_Principal window(m_state);
        // The installation window opens the fixture's .axo file from the work folder.
        QVERIFY(window.openInstallation(m_work + kInstallation + QStringLiteral(".axo")));
        QTreeWidgetItem *item = nodeByKey(window.tree()->topLevelItem(0), node);
        QVERIFY(item);
        window.tree()->setCurrentItem(item);
        // Answered only where the send asks to reset; the queued answer is unused otherwise.
        m_dialogs->queueConfirm(false); // "Reset now?" after the holidays
        window.command(QStringLiteral("B_UPAXO"))->trigger();
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        // For guard units the wizard exists but is never shown, and nothing is sent.
        if (sent.isEmpty()) {
            QVERIFY(!wizard->isVisible());
            return;
        }
        QVERIFY(wizard->isVisible());
        // The holiday row shows the holidays caption even though the periods node was selected.
        const QString kind = sent == QLatin1String("HOL") ? QStringLiteral("HOL") : node;
        QCOMPARE(text(wizard, "L_TABLA"), Lang::word(kind));
        QCOMPARE(text(wizard, "L_CABECERA"), QStringLiteral("Tower \\ North"));
        QCOMPARE(text(wizard, "L_ENLACE"), QStringLiteral("Tower_North"));
        QCOMPARE(text(wizard, "L_CENTRAL"), QStringLiteral("5"));
        confirm(wizard);
        QCOMPARE(keysOf(wizard->lastResult()), sent);
        QVERIFY(!wizard->isVisible());
        if (node == QLatin1String("PRO"))
            QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("PRO"), *m_unit), QString());
        if (node == QLatin1String("ACC"))
            QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("ACC"), *m_unit), QString());
        // The monitor's port was lent and given back; the link is free.
        QCOMPARE(m_monitor.closes, 1);
        QCOMPARE(m_monitor.reopens, 1);
        // The send has released the link for the next operation.
        QVERIFY(!m_link->operationUnderWay());
    }

    // The windows that mean "send this now" confirm the wizard themselves:
    // the send runs at once and the wizard closes after it.
    void startSendsWithoutConfirm()
    {
        // start opens the wizard and confirms it in one call.
        QVERIFY(SendWizard::start(m_state, kInstallation, kBlock, QStringLiteral("PRO")));
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        QCOMPARE(keysOf(wizard->lastResult()), QStringLiteral("PRO"));
        QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("PRO"), *m_unit), QString());
        QVERIFY(!wizard->isVisible());
        QVERIFY(!m_link->operationUnderWay());
        // Not to a block the installation does not hold.
        QVERIFY(!SendWizard::start(m_state, kInstallation, QStringLiteral("Nowhere"), QStringLiteral("PRO")));
    }

    // A level 2 operator sees the block list: "Up. AXO" sends the users of
    // the block chosen there.
    void upAxoOfALevelTwoOperatorSendsTheBlocksUsers()
    {
        // The guard puts the level back to 0 however the test ends, so later tests see the default
        // operator.
        m_state.operatorLevel = 2;
        auto restore = qScopeGuard([&] { m_state.operatorLevel = 0; });
        TF_Principal window(m_state);
        QVERIFY(window.openInstallation(m_work + kInstallation + QStringLiteral(".axo")));
        // Selects the first block in the level-two block list before Up. AXO.
        window.findChild<QListWidget *>(QStringLiteral("Arbol2"))->setCurrentRow(0);
        window.command(QStringLiteral("B_UPAXO"))->trigger();
        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        QVERIFY(wizard->isVisible());
        QCOMPARE(text(wizard, "L_TABLA"), Lang::word(QStringLiteral("USR")));
        QCOMPARE(text(wizard, "L_BLOCK"), kBlock);
        QCOMPARE(text(wizard, "L_CENTRAL"), QStringLiteral("5"));
    }

    // "Update ALL" of a block: the sort dialog, the users in the order
    // chosen with both bars moving record by record, every configuration
    // kind after them, and "Reset now?".
    void updateAllWithSortDialogAndReset()
    {
        TF_Principal window(m_state);
        QVERIFY(window.openInstallation(m_work + kInstallation + QStringLiteral(".axo")));
        // The installation root's first child is the block whose Update ALL is triggered.
        window.tree()->setCurrentItem(window.tree()->topLevelItem(0)->child(0));
        // Yes to "Reset now?", so the unit is restarted after the send.
        m_dialogs->queueConfirm(true);
        int bar1Steps = 0;
        int bar2Steps = 0;
        ModalScript script;
        // ModalScript answers modal dialogs in the order expected: the wizard first, then the sort
        // dialog the send opens. The wizard's label shows the users-plus-configuration caption.
        script.expect(QStringLiteral("F_Asist01"), [&](QDialog *d) {
            QCOMPARE(text(d, "L_TABLA"), Lang::word(QStringLiteral("CONF_USR")));
            connect(d->findChild<QProgressBar *>(QStringLiteral("Barra1")), &QProgressBar::valueChanged, this, [&] { ++bar1Steps; });
            connect(d->findChild<QProgressBar *>(QStringLiteral("Barra2")), &QProgressBar::valueChanged, this, [&] { ++bar2Steps; });
            // Confirmed from a turn of its own, so that the script can answer
            // the sort dialog the send opens.
            QTimer::singleShot(0, d, [d] { confirm(d); });
        });
        // The sort dialog opens with no order chosen; the test picks sorting by name.
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) {
            QVERIFY(d->findChild<QRadioButton *>(QStringLiteral("RB_NONE"))->isChecked());
            d->findChild<QRadioButton *>(QStringLiteral("RB_NAME"))->setChecked(true);
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        window.command(QStringLiteral("M_UPD_ALL"))->trigger();
        QCOMPARE(script.remaining(), 0);
        QVERIFY(script.unexpected().isEmpty());

        TF_Asist01 *wizard = TF_Asist01::instance(m_state);
        QVERIFY(!wizard->isVisible());
        const SendResult &r = wizard->lastResult();
        // The users go first, then every configuration kind in this fixed order.
        QCOMPARE(keysOf(r), QStringLiteral("USR PRO ARE TIM LIC ACC ZON STAN_PHO STAN_MES SEN REL SCH HOL"));
        QVERIFY(r.resetSent);
        QCOMPARE(m_unit->restarts(), 1);
        QCOMPARE(m_dialogs->kinds(), QStringList{"confirm"});
        QCOMPARE(m_dialogs->calls().first().text, QStringLiteral("Reset now?"));
        // At least one step per user on each bar, so both moved record by record.
        QVERIFY(bar1Steps >= kUsers);
        QVERIFY(bar2Steps >= kUsers);
        // The users by name: slot 1 holds the first name.
        const QList<ImageRow> byName = rows(m_work, QStringLiteral("_AXOUSR"), QStringLiteral("I_NAME"));
        QCOMPARE(m_unit->userCount(), kUsers);
        // Slot 1 holds the first user by name and slot kUsers the last, so the chosen order
        // reached the unit's memory.
        QCOMPARE(m_unit->slot(1), UserRecord::encode(byName.first()));
        QCOMPARE(m_unit->slot(kUsers), UserRecord::encode(byName.last()));
        QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("SCH"), *m_unit), QString());
        // Every user has a memory position after the full send.
        QCOMPARE(withPosition(usersSnapshot(m_work)), kUsers);
    }

    // A kind that fails is listed in the warning window under its caption;
    // the kinds after it are still sent and the wizard stays open.
    void failedKindInTheWarningWindow()
    {
        // Edits the start time of timetable 3 in the work folder's table. An invalid value there
        // makes the TIM kind fail.
        auto setStart = [&](const QString &value) {
            Table t(m_work, file(QStringLiteral("_Timetables")));
            t.open();
            QVERIFY(t.locate({QStringLiteral("NUMERO")}, {3}));
            t.edit();
            t.setValue(QStringLiteral("HORA_INI1"), value);
            t.post();
        };
        setStart(QStringLiteral("2G30"));
        // Restores a valid start time however the test ends, so later sends of TIM succeed.
        auto restore = qScopeGuard([&] { setStart(QStringLiteral("0800")); });
        // No to the reset question at the end of the configuration send.
        m_dialogs->queueConfirm(false);
        TF_Asist01 *wizard = openWizard(QStringLiteral("CONFIGUR"));
        QVERIFY(wizard);
        confirm(wizard);
        // TIM is marked failed, and every kind after it is still sent.
        QCOMPARE(keysOf(wizard->lastResult()), QStringLiteral("PRO ARE TIM! LIC ACC ZON STAN_PHO STAN_MES SEN REL SCH HOL"));
        QVERIFY(wizard->isVisible());
        QCOMPARE(text(wizard, "L_TABLA"), Lang::word(QStringLiteral("CONFIGUR")));
        TF_Assit01_WARNING *warning = wizard->warningWindow();
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->tables(), QStringList{Lang::word(QStringLiteral("TIM"))});
        QCOMPARE(warning->findChild<QLabel *>(QStringLiteral("L_BLOCK"))->text(), kBlock);
        // ZON comes after TIM yet is fully written to the unit.
        QCOMPARE(recordsNotInUnit(m_work, QStringLiteral("ZON"), *m_unit), QString());
        // Confirm stays enabled, so the send can be retried.
        QVERIFY(wizard->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->isEnabled());
    }

    // Stop during a user list: the list ends after the record under way, the
    // page is closed, the unit logged out, the monitor's port given back, the
    // user list listed as failed, and only the users written keep a position.
    void stopDuringAUserSend()
    {
        TF_Asist01 *wizard = openWizard(QStringLiteral("USR"));
        QVERIFY(wizard);
        auto *bar2 = wizard->findChild<QProgressBar *>(QStringLiteral("Barra2"));
        // Clicks Stop from inside the progress signal once bar 2 reaches 40, that is, while the
        // user send is still under way.
        connect(bar2, &QProgressBar::valueChanged, wizard, [wizard](int value) {
            if (value == 40)
                wizard->findChild<QPushButton *>(QStringLiteral("B_STOP"))->click();
        });
        ModalScript script;
        // The sort dialog is accepted with its default choice.
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        confirm(wizard);
        const SendResult &r = wizard->lastResult();
        QVERIFY(r.stopped);
        QCOMPARE(r.failedCaptions(), QStringList{Lang::word(QStringLiteral("USR"))});
        QVERIFY(wizard->isVisible());
        QVERIFY(text(wizard, "L_STATUS").contains(QStringLiteral("Stopped")));
        QCOMPARE(wizard->warningWindow()->tables(), QStringList{Lang::word(QStringLiteral("USR"))});
        // No memory page is left open on the unit.
        QCOMPARE(m_unit->openPage(), 0);
        // Exactly 40 users reached the unit, the record under way when Stop was clicked included.
        QCOMPARE(m_unit->userCount(), 40);
        QVERIFY(!m_link->systemPort()); // logged out: the port is closed
        QCOMPARE(m_monitor.reopens, 1);
        QVERIFY(!m_link->operationUnderWay());
        // Only the 40 users written got positions.
        QCOMPARE(withPosition(usersSnapshot(m_work)), 40);
    }

    // Each fault ends the send with the kind listed and a clear message,
    // leaves the users as they were but for the positions of the users
    // actually written, gives the monitor's port back, and the windows run
    // throughout.
    void faultsEndTheSend_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no answer at login") << "login";
        QTest::newRow("unit stops answering mid-send") << "silent";
        QTest::newRow("port disappears mid-send") << "unplug";
    }
    void faultsEndTheSend()
    {
        QFETCH(QString, fault);
        // Taken before the send, to compare user data and positions afterwards.
        const UsersSnapshot before = usersSnapshot(m_work);
        // For the login row the unit is silent from the start, so no frame is ever answered.
        if (fault == QLatin1String("login"))
            m_unit->setFault(SimCentralUnit::Fault::Silent);
        int userWrites = 0;
        // Counts frames with code '8' that reach the unit. On the 20th, the silent row makes the
        // unit stop answering and the unplug row pulls the port.
        connect(m_unit, &SimCentralUnit::frameReceived, this, [&](const SimFrame &f) {
            if (f.code() != '8' || ++userWrites != 20)
                return;
            if (fault == QLatin1String("silent"))
                m_unit->setFault(SimCentralUnit::Fault::Silent);
            if (fault == QLatin1String("unplug"))
                m_unplugged = true;
        });
        // Ticks every 10 ms. A count above zero after the send shows the event loop kept running
        // during it.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        TF_Asist01 *wizard = openWizard(QStringLiteral("USR"));
        QVERIFY(wizard);
        ModalScript script;
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        QElapsedTimer clock;
        clock.start();
        confirm(wizard);
        QVERIFY(ticks > 0);
        // The fault must end the send through timeouts well within 30 s.
        QVERIFY(clock.elapsed() < 30000);
        const SendResult &r = wizard->lastResult();
        QVERIFY(wizard->isVisible());
        if (fault == QLatin1String("login")) {
            QVERIFY(!r.connected);
            // A login that gets no answer is reported once, as LoginRefused, naming the block.
            QCOMPARE(m_failures.size(), 1);
            QCOMPARE(m_failures.first().kind, CuFailure::Kind::LoginRefused);
            QCOMPARE(m_failures.first().blockName, kBlock);
            QVERIFY(!text(wizard, "L_STATUS").isEmpty());
        } else {
            QVERIFY(r.connected);
            QCOMPARE(r.failedCaptions(), QStringList{Lang::word(QStringLiteral("USR"))});
            // The failed user kind carries its own message.
            QVERIFY(!r.kinds.first().message.isEmpty());
            QVERIFY(wizard->warningWindow()->isVisible());
        }
        const UsersSnapshot after = usersSnapshot(m_work);
        // No user's data other than its position changed in any row.
        QCOMPARE(after.rest, before.rest);
        if (fault == QLatin1String("login"))
            QCOMPARE(after.positions, before.positions);
        else // the unit was erased and no page of users closed with its acknowledgement
            QCOMPARE(withPosition(after), 0);
        // The port was lent and given back exactly once, even after a fault.
        QCOMPARE(m_monitor.closes, 1);
        QCOMPARE(m_monitor.reopens, 1);
        QVERIFY(!m_link->operationUnderWay());
        QVERIFY(wizard->findChild<QPushButton *>(QStringLiteral("B_CONFIRM"))->isEnabled());
    }

    // The code is asked at the first programming connection; a wrong code
    // shows the failure window, whose link opens the CU test on that CU; once
    // a code is accepted it is used without asking.
    void codeAskedOnceAndWrongCodeFailureWindow()
    {
        // Turns code asking on. The password window answers the commands' requests for the code.
        m_commands->setAskCode(true);
        TF_Password1 password;
        password.serve(*m_commands);
        // LinkWindows shows failures and opens the CU test; the handler and opener route
        // program-wide events to it.
        LinkWindows windows(m_state, *m_link, *m_commands, nullptr);
        ProgramLink::setFailureHandler([&](const CuFailure &f) { windows.showFailure(f); });
        ProgramLink::setCuTestOpener([&](int cu) { windows.showCuTest(cu); });

        TF_Asist01 *wizard = openWizard(QStringLiteral("PRO"));
        QVERIFY(wizard);
        ModalScript script;
        // A wrong code is typed.
        script.expect(QStringLiteral("F_Password1"), [](QDialog *d) {
            ModalScript::type(d, QStringLiteral("Edit1"), QStringLiteral("99999"));
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        script.expect(QStringLiteral("F_Mensaje_nocu"), [](QDialog *d) {
            QCOMPARE(text(d, "L_REASON"), QStringLiteral("The application could not access in program mode."));
            QCOMPARE(text(d, "L_CU"), QStringLiteral("05  North"));
            // The link opens the CU test, another modal window: clicked from
            // a turn of its own so that the script can answer it.
            QTimer::singleShot(0, d, [d] { ModalScript::click(d, QStringLiteral("L_TEST")); });
        });
        script.expect(QStringLiteral("F_Test_CU"), [](QDialog *d) {
            // The CU test opens on the CU the failure window named.
            QCOMPARE(d->findChild<QLineEdit *>(QStringLiteral("E_CU"))->text(), QStringLiteral("05"));
            d->reject();
        });
        confirm(wizard);
        QCOMPARE(script.remaining(), 0);
        QVERIFY(!wizard->lastResult().connected);
        QVERIFY(wizard->isVisible());
        // A refused code leaves asking on.
        QVERIFY(m_commands->askCode());
        // The refused login wrote no '8' command to the unit.
        for (const SimCentralUnit::MemoryWrite &w : m_unit->writeLog())
            QVERIFY(w.command != '8');

        // The right code is the simulator's factory code, trimmed.
        const QString code = QString::fromLatin1(SimCentralUnit::factoryCode(SimCentralUnit::ProgrammingCode)).trimmed();
        script.expect(QStringLiteral("F_Password1"), [code](QDialog *d) {
            ModalScript::type(d, QStringLiteral("Edit1"), code);
            ModalScript::click(d, QStringLiteral("B_OK"));
        });
        confirm(wizard);
        QCOMPARE(script.remaining(), 0);
        QVERIFY(wizard->lastResult().ok());
        // Once a code is accepted, it is no longer asked for.
        QVERIFY(!m_commands->askCode());

        // Later connections use the saved code.
        QVERIFY(openWizard(QStringLiteral("ARE")));
        confirm(wizard);
        QVERIFY(wizard->lastResult().ok());
        QVERIFY(script.unexpected().isEmpty());
        // The password dialog appears twice in all, once per login attempt; the ARE send asked
        // nothing.
        QCOMPARE(script.seen(), (QStringList{"F_Password1", "F_Mensaje_nocu", "F_Test_CU", "F_Password1"}));
    }

    // A second send while one runs is refused and never interleaved.
    void secondSendRefusedWhileOneRuns()
    {
        TF_Asist01 *wizard = openWizard(QStringLiteral("USR"));
        QVERIFY(wizard);
        bool tried = false;
        bool refusedToOpen = false;
        SendResult second;
        // Fires once, when bar 2 reaches 10 during the user send. It tries both to open the wizard
        // again and to run a separate SendSession on the same commands.
        connect(wizard->findChild<QProgressBar *>(QStringLiteral("Barra2")), &QProgressBar::valueChanged, wizard, [&](int value) {
            if (value != 10 || tried)
                return;
            tried = true;
            refusedToOpen = !SendWizard::open(m_state, kInstallation, kBlock, QStringLiteral("PRO"), SendWizard::Show::Modeless);
            // A second session on the same commands, run while the first send holds the link.
            SendSession other(*m_commands);
            second = other.run(SendRequest{m_work, kInstallation, kBlock, kCu, Lang::word(QStringLiteral("PRO"))});
        });
        ModalScript script;
        script.expect(QStringLiteral("F_User_ORD"), [](QDialog *d) { ModalScript::click(d, QStringLiteral("B_OK")); });
        confirm(wizard);
        QVERIFY(tried);
        QVERIFY(refusedToOpen);
        QVERIFY(second.refused);
        // The session is refused with the link's busy message instead of being interleaved.
        QCOMPARE(second.connectionMessage, Lang::text(QStringLiteral("Link_Operation_Busy")));
        QVERIFY(wizard->lastResult().ok());
        // The first send was undisturbed and wrote every user.
        QCOMPARE(m_unit->userCount(), kUsers);
    }

    // The editors' update prompt: asked while the option is on, "Don't ask
    // again" switches it off, OK opens the wizard for the editor's kind.
    void updatePrompt_data()
    {
        // optionOn is the starting value of askUpdateAfterEdit. ok and dontAsk are the scripted
        // answer to the prompt.
        QTest::addColumn<bool>("optionOn");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("dontAsk");
        QTest::newRow("OK") << true << true << false;
        QTest::newRow("No, don't ask again") << true << false << true;
        QTest::newRow("option off: not asked") << false << true << false;
    }
    void updatePrompt()
    {
        QFETCH(bool, optionOn);
        QFETCH(bool, ok);
        QFETCH(bool, dontAsk);
        m_state.askUpdateAfterEdit = optionOn;
        // The answer is queued only when the prompt is expected, so its absence also shows it was
        // not asked.
        if (optionOn)
            m_dialogs->queueUpdateAnswer(ok, dontAsk);
        // afterEdit asks (when the option is on) and, on OK, opens the wizard for the
        // standard-phone kind.
        const bool opened = SendWizard::afterEdit(m_state, kInstallation, kBlock, QStringLiteral("STAN_PHO"),
                                                  SendWizard::Show::Modeless);
        QCOMPARE(opened, optionOn && ok);
        QCOMPARE(m_dialogs->count(QStringLiteral("updatePrompt")), optionOn ? 1 : 0);
        if (optionOn) {
            QCOMPARE(m_dialogs->calls().first().text, QStringLiteral("Do you want to update the AXO Central Unit ?"));
            QCOMPARE(m_dialogs->calls().first().extra, QStringLiteral("Don't ask again"));
        }
        // The option is switched off only when the prompt was shown and "Don't ask again" was
        // ticked.
        QCOMPARE(m_state.askUpdateAfterEdit, optionOn && !dontAsk);
        if (opened)
            QCOMPARE(text(TF_Asist01::instance(m_state), "L_TABLA"), Lang::word(QStringLiteral("STAN_PHO")));
    }
};

// QTEST_MAIN supplies main and the application object that the wizard and installation window
// need.
QTEST_MAIN(TestSendWizard)
#include "tst_send_wizard.moc"
