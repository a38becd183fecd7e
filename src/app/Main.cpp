/*
 * Builds and runs the program's MDI main window. The constructor loads settings and language texts
 * first, then creates every named QAction into m_commands, hangs them on the menus and the
 * toolbar, and last creates the frame's dialogs. Commands whose work lives elsewhere start
 * disabled until setCommand or setInstallationOpener supplies it. The first show queues
 * firstShowing, which runs the login, starts the session, applies the operator's level and hands
 * the opening choice to openInstallation or the new-installation work. Every close goes through
 * closeEvent and runShutdown, which may refuse; once it succeeds m_shutDown lets later closes
 * pass.
 */
#include "app/Main.h"

#include "app/About.h"
#include "app/F_Lang.h"
#include "app/F_Login.h"
#include "app/F_Pass3.h"
#include "app/F_Password1.h"
#include "app/F_Sel_Ini.h"
#include "app/F_System.h"
#include "app/F_Valores_Generales.h"
#include "app/F_direc.h"
#include "app/F_password2.h"
#include "app/RunningLanguage.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/Operators.h"
#include "frame/ProgramState.h"
#include "frame/SessionLog.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "store/engine/EngineError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <exception>

namespace {
// T looks a key up with Lang::text and M with Lang::message; both take Latin-1 C-string keys.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
QString M(const char *key) { return Lang::message(QLatin1String(key)); }
} // namespace

