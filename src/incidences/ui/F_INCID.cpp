/*
 * Main window for registering incidences. A tree of the installation's blocks is split into those
 * that answered and those that did not, beside a list of incidence rows fed by IncidenceMonitor.
 * Rows arriving through rowAdded are queued and appended in batches by a single-shot timer, and
 * flushRows also runs before any step that reads the end of the list. The menu and toolbar actions
 * call the monitor to start or stop registering, send central on or off, download or clear, and
 * most of them first ask for the incidence password through an optional handler. updateState and
 * updateSelection enable the actions from the monitor's registering state and the selected block.
 */
#include "incidences/ui/F_INCID.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/IncidenceListModel.h"
#include "incidences/ui/IncidenceRowDelegate.h"
#include "link/BlockFlags.h"
#include "link/CuCommands.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QToolBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// Two digits with a leading zero: 5 gives "05" and 12 gives "12".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

TF_INCID::TF_INCID(ProgramState &state, IncidenceMonitor &monitor, QWidget *parent)
    : QMainWindow(parent), m_state(state), m_monitor(monitor)
{
    setObjectName(QStringLiteral("F_INCID"));
    setWindowTitle(T("F_INCID_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("status")));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    // Status line: the state, the node registered with, the animation.
    m_status = new QLabel(central);
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_connectedWith = new QLabel(central);
    m_connectedWith->setObjectName(QStringLiteral("L_CONNECTED"));
    m_animation = new QProgressBar(central);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    // A range of 0..0 makes the bar a busy indicator that runs while it is shown.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setFixedWidth(100);
    m_message = new QLabel(central);
    m_message->setObjectName(QStringLiteral("L_MESSAGE"));
    m_message->setStyleSheet(QStringLiteral("color:#555;"));
    auto *head = new QHBoxLayout;
    head->addWidget(m_status);
    head->addSpacing(16);
    head->addWidget(m_connectedWith);
    head->addStretch(1);
    head->addWidget(m_message);
    head->addWidget(m_animation);
    layout->addLayout(head);

    auto *split = new QSplitter(Qt::Horizontal, central);
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderHidden(true);
    m_offline = new QTreeWidget(left);
    m_offline->setObjectName(QStringLiteral("Arbol_OFFLine"));
    m_offline->setHeaderHidden(true);
    // The offline tree starts with no height; openOn gives it 90 pixels only when some block did
    // not answer.
    m_offline->setFixedHeight(0);
    lv->addWidget(m_tree, 1);
    lv->addWidget(m_offline);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TF_INCID::updateSelection);

    m_model = new IncidenceListModel(this);
    // A report view of fixed-height rows: a new row at the end costs the
    // same whatever the list already holds.
    m_list = new QTableView(split);
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new IncidenceRowDelegate(m_list));
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is fixed at the font height plus 6 pixels, so each row is the same size.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 6);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->horizontalHeader()->setHighlightSections(false);
    // The loop reads widths[c] for each c below kColumns, so the array needs an entry for every
    // column.
    const int widths[] = {75, 120, 170, 230, 0, 0, 200};
    for (int c = 0; c < IncidenceListModel::kColumns; ++c)
        m_list->setColumnWidth(c, widths[c]);
    // "Link" and "Code" are carried, not shown.
    m_list->setColumnHidden(IncidenceListModel::ColLink, true);
    m_list->setColumnHidden(IncidenceListModel::ColCode, true);
    // A double click opens the user of that row, when the row is a user incidence.
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { showUserOfRow(index.row()); });
    split->addWidget(left);
    split->addWidget(m_list);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 780});
    layout->addWidget(split, 1);
    setCentralWidget(central);

    buildCommands();

    // Single-shot: the first queued row starts the timer and later rows wait, so rows arriving
    // within kDrawEveryMs are drawn in one append.
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setInterval(kDrawEveryMs);
    connect(&m_drawTimer, &QTimer::timeout, this, &TF_INCID::flushRows);
    connect(&m_monitor, &IncidenceMonitor::rowAdded, this, &TF_INCID::addRow);
    // Clearing also drops the queued rows and stops the timer, so rows received before the clear
    // do not reappear afterwards.
    connect(&m_monitor, &IncidenceMonitor::listCleared, this, [this] {
        m_pendingRows.clear();
        m_drawTimer.stop();
        m_model->clear();
    });
    connect(&m_monitor, &IncidenceMonitor::stateChanged, this, &TF_INCID::updateState);
    // Queued rows are drawn first, so the last row of the model is the newest incidence.
    connect(&m_monitor, &IncidenceMonitor::userDataRequested, this, [this] {
        flushRows();
        showUserOfRow(m_model->rowCount() - 1);
    });
    connect(&m_monitor, &IncidenceMonitor::problem, m_message, &QLabel::setText);
    resize(1000, 620);
    updateState();
}

