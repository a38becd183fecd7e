#include "app/Program.h"

#include "app/DemoSetup.h"
#include "app/F_Password1.h"
#include "app/F_password2.h"
#include "app/Main.h"
#include "app/NewInstallationCommand.h"
#include "app/QtDialogs.h"
#include "app/Splash.h"
#include "common/ui/Icons.h"
#include "control_panel/ui/F_CP_Incidences.h"
#include "incidences/ui/F_INCID.h"
#include "control_panel/ui/F_Control_P.h"
#include "editors/ui/AccessEditors.h"
#include "editors/ui/DeviceEditors1.h"
#include "editors/ui/DeviceEditors2.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/TimeEditors.h"
#include "editors/ui/ZoneEditors.h"
#include "diagnostics/ui/LinkWindows.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/MailConfig.h"
#include "incidences/ui/IncidenceWindows.h"
#include "link/CuCommands.h"
#include "link/InstallationConnection.h"
#include "link/Link.h"
#include "link/LinkConfig.h"
#include "link/ModemCall.h"
#include "link/ui/F_Call_Mod.h"
#include "link/ui/F_Rec.h"
#include "link/ui/F_Trace.h"
#include "platform/Paths.h"
#include "store/InstallationFile.h"
#include "transfer/CuBracket.h"
#include "transfer/SendSession.h"
#include "transfer/ui/F_Asist00.h"
#include "transfer/ui/F_Blocks_Sum.h"
#include "transfer/ui/F_Borra_Bl.h"
#include "transfer/ui/F_Import.h"
#include "transfer/ui/F_Load_B.h"
#include "transfer/ui/SendWizard.h"
#include "users/ui/UserToolWindows.h"
#include "users/ui/UserWindows.h"
#include "users/ui/NewUserWindows.h"
#include "users/ui/UserSearchWindows.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

Program::Program() = default;

Program::~Program()
{
    CuBracket::setDefaultMonitor(nullptr);
    SendSession::setProgramMonitor(nullptr);
    ProgramLink::install(nullptr, nullptr);
    ProgramLink::setFailureHandler({});
    ProgramLink::setCuTestOpener({});
    m_mainForm.reset();
    if (m_dialogs)
        Dialogs::install(nullptr);
}

bool Program::start(const Options &options, QString *error)
{
    Icons::init();
    QApplication::setApplicationName(QStringLiteral("Veltrona"));
    QApplication::setWindowIcon(Icons::icon(QStringLiteral("veltrona")));

    if (!Paths::seedFolders(error))
        return false;
    if (!options.demoFolder.isEmpty() && !DemoSetup::prepare(options.demoFolder, error))
        return false;

    m_dialogs = std::make_unique<QtDialogs>();
    Dialogs::install(m_dialogs.get());

    if (options.splash) {
        TSplash splash;
        splash.exec();
    }
    m_mainForm = std::make_unique<TMainForm>(m_state);
    m_dialogs->setParent(m_mainForm.get());
    attachNewInstallation(*m_mainForm);
    attachLink();
    attachModem();
    attachIncidences();
    if (!options.demoFolder.isEmpty())
        DemoSetup::attach(*m_mainForm);
    attachInstallationWindow(*m_mainForm);
    attachInstallationCommands();
    return true;
}

// --- installation window -------------------------------------------------------
// Opening an installation creates its installation window as an MDI child of
// the main window and runs the opening steps in it; the main window then
// records the file as the last installation and writes the settings.
void Program::attachInstallationWindow(TMainForm &form)
{
    form.setInstallationOpener([](TMainForm &main, const QString &path) {
        auto *window = new TF_Principal(main.state());
        QMdiSubWindow *sub = main.mdiArea()->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(window->windowIcon());
        QObject::connect(main.mdiArea(), &QMdiArea::subWindowActivated, window, [window, sub](QMdiSubWindow *active) {
            if (active == sub)
                window->activated();
        });
        // The first programming connection after an installation window
        // opens asks the programming code again.
        QObject::connect(window, &QObject::destroyed, [] {
            if (CuCommands *commands = ProgramLink::commands())
                commands->setAskCode(true);
        });
        sub->resize(main.mdiArea()->size());
        sub->showMaximized();
        if (!window->openInstallation(path)) {
            sub->close();
            return false;
        }
        ProgramLink::applyState(main.state());
        return true;
    });
}