TMainForm::TMainForm(ProgramState &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(Icons::icon(QStringLiteral("veltrona")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setBackground(QColor(0x5a, 0x6e, 0x84));
    setCentralWidget(m_mdi);
    // The line where actions that end well leave their short confirmation.
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // Order matters: captions need the language opened by readSettingsAndTexts, and the menus and
    // toolbar look commands up by name, so buildCommands must come before them. The dialogs are
    // used only when a command fires, so creating them last is enough.
    readSettingsAndTexts();
    buildCommands();
    buildMenus();
    buildToolbar();
    createForms();
    resize(1100, 720);
}

TMainForm::~TMainForm() = default;

void TMainForm::readSettingsAndTexts()
{
    // A missing settings file gives the defaults; a value that is not a
    // number keeps its default and is reported (the ports fall back to COM1).
    m_state.settings.load();
    m_state.takeFromSettings();
    // Problems are collected, not shown here; firstShowing shows them once the window is up.
    for (const QString &w : m_state.settings.warnings())
        m_problems << w;
    QString error;
    // A language file that cannot be opened is recorded and marks the creation incomplete, but
    // construction goes on.
    if (!Lang::open(Lang::filePath(), m_state.settings.idioma, &error)) {
        m_problems << error;
        m_createdCompletely = false;
    }
    // Qt's own dialog texts follow the program's language; without Qt's
    // translation files they stay English, which is no reason to stop.
    RunningLanguage::loadQtTranslation(m_state.settings.idioma);
    if (!m_state.settings.warnings().isEmpty())
        m_createdCompletely = false;
    // Kept so firstShowing can rebuild the title around it after the login.
    m_caption = T("MainForm_Caption");
    setWindowTitle(m_caption);
}

QAction *TMainForm::makeCommand(const QString &name, const QString &text, const QString &icon)
{
    // The action is owned by the window and registered under its name; a second command with the
    // same name replaces the earlier hash entry. An empty icon name leaves the action without an
    // icon.
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    if (!icon.isEmpty())
        a->setIcon(Icons::icon(icon));
    m_commands.insert(name, a);
    return a;
}

void TMainForm::setUnavailable(QAction *action)
{
    // The hint the command shows once it is available again.
    action->setProperty("availableHint", action->toolTip());
    action->setEnabled(false);
    action->setToolTip(T("MainForm_NotAvailable"));
    action->setStatusTip(T("MainForm_NotAvailable"));
}

void TMainForm::setCommand(const QString &name, std::function<void()> work)
{
    // An unknown name is ignored and its work is not stored.
    QAction *a = m_commands.value(name);
    if (!a)
        return;
    // Replaces any earlier work for the same name; the Net commands look their work up here each
    // time they fire.
    m_work.insert(name, std::move(work));
    QList<QAction *> actions{a};
    // B_NUEVA forwards to FileNewItem, so the toolbar twin is enabled together with it.
    if (name == QLatin1String("FileNewItem"))
        actions << m_commands.value(QStringLiteral("B_NUEVA"));
    for (QAction *x : actions) {
        x->setEnabled(true);
        // Restores the hint that setUnavailable saved and clears the not-available status text.
        x->setToolTip(x->property("availableHint").toString());
        x->setStatusTip(QString());
    }
}

void TMainForm::setInstallationOpener(InstallationOpener opener)
{
    m_opener = std::move(opener);
    // The menu command and its toolbar twin B_ABRIR follow the opener together; an empty opener
    // disables both again.
    for (const char *name : {"FileOpenItem", "B_ABRIR"}) {
        QAction *a = m_commands.value(QLatin1String(name));
        if (m_opener) {
            a->setEnabled(true);
            a->setToolTip(a->property("availableHint").toString());
            a->setStatusTip(QString());
        } else {
            setUnavailable(a);
        }
    }
}

void TMainForm::buildCommands()
{
    // File
    QAction *a = makeCommand(QStringLiteral("FileNewItem"), T("MainForm_FileNewItem_Caption"), QStringLiteral("new_installation"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    connect(a, &QAction::triggered, this, &TMainForm::runNewInstallation);
    // Stays disabled until setCommand gives FileNewItem its work.
    setUnavailable(a);
    a = makeCommand(QStringLiteral("FileOpenItem"), T("MainForm_FileOpenItem_Caption"), QStringLiteral("open"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(a, &QAction::triggered, this, [this] { openInstallation(1); });
    // Stays disabled until setInstallationOpener supplies an opener.
    setUnavailable(a);
    a = makeCommand(QStringLiteral("FileCloseItem"), M("STAN_CLOSE"), QStringLiteral("close"));
    connect(a, &QAction::triggered, m_mdi, &QMdiArea::closeActiveSubWindow);
    a = makeCommand(QStringLiteral("WorkFolder1"), T("MainForm_WorkFolder1_Caption"), QStringLiteral("work_folder"));
    // m_direc is created by createForms at the end of the constructor, before any command can
    // fire.
    connect(a, &QAction::triggered, this, [this] { m_direc->exec(); });
    a = makeCommand(QStringLiteral("FileExitItem"), M("STAN_EXIT"), QStringLiteral("exit"));
    connect(a, &QAction::triggered, this, &QWidget::close);

    // Edit
    a = makeCommand(QStringLiteral("CutItem"), T("MainForm_CutItem_Caption"), QStringLiteral("cut"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    connect(a, &QAction::triggered, this, [this] { clipboard(0); });
    a = makeCommand(QStringLiteral("CopyItem"), T("MainForm_CopyItem_Caption"), QStringLiteral("copy"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    connect(a, &QAction::triggered, this, [this] { clipboard(1); });
    a = makeCommand(QStringLiteral("PasteItem"), T("MainForm_PasteItem_Caption"), QStringLiteral("paste"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    connect(a, &QAction::triggered, this, [this] { clipboard(2); });

    // Window
    a = makeCommand(QStringLiteral("WindowCascadeItem"), T("MainForm_WindowCascadeItem_Caption"), QStringLiteral("cascade"));
    connect(a, &QAction::triggered, m_mdi, &QMdiArea::cascadeSubWindows);
    a = makeCommand(QStringLiteral("WindowTileItem"), T("MainForm_WindowTileItem_Caption"), QStringLiteral("tile_horizontal"));
    connect(a, &QAction::triggered, this, [this] { tile(Qt::Horizontal); });
    a = makeCommand(QStringLiteral("WindowTileItem2"), T("MainForm_WindowTileItem2_Caption"), QStringLiteral("tile_vertical"));
    connect(a, &QAction::triggered, this, [this] { tile(Qt::Vertical); });
    a = makeCommand(QStringLiteral("WindowMinimizeItem"), T("MainForm_WindowMinimizeItem_Caption"), QStringLiteral("minimize_all"));
    connect(a, &QAction::triggered, this, [this] {
        for (QMdiSubWindow *w : m_mdi->subWindowList())
            w->showMinimized();
    });
    a = makeCommand(QStringLiteral("WindowArrangeItem"), T("MainForm_WindowArrangeItem_Caption"), QStringLiteral("arrange_all"));
    connect(a, &QAction::triggered, this, &TMainForm::arrangeMinimized);

    // BRX Net: windows of the device link and the diagnostics.
    struct Net {
        const char *name, *key, *icon;
    };
    // Each of these commands looks its work up in m_work at trigger time, so work set later by
    // setCommand needs no new connection; with none stored, triggering does nothing. All start
    // disabled.
    for (const Net &n : {Net{"SerialPorts1", "MainForm_SerialPorts1_Caption", "serial_port"},
                         Net{"Installationconnection1", "MainForm_Installationconnection1_Caption", "connection"},
                         Net{"Status1", "MainForm_Status1_Caption", "status"},
                         Net{"TestDetectcentralunits1", "MainForm_TestDetectcentralunits1_Caption", "test"},
                         Net{"LinkTrace1", "MainForm_LinkTrace1_Caption", "status"},
                         Net{"Var1", "MainForm_Var1_Caption", "phone"},
                         Net{"B_VAR", "MainForm_B_VAR_Caption", "status"}}) {
        const QString name = QLatin1String(n.name);
        a = makeCommand(name, T(n.key), QLatin1String(n.icon));
        connect(a, &QAction::triggered, this, [this, name] {
            if (auto work = m_work.value(name))
                work();
        });
        setUnavailable(a);
    }
    // Status1 was made in the loop above, so the lookup cannot miss.
    m_commands.value(QStringLiteral("Status1"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F")));

    // Options, Help
    a = makeCommand(QStringLiteral("Settings1"), T("MainForm_Settings1_Caption"), QStringLiteral("options"));
    connect(a, &QAction::triggered, this, [this] { m_options->exec(); });
    a = makeCommand(QStringLiteral("Language1"), T("MainForm_Language1_Caption"), QStringLiteral("language"));
    // A language change that asks for a restart closes the main window, which goes through the
    // normal shutdown and can still be refused.
    connect(a, &QAction::triggered, this, [this] {
        m_lang->exec();
        if (m_lang->restartRequested())
            close();
    });
    a = makeCommand(QStringLiteral("HelpAboutItem"), T("MainForm_HelpAboutItem_Caption"), QStringLiteral("about"));
    connect(a, &QAction::triggered, this, [this] { m_about->exec(); });
    // Only shows the version in the Help menu; no handler is connected.
    makeCommand(QStringLiteral("VersionItem"), QStringLiteral("v") + QLatin1String(Settings::kVersion));

    // Toolbar buttons with their own captions and hints; they run the
    // menu commands.
    auto button = [this](const char *name, const char *captionKey, const QString &hint, const char *icon, const char *target) {
        QAction *b = makeCommand(QLatin1String(name), captionKey ? T(captionKey) : QString(), QLatin1String(icon));
        b->setToolTip(hint);
        QAction *t = m_commands.value(QLatin1String(target));
        connect(b, &QAction::triggered, t, &QAction::trigger);
        return b;
    };
    const QString cr = QStringLiteral("\r");
    QAction *open = button("B_ABRIR", "MainForm_B_ABRIR_Caption", T("MainForm_B_ABRIR_Hint"), "open", "FileOpenItem");
    // The open and new buttons start unavailable like the commands they forward to.
    setUnavailable(open);
    QAction *nw = button("B_NUEVA", "MainForm_B_NUEVA_Caption", T("MainForm_B_NUEVA_Hint1") + cr + T("MainForm_B_NUEVA_Hint2"),
                         "new_installation", "FileNewItem");
    setUnavailable(nw);
    button("B_DIRECT", "MainForm_B_DIRECT_Caption", T("MainForm_B_DIRECT_Hint1") + cr + T("MainForm_B_DIRECT_Hint2"),
           "work_folder", "WorkFolder1");
    button("ToolbarButton971", nullptr, T("MainForm_ToolbarButton971_Hint"), "cut", "CutItem");
    button("ToolbarButton9712", nullptr, T("MainForm_ToolbarButton9712_Hint"), "copy", "CopyItem");
    button("ToolbarButton9713", nullptr, T("MainForm_ToolbarButton9713_Hint"), "paste", "PasteItem");
    button("ToolbarButton975", nullptr, T("MainForm_ToolbarButton975_Hint"), "cascade", "WindowCascadeItem");
    button("ToolbarButton976", nullptr, T("MainForm_ToolbarButton976_Hint"), "tile_horizontal", "WindowTileItem");
    button("ToolbarButton978", nullptr, T("MainForm_ToolbarButton978_Hint"), "tile_vertical", "WindowTileItem2");
    QAction *pc = makeCommand(QStringLiteral("B_PC"), T("MainForm_B_PC_Caption"), QStringLiteral("pc_info"));
    // The tooltip drops the '&' mnemonic marker from the caption, so a caption such as &PC info
    // shows as PC info.
    pc->setToolTip(T("MainForm_B_PC_Caption").remove(QLatin1Char('&')));
    connect(pc, &QAction::triggered, this, [this] { m_system->exec(); });
}

void TMainForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto add = [this](QMenu *menu, const char *name) { menu->addAction(m_commands.value(QLatin1String(name))); };

    QMenu *file = bar->addMenu(M("STAN_FILE"));
    file->setObjectName(QStringLiteral("File1"));
    add(file, "FileNewItem");
    add(file, "FileOpenItem");
    add(file, "FileCloseItem");
    file->addSeparator();
    add(file, "WorkFolder1");
    file->addSeparator();
    add(file, "FileExitItem");

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("Edit1"));
    add(edit, "CutItem");
    add(edit, "CopyItem");
    add(edit, "PasteItem");

    QMenu *window = bar->addMenu(T("MainForm_Window1_Caption"));
    window->setObjectName(QStringLiteral("Window1"));
    add(window, "WindowCascadeItem");
    add(window, "WindowTileItem");
    add(window, "WindowTileItem2");
    add(window, "WindowMinimizeItem");
    add(window, "WindowArrangeItem");

    QMenu *net = bar->addMenu(T("MainForm_Setup1_Caption"));
    net->setObjectName(QStringLiteral("Setup1"));
    add(net, "SerialPorts1");
    add(net, "Installationconnection1");
    net->addSeparator();
    add(net, "Status1");
    add(net, "TestDetectcentralunits1");
    net->addSeparator();
    add(net, "LinkTrace1");
    add(net, "Var1");

    QMenu *options = bar->addMenu(T("MainForm_Option1_Caption"));
    options->setObjectName(QStringLiteral("Option1"));
    add(options, "Settings1");
    add(options, "Language1");

    QMenu *help = bar->addMenu(T("MainForm_Help1_Caption"));
    help->setObjectName(QStringLiteral("Help1"));
    add(help, "HelpAboutItem");
    help->addSeparator();
    add(help, "VersionItem");

    // Menu items show tooltips, so the not-available hint is seen on hover.
    for (QMenu *menu : {file, edit, window, net, options, help})
        menu->setToolTipsVisible(true);
}

void TMainForm::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("Main"));
    m_toolbar->setObjectName(QStringLiteral("Toolbar971"));
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setMovable(false);
    auto add = [this](const char *name, bool withText) {
        QAction *a = m_commands.value(QLatin1String(name));
        m_toolbar->addAction(a);
        // The toolbar's button for the action takes the command's name and shows text beside the
        // icon only where asked.
        if (auto *b = qobject_cast<QToolButton *>(m_toolbar->widgetForAction(a))) {
            b->setObjectName(QLatin1String(name));
            b->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        }
    };
    add("B_ABRIR", true);
    add("B_NUEVA", true);
    add("B_DIRECT", true);
    m_toolbar->addSeparator();
    add("ToolbarButton971", false);
    add("ToolbarButton9712", false);
    add("ToolbarButton9713", false);
    m_toolbar->addSeparator();
    add("ToolbarButton975", false);
    add("ToolbarButton976", false);
    add("ToolbarButton978", false);
    m_toolbar->addSeparator();
    add("B_PC", true);
    add("B_VAR", true);
}

void TMainForm::createForms()
{
    // The PC information window first: it fixes the system folder that the
    // login and the templates need.
    m_system = new TF_System(m_state, this);
    m_login = new TF_Login(Operators::filePath(m_state.systemFolder), this);
    m_selIni = new TF_Sel_Ini(this);
    m_direc = new TF_direc(m_state, this);
    m_options = new TF_Valores_Generales(m_state, this);
    m_lang = new TF_Lang(m_state, this);
    m_about = new TAboutBox(this);
    m_about->setPcInformationWindow(m_system);
    m_password1 = new TF_Password1(this);
    m_password2 = new TF_password2(this);
    m_pass3 = new TF_Pass3(this);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A zero-delay timer runs firstShowing after the show event returns, when the window is
    // already on screen. m_firstShowingDone keeps later shows, such as a restore, from running it
    // again.
    if (m_autoFirstShowing && !m_firstShowingDone)
        QTimer::singleShot(0, this, [this] { firstShowing(); });
}

void TMainForm::applyLevelRestrictions()
{
    if (m_state.operatorLevel == 2) {
        // A users operator works only in installation windows.
        menuBar()->clear();
        menuBar()->hide();
        m_toolbar->hide();
        // Shortcuts are cleared as well, so keys such as Ctrl+N or Ctrl+C no longer reach commands
        // whose menus and toolbar are gone.
        for (QAction *a : std::as_const(m_commands))
            a->setShortcut(QKeySequence());
    }
}

bool TMainForm::firstShowing()
{
    // Later calls only report whether the program goes on: true unless the shutdown has completed.
    if (m_firstShowingDone)
        return !m_shutDown;
    m_firstShowingDone = true;

    // Settings warnings and a language file error gathered at construction are shown together, one
    // per line.
    if (!m_problems.isEmpty())
        Dialogs::instance().warning(m_problems.join(QLatin1Char('\n')), T("MainForm_Caption"));

    // A cancelled login closes the window and ends the first showing.
    if (m_login->exec() != QDialog::Accepted) {
        close();
        return false;
    }
    try {
        SessionLog::startSession(m_state, m_login->operatorName(), m_login->level());
    } catch (const EngineError &e) {
        // The operator is known; only the session record failed.
        m_state.operatorName = SessionLog::loginName(m_login->operatorName());
        m_state.operatorLevel = m_login->level();
        Dialogs::instance().warning(e.text());
    }
    // Emitted whether or not the session record succeeded.
    emit loggedIn();

    try {
        applyLevelRestrictions();
        // With caption Main and operator op1 the title reads [(Main)\login : op1].
        setWindowTitle(QStringLiteral("[(") + m_caption + QStringLiteral(")\\login : ") + m_state.operatorName
                       + QLatin1Char(']'));

        // prepare gets the level and whether a last installation is recorded and differs from
        // kNoInstallation. A false result informs the operator and ends the program.
        if (!m_selIni->prepare(m_state.operatorLevel, m_state.settings.hasLastInstallation()
                                                           && m_state.installationFile != QLatin1String(Settings::kNoInstallation))) {
            Dialogs::instance().information(T("MainForm_MENSA00"));
            close();
            return false;
        }
        m_selIni->exec();
        const QString choice = m_selIni->choice();
        // Existing asks for a file (mode 1), last reopens the stored file (mode 2) and new runs
        // the FileNewItem work. Any other choice leaves the window empty.
        if (choice == QLatin1String(TF_Sel_Ini::kOpenExisting))
            openInstallation(1);
        else if (choice == QLatin1String(TF_Sel_Ini::kOpenLast))
            openInstallation(2);
        else if (choice == QLatin1String(TF_Sel_Ini::kNew))
            runNewInstallation();
    } catch (const std::exception &) {
        // The opening steps end quietly; the main window stays empty.
    }
    // Still true after an exception in the opening steps, since the program goes on.
    return true;
}

void TMainForm::runNewInstallation()
{
    // Does nothing until setCommand has given FileNewItem its work.
    if (auto work = m_work.value(QStringLiteral("FileNewItem")))
        work();
}

bool TMainForm::openInstallation(int mode)
{
    QString path;
    // Mode 1 asks for a file, starting in the work folder; any other mode takes the stored
    // installation file.
    if (mode == 1)
        path = Dialogs::instance().openFile(T("MainForm_FileOpenItem_Caption").remove(QLatin1Char('&')), m_state.workFolder,
                                            QStringLiteral("AXO Install Files|*.axo"));
    else
        path = m_state.installationFile;
    // A cancelled dialog gives an empty path; the two marker names mean that no installation is
    // recorded.
    if (path.isEmpty() || path == QLatin1String("NOTHING") || path == QLatin1String(Settings::kNoInstallation))
        return false;
    return openInstallationFile(path);
}

bool TMainForm::openInstallationFile(const QString &path)
{
    // Without an opener nothing in the state changes.
    if (!m_opener)
        return false;
    bool opened = false;
    try {
        // The folder of the installation becomes the work folder.
        m_state.workFolder = Paths::withSlash(QFileInfo(path).absolutePath());
        m_state.resetEditingOptions();
        // The work folder set above and the reset editing options remain even if the opener fails
        // or throws; a thrown std::exception counts as a failed opening.
        opened = m_opener(*this, path);
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened)
        return false;
    // Only a successful opening records the file and saves the settings; a failed save only warns,
    // and the result stays true.
    m_state.installationFile = path;
    QString error;
    if (!m_state.saveSettings(&error))
        Dialogs::instance().warning(error);
    return true;
}

QString TMainForm::currentInstallationName() const
{
    const QString name = QFileInfo(m_state.installationFile).fileName();
    // Drops the last four characters, the extension with its dot: site.axo gives site. Names of
    // four characters or fewer come back whole.
    return name.size() > 4 ? name.left(name.size() - 4) : name;
}

void TMainForm::clipboard(int which)
{
    // Acts on the focused editor only: 0 cuts, 1 copies and any other value pastes. Other widgets
    // are left alone.
    QWidget *focus = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focus)) {
        which == 0 ? line->cut() : which == 1 ? line->copy() : line->paste();
    } else if (auto *text = qobject_cast<QTextEdit *>(focus)) {
        which == 0 ? text->cut() : which == 1 ? text->copy() : text->paste();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus)) {
        which == 0 ? plain->cut() : which == 1 ? plain->copy() : plain->paste();
    }
}

void TMainForm::tile(Qt::Orientation orientation)
{
    // Only visible, non-minimized sub-windows take part.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : m_mdi->subWindowList())
        if (!w->isMinimized() && w->isVisible())
            windows << w;
    if (windows.isEmpty())
        return;
    // Horizontal stacks full-width rows: a 900-pixel-high viewport with 3 windows gives rows 300
    // high at y 0, 300 and 600. Integer division leaves any remainder unused, so 901 gives the
    // same 300. Vertical does the same across the width.
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (orientation == Qt::Horizontal) {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void TMainForm::arrangeMinimized()
{
    // Lines the minimized windows up along the bottom of the frame.
    const QRect area = m_mdi->viewport()->rect();
    // Windows are placed left to right in list order, each at its own width. Three 160-pixel-wide
    // windows land at x 0, 160 and 320, with their bottoms on the viewport's bottom edge.
    int x = 0;
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, area.height() - w->height());
        x += w->width();
    }
}

bool TMainForm::runShutdown()
{
    // A send or test under way runs inside this close's event loop: ending
    // the session or the call under it would cut it half-written.
    const QString operation = m_operationUnderWay ? m_operationUnderWay() : QString();
    // A running operation refuses the close before any shutdown step, naming the operation in the
    // warning.
    if (!operation.isEmpty()) {
        Dialogs::instance().warning(T("MainForm_BusyClose").arg(operation));
        return false;
    }
    bool refused = false;
    // The central-unit session is ended before the registering check, so it ends even when the
    // close is then refused. Its flag is cleared even without a callback.
    if (m_state.cuSessionOpen) {
        if (m_endCuSession)
            m_endCuSession();
        m_state.cuSessionOpen = false;
    }
    // Active registering shows its message and marks the close as refused.
    if (m_state.registeringActive) {
        Dialogs::instance().messageWindow(M("F_INCID_ENA00"), M("F_INCID_ENA01"));
        refused = true;
    }
    // The modem is hung up even when the close is refused.
    if (m_state.modemCallActive) {
        if (m_hangUpModem)
            m_hangUpModem();
        m_state.modemCallActive = false;
    }
    if (refused)
        return false;

    QString error;
    if (!m_state.saveSettings(&error)) {
        // Refusing for ever would leave no way out of the program: the
        // operator is told and decides.
        if (!Dialogs::instance().confirm(error + QLatin1Char('\n') + T("MainForm_CloseAnyway")))
            return false;
    }
    // Reached only when the close will go ahead: the settings are saved before the language file
    // is closed and the session is ended.
    Lang::close();
    // The session end runs only for a logged-in operator; its failure is reported but does not
    // stop the close.
    if (m_state.loggedIn()) {
        try {
            SessionLog::endSession(m_state);
        } catch (const EngineError &e) {
            Dialogs::instance().warning(e.text());
        }
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // After a completed shutdown, further close events pass straight through, so runShutdown
    // completes at most once.
    if (m_shutDown) {
        event->accept();
        return;
    }
    bool ok = false;
    try {
        // Any std::exception from the shutdown keeps the window open, like a refusal.
        ok = runShutdown();
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok) {
        event->ignore();
        return;
    }
    // Set before the sub-windows close, so later close events and firstShowing see the finished
    // shutdown.
    m_shutDown = true;
    m_mdi->closeAllSubWindows();
    event->accept();
}