TF_INCID::~TF_INCID() = default;

QAction *TF_INCID::command(const QString &name) const { return m_actions.value(name); }

void TF_INCID::buildCommands()
{
    // Each action is kept under its object name in m_actions, where command() and the update
    // methods find it. A null slot leaves the connection to the code after the call.
    auto make = [this](const char *name, const char *key, const char *icon, void (TF_INCID::*slot)()) {
        auto *a = new QAction(Icons::icon(QLatin1String(icon)), T(key), this);
        a->setObjectName(QLatin1String(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        m_actions.insert(QLatin1String(name), a);
        return a;
    };
    QAction *pcOn = make("B_PCON", "F_INCID_B_PCON_Caption", "ok", &TF_INCID::B_PCONClick);
    QAction *pcOff = make("B_PCOFF", "F_INCID_B_PCOFF_Caption", "failure", &TF_INCID::B_PCOFFClick);
    QAction *on = make("ON1", "F_INCID_ON1_Caption", "central_unit", &TF_INCID::ON1Click);
    QAction *off = make("OFF1", "F_INCID_OFF1_Caption", "block_off", &TF_INCID::OFF1Click);
    QAction *download = make("CentralPC1", "F_INCID_CentralPC1_Caption", "open", &TF_INCID::CentralPC1Click);
    QAction *clear = make("ToolbarButton971", "F_INCID_ToolbarButton971_Caption", "nav_delete", &TF_INCID::ClearClick);
    QAction *adv = make("ToolbarButton976", "F_INCID_ToolbarButton976_Caption", "status", &TF_INCID::AdvClick);
    QAction *selected = make("B_PROP", "F_INCID_B_PROP_Caption", "options", nullptr);
    connect(selected, &QAction::triggered, this, [this] {
        if (m_selectedInc && selectedCu() >= 0)
            m_selectedInc(selectedCu());
    });
    QAction *messages = make("Messages1", "F_INCID_Messages1_Caption", "message", nullptr);
    QAction *define = make("DefineWarningMessages1", "F_INCID_DefineWarningMessages1_Caption", "message", nullptr);
    // Both entries open the rule editor through the same handler, and do nothing without one.
    for (QAction *a : {messages, define})
        connect(a, &QAction::triggered, this, [this] {
            if (m_openRules)
                m_openRules();
        });
    QAction *showUser = make("Autolink1", "F_INCID_Autolink1_Caption", "user", nullptr);
    QAction *dontRepeat = make("Dontrepeatlastincidence1", "F_INCID_Dontrepeatlastincidence1_Caption", "nav_cancel", nullptr);
    showUser->setCheckable(true);
    dontRepeat->setCheckable(true);
    connect(showUser, &QAction::toggled, this, [this](bool on) { m_monitor.setShowUserData(on); });
    connect(dontRepeat, &QAction::toggled, this, [this](bool on) { m_monitor.setDontRepeat(on); });
    // The incidence selection stays hidden until setSelectedIncHandler gives it a handler.
    selected->setVisible(false);

    QMenu *pc = menuBar()->addMenu(T("F_INCID_PC1_Caption"));
    pc->addAction(pcOn);
    pc->addAction(pcOff);
    QMenu *central = menuBar()->addMenu(T("F_INCID_Central1_Caption"));
    central->addAction(on);
    central->addAction(off);
    central->addSeparator();
    central->addAction(download);
    QMenu *options = menuBar()->addMenu(T("F_INCID_Options1_Caption"));
    options->addAction(showUser);
    options->addAction(dontRepeat);
    QMenu *warnings = menuBar()->addMenu(T("F_INCID_Events1_Caption"));
    warnings->addAction(selected);
    warnings->addAction(messages);
    warnings->addAction(define);

    auto *bar = addToolBar(T("F_INCID_Caption"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(18, 18));
    for (QAction *a : {pcOn, pcOff, clear, adv})
        bar->addAction(a);
    bar->addSeparator();
    for (QAction *a : {selected, messages, define})
        bar->addAction(a);

    // Incidence selection and warning events are for operators of level 0 and 1.
    const bool manager = m_state.operatorLevel <= 1;
    messages->setVisible(manager);
    define->setVisible(manager);
    warnings->menuAction()->setVisible(manager);
}

void TF_INCID::setSelectedIncHandler(std::function<void(int cu)> handler)
{
    m_selectedInc = std::move(handler);
    // Visible only with a handler and for levels 0 and 1; the enabled state is then brought up to
    // date.
    m_actions.value(QStringLiteral("B_PROP"))->setVisible(m_selectedInc && m_state.operatorLevel <= 1);
    updateSelection();
}

void TF_INCID::openOn(const QString &workFolder, const QString &installation)
{
    // While the monitor is registering or downloading, the tree and the monitor's installation are
    // left as they are, and the window is only shown.
    if (!m_monitor.registering() && !m_monitor.downloading()) {
        m_tree->clear();
        m_offline->clear();
        QHash<int, QString> blocks;
        QList<int> present;
        auto *root = new QTreeWidgetItem(m_tree, {installation});
        root->setIcon(0, Icons::icon(QStringLiteral("installation")));
        QTreeWidgetItem *offRoot = nullptr;
        try {
            for (const BlockRecord &b : InstallationFile(workFolder, installation).readBlocks()) {
                const int cu = b.code();
                // Only codes 0..63 are taken, and a repeated code keeps its first block.
                if (cu < 0 || cu > 63 || blocks.contains(cu))
                    continue;
                blocks.insert(cu, b.name());
                m_monitor.commands().cu(cu).name = b.name();
                const QString text = two(cu) + QLatin1Char(' ') + b.name();
                // A block that has answered goes into the main tree with its code in UserRole,
                // which selectedCu reads. The others go under one offline root, created at the
                // first of them, and carry no code.
                if (BlockFlags::hasAnswered(cu)) {
                    present << cu;
                    auto *node = new QTreeWidgetItem(root, {text});
                    node->setIcon(0, Icons::icon(QStringLiteral("block_ok")));
                    node->setData(0, Qt::UserRole, cu);
                } else {
                    if (!offRoot) {
                        offRoot = new QTreeWidgetItem(m_offline, {T("F_INCID_OFFLINE") + installation});
                        offRoot->setIcon(0, Icons::icon(QStringLiteral("installation")));
                    }
                    auto *node = new QTreeWidgetItem(offRoot, {text});
                    node->setIcon(0, Icons::icon(QStringLiteral("block_off")));
                }
            }
        } catch (const StoreError &e) {
            // A read error is reported, and the tree and the monitor are still set up with
            // whatever was taken.
            Dialogs::instance().warning(e.text());
        }
        m_tree->expandAll();
        m_offline->expandAll();
        m_offline->setFixedHeight(offRoot ? 90 : 0);
        // The installation root is made current, so selectedCu gives -1 until a block is chosen.
        m_tree->setCurrentItem(root);
        // The monitor gets the block names by code and, separately, the codes of the blocks that
        // answered.
        m_monitor.setInstallation(workFolder, m_state.systemFolder, installation, blocks);
        m_monitor.setPresent(present);
    }
    updateState();
    show();
    raise();
    activateWindow();
}

int TF_INCID::selectedCu() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    // No current item, or the root, gives -1; a child of the root gives its stored code.
    if (!item || !item->parent())
        return -1;
    return item->data(0, Qt::UserRole).toInt();
}

void TF_INCID::updateSelection()
{
    // Both actions need a selected block and are disabled while registering.
    m_actions.value(QStringLiteral("B_PROP"))->setEnabled(selectedCu() >= 0 && !m_monitor.registering());
    m_actions.value(QStringLiteral("CentralPC1"))->setEnabled(selectedCu() >= 0 && !m_monitor.registering());
}

void TF_INCID::updateState()
{
    const bool on = m_monitor.registering();
    m_actions.value(QStringLiteral("B_PCON"))->setEnabled(!on);
    m_actions.value(QStringLiteral("B_PCOFF"))->setEnabled(on);
    m_status->setText(on ? T("F_INCID_CONNECTED") : T("F_INCID_NOT_CONNECTED"));
    m_status->setStyleSheet(on ? QStringLiteral("color:#0040c0;") : QStringLiteral("color:#c00000;"));
    // The node name is the tree text that B_PCONClick saved when registering started.
    m_connectedWith->setText(on ? T("F_INCID_CONNECTED_WITH") + QLatin1Char(' ') + m_connectedNode : QString());
    m_animation->setVisible(on);
    updateSelection();
}

bool TF_INCID::askPassword()
{
    // Without a handler no password is asked and the command goes ahead. A handler that returns no
    // value cancels the command; a value becomes the incidence password of the commands.
    if (!m_askPassword)
        return true;
    const std::optional<QString> code = m_askPassword();
    if (!code)
        return false;
    m_monitor.commands().setIncidencePassword(*code);
    return true;
}

void TF_INCID::addRow(const IncidenceRow &row)
{
    // Rows are only queued here. A running timer is not restarted, so a steady stream is still
    // drawn every kDrawEveryMs.
    m_pendingRows.push_back(row);
    if (!m_drawTimer.isActive())
        m_drawTimer.start();
}

void TF_INCID::flushRows()
{
    m_drawTimer.stop();
    // The timer is stopped first, so a direct call leaves no pending draw behind.
    if (m_pendingRows.empty())
        return;
    m_model->append(m_pendingRows);
    m_pendingRows.clear();
    // The newest row is the current one, in sight.
    const QModelIndex index = m_model->index(m_model->rowCount() - 1, 0);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index, QAbstractItemView::PositionAtBottom);
}

void TF_INCID::B_PCONClick()
{
    // While m_state.cuSessionOpen is set, a message is shown and registering is not started.
    if (m_state.cuSessionOpen) {
        Dialogs::instance().messageWindow(T("F_Princ_MAINT00"), T("F_Princ_MAINT01"));
        return;
    }
    if (!askPassword())
        return;
    const QTreeWidgetItem *node = m_tree->currentItem();
    m_connectedNode = node ? node->text(0) : QString();
    // The row count before pcOn shows whether pcOn added rows. A failure that has already put a
    // row into the list shows no extra warning.
    const int rows = m_model->rowCount();
    QString why;
    const bool on = m_monitor.pcOn(selectedCu(), &why);
    flushRows();
    if (!on && m_model->rowCount() == rows)
        Dialogs::instance().warning(why);
    updateState();
}

void TF_INCID::B_PCOFFClick()
{
    if (!askPassword())
        return;
    m_monitor.pcOff();
    flushRows();
    updateState();
}

void TF_INCID::ON1Click()
{
    if (!askPassword())
        return;
    // The answer to the confirmation is passed as the reset flag, not used to cancel: both answers
    // send the command.
    const bool reset = Dialogs::instance().confirm(T("F_INCID_MENSA00"));
    const QList<int> answered = m_monitor.centralOn(selectedCu(), reset);
    // The message line gives the number of blocks that answered, or the no-answer text when the
    // list is empty.
    m_message->setText(T("F_INCID_ON1_Caption") + QStringLiteral(": ")
                       + (answered.isEmpty() ? T("F_INCID_NO_ANSWER") : QString::number(answered.size()) + QLatin1Char(' ') + T("F_INCID_ANSWERED")));
}

void TF_INCID::OFF1Click()
{
    // A cancelled password sends nothing.
    if (!askPassword())
        return;
    const QList<int> answered = m_monitor.centralOff(selectedCu());
    m_message->setText(T("F_INCID_OFF1_Caption") + QStringLiteral(": ")
                       + (answered.isEmpty() ? T("F_INCID_NO_ANSWER") : QString::number(answered.size()) + QLatin1Char(' ') + T("F_INCID_ANSWERED")));
}

void TF_INCID::CentralPC1Click()
{
    const int cu = selectedCu();
    // Downloading needs a selected block and is refused while registering, before any password is
    // asked.
    if (cu < 0 || m_monitor.registering())
        return;
    if (!askPassword())
        return;
    QString why;
    const int count = m_monitor.download(cu, &why);
    flushRows();
    // A negative count means failure and shows why; otherwise the count is written to the message
    // line.
    if (count < 0)
        Dialogs::instance().warning(why);
    else
        m_message->setText(QString::number(count) + QLatin1Char(' ') + T("F_INCID_DOWNLOADED"));
    updateState();
}

void TF_INCID::ClearClick() { m_monitor.clearList(); }

void TF_INCID::AdvClick()
{
    // Opens the viewer on the monitor's log table path, when a handler is set.
    if (m_openViewer)
        m_openViewer(m_monitor.log().tablePath());
}

void TF_INCID::showUserOfRow(int row)
{
    // Queued rows are drawn first, so the row index refers to the complete list.
    flushRows();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const IncidenceRow &r = m_model->row(row);
    // Only a row with a user code, a non-empty code text and the current language's INC_user link
    // text opens a user.
    if (r.userCu < 0 || r.code.isEmpty() || r.link != Lang::message(QStringLiteral("INC_user")))
        return;
    if (m_openUser)
        m_openUser(r);
}

void TF_INCID::closeEvent(QCloseEvent *event)
{
    // Closing only hides the window; registering goes on.
    if (m_monitor.registering())
        Dialogs::instance().messageWindow(Lang::message(QStringLiteral("F_INCID_ENA00")), Lang::message(QStringLiteral("F_INCID_ENA02")));
    QMainWindow::closeEvent(event);
}