// --- device link -------------------------------------------------------------
// One link for the whole run, configured from the settings the main window
// has read; its windows are attached to the main window's "BRX Net" commands.
void Program::attachLink()
{
    if (!ProgramLink::link()) {
        m_link = std::make_unique<Link>();
        m_cuCommands = std::make_unique<CuCommands>(*m_link);
        ProgramLink::install(m_link.get(), m_cuCommands.get());
    }
    Link &link = *ProgramLink::link();
    CuCommands &commands = *ProgramLink::commands();
    ProgramLink::applyState(m_state);

    TMainForm &form = *m_mainForm;
    m_linkWindows = new LinkWindows(m_state, link, commands, &form);
    LinkWindows *windows = m_linkWindows;
    form.setCommand(QStringLiteral("SerialPorts1"), [windows] { windows->showSerialPorts(); });
    form.setCommand(QStringLiteral("Installationconnection1"), [windows] { windows->showConnection(); });
    form.setCommand(QStringLiteral("Status1"), [windows] { windows->showStatus(); });
    form.setCommand(QStringLiteral("TestDetectcentralunits1"), [windows] { windows->showCuTest(); });
    form.setCommand(QStringLiteral("B_VAR"), [windows] { windows->showRamByte(); });
    ProgramLink::setFailureHandler([windows](const CuFailure &failure) { windows->showFailure(failure); });
    ProgramLink::setCuTestOpener([windows](int cu) { windows->showCuTest(cu); });
    form.setEndCuSession([&commands] { commands.Cu_Logout(); });

    // The code dialog of the programming connection: its OK sends the login.
    form.password1Window()->serve(commands);
}

// --- modem -------------------------------------------------------------------------
// One call for the whole run: the call window ("Modem ON", and the dialler
// of the programming connection), the modem log ("Var") and the link trace
// windows, and the installation windows' call indicator.
void Program::attachModem()
{
    Link &link = *ProgramLink::link();
    CuCommands &commands = *ProgramLink::commands();
    TMainForm &form = *m_mainForm;
    m_modemCall = new ModemCall(link, commands, &form);
    m_callWindow = new TF_Call_Mod(*m_modemCall, &form);
    m_modemLog = new TF_Rec(m_state, link, &form);
    m_trace = new TF_Trace(m_state, link, &form);

    ProgramState *state = &m_state;
    QObject::connect(m_modemCall, &ModemCall::runningChanged, &form, [state, &form](bool on) {
        state->modemCallActive = on;
        for (QMdiSubWindow *sub : form.mdiArea()->subWindowList())
            if (auto *window = qobject_cast<TF_Principal *>(sub->widget()))
                window->showCallIndicator(on);
    });
    TF_Call_Mod *callWindow = m_callWindow;
    commands.setDialer([state, callWindow](const QString &installation) {
        QString phone;
        try {
            phone = InstallationConnection::readConnection(state->workFolder, installation).phone;
        } catch (const std::exception &) {
        }
        return callWindow->callNow(installation, phone);
    });
    ModemCall *call = m_modemCall;
    form.setHangUpModem([call] { call->hangUp(); });
    form.setOperationUnderWay([] {
        const Link *link = ProgramLink::link();
        return link && link->operationUnderWay() ? link->operation() : QString();
    });
    TF_Principal::registerCommand(QStringLiteral("MODEM_ON"), [callWindow](TF_Principal &window) {
        QString phone;
        try {
            phone = InstallationConnection::readConnection(window.workFolder(), window.installationName()).phone;
        } catch (const std::exception &) {
        }
        if (!callWindow->isVisible() || callWindow->installation() != window.installationName())
            callWindow->setInstallation(window.installationName(), phone);
        callWindow->show();
        callWindow->raise();
    });
    TF_Principal::registerCommand(QStringLiteral("HANG_UP_MODEM"), [call, &link](TF_Principal &) {
        // Not under a send that is still using the call.
        if (!link.operationUnderWay())
            call->hangUp();
    });
    TF_Rec *log = m_modemLog;
    form.setCommand(QStringLiteral("Var1"), [log] {
        log->show();
        log->raise();
    });
    TF_Trace *trace = m_trace;
    form.setCommand(QStringLiteral("LinkTrace1"), [trace] {
        trace->show();
        trace->raise();
    });
}

// --- incidence registering ------------------------------------------------------------
// One monitor for the whole run, on the program's link; its windows are
// created once. The installation window's "Incidenc. Registering" opens the
// incidence window on that installation; every other operation on a CU
// borrows the monitor's port while it works.
void Program::attachIncidences()
{
    m_monitor = std::make_unique<IncidenceMonitor>(*ProgramLink::link(), *ProgramLink::commands());
    m_monitor->setMailSettings(mailSettingsFrom(m_state.settings));
    CuBracket::setDefaultMonitor(m_monitor.get());
    SendSession::setProgramMonitor(m_monitor.get());
    TMainForm &form = *m_mainForm;
    m_incidenceWindows = new IncidenceWindows(m_state, *m_monitor, &form);
    IncidenceWindows *windows = m_incidenceWindows;
    windows->setPasswordAsker([&form]() -> std::optional<QString> {
        TF_password2 *dialog = form.password2Window();
        if (!dialog)
            return std::nullopt;
        dialog->field()->clear();
        if (dialog->exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog->code();
    });
    form.statusBar()->addPermanentWidget(windows->createIndicator(form.statusBar()));
    QObject::connect(m_monitor.get(), &IncidenceMonitor::problem, &form,
                     [&form](const QString &text) { form.statusBar()->showMessage(text, 30000); });
    windows->incidenceWindow()->setSelectedIncHandler(TF_INCID_SEL::handler(m_state, windows->incidenceWindow()));
    TF_Principal::registerCommand(QStringLiteral("INCIDENCES"), [windows](TF_Principal &window) {
        windows->showIncidences(window.workFolder(), window.installationName());
    });
    attachIncidenceUserOpener(*windows, m_state);
}

// --- the installation window's commands -----------------------------------------
// The block tools and the central unit test open from the installation
// window; the window reloads its tree after the block tools itself.
void Program::attachInstallationCommands()
{
    TF_Principal::registerCommand(QStringLiteral("NEW_BLOCK"), [](TF_Principal &window) {
        TF_Asist00::run(&window, window.workFolder(), window.installationName());
    });
    TF_Principal::registerCommand(QStringLiteral("LOAD_BLOCK"), [](TF_Principal &window) {
        TF_Load_B::run(&window, window.workFolder(), window.installationName());
    });
    TF_Principal::registerCommand(QStringLiteral("BLOCKS_SUMMARY"), [](TF_Principal &window) {
        TF_Blocks_Sum::run(&window, window.workFolder(), window.installationName());
    });
    SendWizard::attachToInstallationWindow();
    TF_Import::attachToInstallationWindow();
    registerAccessEditors();
    registerDeviceEditors2();
    TF_Control_P::attachToInstallationWindow();
    registerTimeEditors();
    registerDeviceEditors1();
    registerZoneEditors();
    registerUserToolWindows();
    registerUserWindows();
    registerNewUserWindows();
    registerUserSearchWindows();
    TF_Principal::setDeleteBlockQuestion(
        [](TF_Principal &window, const QString &block) { return TF_Borra_Bl::ask(&window, block); });

    LinkWindows *windows = m_linkWindows;
    // After a test the block icons show which central units answered.
    auto test = [windows](TF_Principal &window, bool start) {
        const InstallationFile installation(window.workFolder(), window.installationName());
        // Nothing to test automatically in an installation without blocks.
        if (start && installation.countBlocks() == QLatin1String("0"))
            return;
        windows->testInstallation(installation.path(), start);
        window.refreshIcons();
    };
    TF_Principal::registerCommand(QStringLiteral("TEST_INSTALLATION"), [windows](TF_Principal &window) {
        windows->showDeviceTest(window.workFolder(), window.installationName());
    });
    TF_Principal::registerCommand(QStringLiteral("AUTO_TEST"), [test](TF_Principal &window) { test(window, true); });
    TF_Principal::setSessionCu([]() -> std::optional<int> {
        Link *link = ProgramLink::link();
        if (!link || link->currentCu() > 63)
            return std::nullopt;
        return int(link->currentCu());
    });
}

int Program::exec(QApplication &app)
{
    // Fill the screen first: without a window manager (a bare virtual
    // display) a request to maximise is not carried out.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_mainForm->setGeometry(screen->availableGeometry());
    m_mainForm->showMaximized();
    return app.exec();
}
