/*
 * Builds the User Management window: on the left a tree of the installation's blocks with their
 * profiles and users, and on the right one UserForm at a time for the selected block, plus the
 * pages other users windows add. `showFor` keeps one window per folder and installation. `reload`
 * rebuilds the whole tree and `afterFormChange` rebuilds one block's part; both set m_selecting so
 * the tree's currentItemChanged does not move the form while nodes are replaced. Selecting a node
 * goes through `switchToBlock` and the form's `settle`, and either can refuse and put the previous
 * selection back. A user dropped on a profile is saved through the form's table before its block
 * is rebuilt.
 */
#include "users/ui/F_User4.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "exchange/ui/F_Users_IO.h"
#include "exchange/ui/F_Users_IO_XLS.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"
#include "store/ui/TableNavigator.h"
#include "transfer/ui/SendWizard.h"
#include "users/ui/UserForm.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }

// The system profiles, in the order they stand under a block.
constexpr int kSystemProfiles[] = {126, 125, 120, 127};
// Profiles numbered below 64 go under the defined-profiles node. Numbers from 64 up appear only if
// they are one of the four system profiles, and then directly under the block.
constexpr int kFirstSystemProfile = 64;

// The users tree: a user node dropped on a profile node is handed to the
// window, which saves the user and moves the node itself; the tree never
// moves a node on its own.
class UserTree : public QTreeWidget {
public:
    // The owner is kept for the drop callback. buildWidgets later moves the tree into the left
    // pane.
    explicit UserTree(TF_User4 *owner) : QTreeWidget(owner), m_owner(owner) {}

protected:
    // Every drop is ignored with IgnoreAction, so the view's InternalMove never moves a node.
    // After a successful save, dropUser rebuilds the block's part of the tree, which deletes and
    // recreates the node. The dragged node is taken to be the tree's current item.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *source = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        // Dropped on one of a profile's users: onto that profile.
        if (target && target->data(0, TF_User4::KindRole).toInt() == TF_User4::UserNode)
            target = target->parent();
        if (source && target)
            m_owner->dropUser(source, target);
    }

private:
    TF_User4 *m_owner;
};

// Windows keyed by folder plus installation. The QPointer turns null once a window is closed and
// deleted, because showFor sets WA_DeleteOnClose, and a new one is then made.
QHash<QString, QPointer<TF_User4>> &openWindows()
{
    static QHash<QString, QPointer<TF_User4>> windows;
    return windows;
}

QString userCaption(const QString &number, const QString &name) { return number + QLatin1Char(' ') + name; }

} // namespace

TF_User4::TF_User4(ProgramState &state, const UserWindowContext &context, QWidget *parent)
    : QWidget(parent, Qt::Window), m_state(state), m_context(context)
{
    setObjectName(QStringLiteral("F_User4"));
    setWindowTitle(T("F_User4_caption", "User Management"));
    // The pages other windows add reload this window after their changes.
    QPointer<TF_User4> self(this);
    // This copy of the context is the one the pages receive, so their usersChanged reloads this
    // window. The guard covers a call made after the window is gone.
    m_context.usersChanged = [self] {
        if (self)
            self->reload();
    };
    buildWidgets();
    resize(1000, 620);
}

TF_User4::~TF_User4()
{
    delete m_form; // its pages live in this window's tab widget
}

TF_User4 *TF_User4::showFor(ProgramState &state, const UserWindowContext &context, QWidget *parent)
{
    const QString key = context.folder + context.installation;
    QPointer<TF_User4> &window = openWindows()[key];
    // An open window is reloaded and brought forward instead of a second one being made.
    if (window) {
        window->reload();
    } else {
        window = new TF_User4(state, context, parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->start();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QAction *TF_User4::addTool(const QString &objectName, const QString &text, const QString &icon, bool available)
{
    // The toolbar is found by object name, so addTool works only after buildWidgets has created
    // TB_USERS.
    auto *toolbar = findChild<QToolBar *>(QStringLiteral("TB_USERS"));
    QAction *action = toolbar->addAction(Icons::icon(icon), text);
    action->setObjectName(objectName);
    // A window that is not there leaves no dead button.
    action->setVisible(available);
    return action;
}

void TF_User4::buildWidgets()
{
    // Each tool is visible only when its opener is registered. The lambdas look the entry up again
    // when triggered.
    const UserWindowParts::Entries &entries = UserWindowParts::entries();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *menus = new QMenuBar(this);
    menus->setObjectName(QStringLiteral("MainMenu"));
    QMenu *mode = menus->addMenu(T("F_User4_M_MODE", "Mode"));
    mode->setObjectName(QStringLiteral("M_MODE"));
    m_modeGroup = new QActionGroup(this);
    QAction *online = mode->addAction(UserRules::modeText(true));
    online->setObjectName(QStringLiteral("M_ONLINE"));
    QAction *offline = mode->addAction(UserRules::modeText(false));
    offline->setObjectName(QStringLiteral("M_OFFLINE"));
    for (QAction *a : {online, offline}) {
        a->setCheckable(true);
        m_modeGroup->addAction(a);
    }
    // ON-Line starts checked. The action group makes checking OFF-Line uncheck it, and only
    // ON-Line's toggled signal calls setOnline, with false in that case.
    online->setChecked(true);
    connect(online, &QAction::toggled, this, [this](bool on) { setOnline(on); });
    layout->setMenuBar(menus);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("TB_USERS"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(toolbar);
    connect(addTool(QStringLiteral("A_NEW_USER"), T("F_User4_A_NEW_USER", "New user"), QStringLiteral("nav_new"),
                    bool(entries.openNewUser)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openNewUser); });
    connect(addTool(QStringLiteral("A_PROX"), T("F_User4_A_PROX", "Insert by proximity reader"),
                    QStringLiteral("user"), bool(entries.readCard)),
            &QAction::triggered, this, &TF_User4::insertByReader);
    connect(addTool(QStringLiteral("A_FIND"), T("F_User4_A_FIND", "Find user"), QStringLiteral("user"),
                    bool(entries.openFind)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openFind); });
    connect(addTool(QStringLiteral("A_FAST"), T("F_User4_A_FAST", "Fast view"), QStringLiteral("user"),
                    bool(entries.openFastView)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openFastView); });
    connect(addTool(QStringLiteral("A_LOCATOR"), T("F_User4_A_LOCATOR", "User locator"), QStringLiteral("zone"),
                    bool(entries.openLocator)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openLocator); });
    connect(addTool(QStringLiteral("A_LICENCES"), T("F_User4_A_LICENCES", "Licenses"),
                    QStringLiteral("lift_licence"), bool(entries.openLicences)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openLicences); });
    connect(addTool(QStringLiteral("A_DEVICES"), T("F_User4_A_DEVICES", "User devices"), QStringLiteral("relay"),
                    bool(entries.openDevices)),
            &QAction::triggered, this, [this] { openEntry(UserWindowParts::entries().openDevices); });
    connect(addTool(QStringLiteral("A_IO_XLS"), T("F_User4_A_IO_XLS", "Im./Ex."), QStringLiteral("copy"), true),
            &QAction::triggered, this, [this] { openExchange(true); });
    connect(addTool(QStringLiteral("A_IO_FILE"), T("F_User4_A_IO_FILE", "I/E"), QStringLiteral("copy"), true),
            &QAction::triggered, this, [this] { openExchange(false); });
    // A level 2 operator reaches neither the lift licences nor the profiles.
    if (m_context.operatorLevel == 2)
        action(QStringLiteral("A_LICENCES"))->setEnabled(false);

    auto *split = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(split, 1);

    auto *left = new QWidget(split);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    m_installationLabel = new QLabel(T("F_User4_L_INSTALLATION", "Installation :") + QLatin1Char(' ')
                                         + m_context.installation,
                                     left);
    m_installationLabel->setObjectName(QStringLiteral("L_INSTALLATION"));
    l->addWidget(m_installationLabel);
    // Created with the window as its owner for the drop callback, then moved into the left pane.
    m_tree = new UserTree(this);
    m_tree->setParent(left);
    m_tree->setObjectName(QStringLiteral("TreeUsers"));
    m_tree->setHeaderHidden(true);
    m_tree->setUniformRowHeights(true);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    // InternalMove allows dragging nodes within the tree; UserTree::dropEvent ignores each drop.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(m_tree, 1);
    auto *missing = new QPushButton(T("F_User4_B_MISSING", "Users not in the tree..."), left);
    missing->setObjectName(QStringLiteral("B_MISSING"));
    // Like the tools, the button is shown only when its window is registered.
    missing->setVisible(bool(entries.openMissingUsers));
    connect(missing, &QPushButton::clicked, this,
            [this] { openEntry(UserWindowParts::entries().openMissingUsers); });
    l->addWidget(missing);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TF_User4::onCurrentChanged);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TF_User4::showTreeMenu);

    auto *right = new QWidget(split);
    auto *r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    // m_formHost holds the current block's form above the tab pages, and switchToBlock adds each
    // new form here.
    m_formHost = new QVBoxLayout;
    r->addLayout(m_formHost);
    m_pages = new QTabWidget(right);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    r->addWidget(m_pages, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    split->setSizes({320, 680});

    // The pages of the other users windows, after the user's own.
    for (const UserWindowParts::Page &page : UserWindowParts::pages()) {
        if (!page.make)
            continue;
        QWidget *widget = page.make(m_context, m_pages);
        // A page factory may return null, and that page is left out.
        if (!widget)
            continue;
        // The registered object name is only a default; a widget that already has a name keeps it.
        // The tab title falls back to the object name when the key has no text.
        if (widget->objectName().isEmpty())
            widget->setObjectName(page.objectName);
        m_pages->addTab(widget, Lang::text(page.titleKey, page.objectName));
    }

    m_blockMenu = new QMenu(this);
    m_blockMenu->setObjectName(QStringLiteral("PM_BLOCK"));
    QMenu *update = m_blockMenu->addMenu(T("F_User4_M_UPDATE_CU", "Update CU"));
    update->setObjectName(QStringLiteral("M_UPDATE_CU"));
    QAction *users = update->addAction(T("F_User4_M_UPDATE_USERS", "Update users list"));
    users->setObjectName(QStringLiteral("M_UPDATE_USERS"));
    // Uses the block of the current node, which showTreeMenu has just set to the clicked block
    // node.
    connect(users, &QAction::triggered, this, [this] { updateUsersList(selectedBlock()); });
}

QAction *TF_User4::action(const QString &objectName) const { return findChild<QAction *>(objectName); }

void TF_User4::start()
{
    reload();
}

void TF_User4::reload()
{
    FormKit::WaitCursor wait;
    // What was selected is selected again.
    QString block;
    QString number;
    QString name;
    // For any node its block is remembered; number and name only for a user node.
    if (QTreeWidgetItem *item = m_tree->currentItem()) {
        block = item->data(0, BlockRole).toString();
        if (item->data(0, KindRole).toInt() == UserNode) {
            number = item->data(0, NumberRole).toString();
            name = item->data(0, NameRole).toString();
        }
    }
    m_blocks.clear();
    // Only blocks whose tables have the ACT component get a node. A block whose check throws is
    // left out in the same way.
    for (const QString &b : std::as_const(m_context.blocks)) {
        try {
            if (SharedTables::hasComponent(m_state.workFolder, TableFamilies::blockPrefix(m_context.installation, b),
                                           QStringLiteral("ACT")))
                m_blocks << b;
        } catch (const std::exception &) {
            // A block whose tables cannot be read is left out of the tree.
        }
    }
    // While m_selecting is set, onCurrentChanged ignores the selection changes caused by clearing
    // and rebuilding the tree.
    m_selecting = true;
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    QList<QTreeWidgetItem *> roots;
    for (const QString &b : std::as_const(m_blocks)) {
        auto *root = new QTreeWidgetItem(QStringList(b));
        root->setData(0, KindRole, BlockNode);
        root->setData(0, BlockRole, b);
        root->setIcon(0, Icons::icon(QStringLiteral("block")));
        root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        fillBlock(root, b);
        roots << root;
    }
    m_tree->addTopLevelItems(roots);
    for (QTreeWidgetItem *root : std::as_const(roots))
        root->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
    m_selecting = false;

    // A form whose block is still in the tree keeps its state: its lists are reloaded, and its
    // table is refreshed only while browsing, so an edit in progress is not lost. The form of a
    // block that has left the tree is deleted.
    if (m_form) {
        if (m_blocks.contains(m_form->block())) {
            m_form->reloadLists();
            try {
                if (m_form->table()->state() == Table::State::Browse)
                    m_form->table()->refresh();
            } catch (const EngineError &e) {
                FormKit::reportError(e);
            }
        } else {
            delete m_form;
        }
    }
    // Fallbacks in order: the remembered user; then the remembered block's node, or the first
    // block's node when nothing was selected; then the first block's form directly.
    if (!block.isEmpty() && !number.isEmpty() && selectUser(block, number, name))
        return;
    if (QTreeWidgetItem *node = blockNode(block.isEmpty() ? m_blocks.value(0) : block)) {
        // Making the node current runs onCurrentChanged, which switches the form to that block.
        m_tree->setCurrentItem(node);
        return;
    }
    // Reached when the remembered block has left the tree; the form moves to the first block
    // without a node being selected.
    if (!m_blocks.isEmpty())
        switchToBlock(m_blocks.first());
}

// One query for the profiles and one for the users of the block; the users
// are grouped by profile in memory.
void TF_User4::fillBlock(QTreeWidgetItem *blockItem, const QString &block)
{
    const QString prefix = TableFamilies::blockPrefix(m_context.installation, block);
    std::map<int, QString> profiles; // by number
    QHash<int, QList<QTreeWidgetItem *>> users;
    try {
        Query q(m_state.workFolder);
        q.setSql(QStringLiteral("Select NUMERO_PERFIL, DESCRIPCION from \"%1_Profiles.db\"").arg(prefix));
        q.open();
        for (; !q.eof(); q.next()) {
            const QString description = q.text(QStringLiteral("DESCRIPCION"));
            // Profiles with a null number or a blank description get no node, so their users are
            // dropped below.
            if (!q.value(0).isNull() && !description.trimmed().isEmpty())
                profiles[q.value(0).toInt()] = description;
        }
        Query u(m_state.workFolder);
        u.setSql(QStringLiteral("Select N_USUARIO, NOMBRE, PERFIL from \"%1_Users.db\" order by NOMBRE").arg(prefix));
        u.open();
        const QIcon icon = Icons::icon(QStringLiteral("user"));
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        for (; !u.eof(); u.next()) {
            // A user with a null PERFIL has no profile to sit under and is skipped.
            if (u.value(2).isNull())
                continue;
            const QString number = u.text(QStringLiteral("N_USUARIO"));
            const QString name = u.text(QStringLiteral("NOMBRE"));
            auto *item = new QTreeWidgetItem(QStringList(userCaption(number, name)));
            item->setData(0, KindRole, UserNode);
            item->setData(0, BlockRole, block);
            item->setData(0, NumberRole, number);
            item->setData(0, NameRole, name);
            item->setIcon(0, icon);
            item->setFlags(flags);
            // Users are grouped by PERFIL. Because the query orders by NOMBRE, each profile's
            // users keep that order.
            users[u.value(2).toInt()] << item;
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    const auto profileNode = [&](int number, const QString &description) {
        auto *item = new QTreeWidgetItem(QStringList(description));
        item->setData(0, KindRole, ProfileNode);
        item->setData(0, BlockRole, block);
        item->setData(0, ProfileRole, number);
        item->setIcon(0, Icons::icon(QStringLiteral("profile")));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
        // take removes the profile's users from the hash, so whatever remains afterwards belongs
        // to profiles without a node.
        item->addChildren(users.take(number));
        return item;
    };
    auto *defined = new QTreeWidgetItem(QStringList(Lang::text(QStringLiteral("TIPO_DEF_USR"))));
    defined->setData(0, KindRole, DefinedProfilesNode);
    defined->setData(0, BlockRole, block);
    defined->setIcon(0, Icons::icon(QStringLiteral("access_control")));
    defined->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    QList<QTreeWidgetItem *> own;
    // std::map yields the numbers in ascending order. For example, profiles 3, 1 and 126 give
    // nodes 1 and 3 under the defined node, and 126 directly under the block.
    for (const auto &[number, description] : profiles)
        if (number < kFirstSystemProfile)
            own << profileNode(number, description);
    defined->addChildren(own);
    blockItem->addChild(defined);
    // System profiles sit directly under the block in kSystemProfiles order, each only if the
    // block lists it with a description.
    for (const int number : kSystemProfiles)
        if (profiles.count(number))
            blockItem->addChild(profileNode(number, profiles.at(number)));
    // Users of a profile that has no node are not in the tree; the
    // missing-users window explains them.
    for (const QList<QTreeWidgetItem *> &left : std::as_const(users))
        qDeleteAll(left);
}

QTreeWidgetItem *TF_User4::blockNode(const QString &block) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        if (m_tree->topLevelItem(i)->data(0, BlockRole).toString() == block)
            return m_tree->topLevelItem(i);
    return nullptr;
}

QString TF_User4::selectedBlock() const
{
    if (const QTreeWidgetItem *item = m_tree->currentItem())
        return item->data(0, BlockRole).toString();
    // With no current node the first block is taken, or an empty name when there are no blocks.
    return m_blocks.value(0);
}

bool TF_User4::selectUser(const QString &block, const QString &number, const QString &name)
{
    QTreeWidgetItem *root = blockNode(block);
    if (!root)
        return false;
    // Breadth-first walk from the block node. The first user node with the number, and with the
    // name when one is given, is selected.
    QList<QTreeWidgetItem *> pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeFirst();
        if (item->data(0, KindRole).toInt() == UserNode) {
            if (item->data(0, NumberRole).toString() == number
                && (name.isEmpty() || item->data(0, NameRole).toString() == name)) {
                m_tree->setCurrentItem(item);
                // Returns whether the selection held, since onCurrentChanged puts the previous
                // node back when the form refuses.
                return m_tree->currentItem() == item;
            }
            continue;
        }
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return false;
}

// The form of another block: the one shown is settled first (a pending save
// the rules refuse keeps it, and the selection with it).
bool TF_User4::switchToBlock(const QString &block)
{
    if (m_form && m_form->block() == block)
        return true;
    // Remembered so that the same tab stays shown after the form is replaced.
    const int page = m_pages->currentIndex();
    if (m_form) {
        if (!m_form->settle())
            return false;
        delete m_form;
    }
    auto *form = new UserForm(m_state, m_context, block, UserRules::Window::Management, m_pages, this);
    // Turns the form from a window into a child widget and hides its own form() area.
    form->setWindowFlags(Qt::Widget);
    form->form()->hide();
    m_formHost->addWidget(form);
    form->show(); // a child now: shown with the window
    // On failure the new form is freed and false is returned; the old form has already been
    // deleted by then.
    if (!form->start()) {
        delete form;
        return false;
    }
    m_form = form;
    // The new form follows the current ON-Line or OFF-Line choice.
    form->setOnline(m_online);
    // Only Save and Delete rebuild the block's part of the tree.
    connect(form->navigator(), &TableNavigator::done, this, [this](TableNavigator::Button button) {
        if (button == TableNavigator::Save || button == TableNavigator::Delete)
            afterFormChange();
    });
    if (page >= 0)
        m_pages->setCurrentIndex(page);
    return true;
}

void TF_User4::onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    // Changes made while m_selecting is set, such as rebuilds and put-backs, are ignored.
    if (m_selecting || !current)
        return;
    const QString block = current->data(0, BlockRole).toString();
    if (!switchToBlock(block)) {
        // The user being edited stays on screen, and selected.
        m_selecting = true;
        m_tree->setCurrentItem(previous);
        m_selecting = false;
        return;
    }
    // Block, group and profile nodes only switch the block; the form stays on its record.
    if (current->data(0, KindRole).toInt() != UserNode)
        return;
    // Settled again before the form moves to another user of the same block. A refusal puts the
    // selection back.
    if (!m_form->settle()) {
        m_selecting = true;
        m_tree->setCurrentItem(previous);
        m_selecting = false;
        return;
    }
    m_form->positionOnUser(current->data(0, NumberRole).toString(), current->data(0, NameRole).toString());
}

// After a save or a delete in the form the block's part of the tree is read
// again, and the form's user selected in it.
void TF_User4::afterFormChange()
{
    if (!m_form)
        return;
    const QString block = m_form->block();
    QString number;
    QString name;
    // The user to select again is read from the form's current record before the rebuild. A closed
    // or empty table, or one at eof, leaves none.
    const Table *t = m_form->table();
    if (t->isOpen() && !t->isEmpty() && !t->eof()) {
        number = t->isNull(QStringLiteral("N_USUARIO")) ? QString() : t->text(QStringLiteral("N_USUARIO"));
        name = t->isNull(QStringLiteral("NOMBRE")) ? QString() : t->text(QStringLiteral("NOMBRE"));
    }
    QTreeWidgetItem *root = blockNode(block);
    if (!root)
        return;
    m_selecting = true;
    m_tree->setUpdatesEnabled(false);
    // The block node is made current before its children are deleted, so the tree's current item
    // never points at a deleted node.
    m_tree->setCurrentItem(root);
    qDeleteAll(root->takeChildren());
    fillBlock(root, block);
    root->setExpanded(true);
    // Rebuilt profile nodes are expanded as well as the block node.
    for (int i = 0; i < root->childCount(); ++i)
        root->child(i)->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
    m_selecting = false;
    if (!number.isEmpty()) {
        m_selecting = true; // the form already stands on the user
        selectUser(block, number, name);
        m_selecting = false;
    }
}

bool TF_User4::dropUser(QTreeWidgetItem *user, QTreeWidgetItem *profile)
{
    // Refused unless a user node lands on a profile node of the same block that is not already its
    // own.
    if (!user || !profile || user->data(0, KindRole).toInt() != UserNode
        || profile->data(0, KindRole).toInt() != ProfileNode)
        return false;
    const QString block = user->data(0, BlockRole).toString();
    if (profile->data(0, BlockRole).toString() != block || user->parent() == profile)
        return false;
    const QString number = user->data(0, NumberRole).toString();
    const QString name = user->data(0, NameRole).toString();
    // The order matters: the form must be on the user's block, settled and positioned on the user
    // before PERFIL is written.
    if (!switchToBlock(block))
        return false;
    Table *t = m_form->table();
    if (!m_form->settle())
        return false;
    if (!m_form->positionOnUser(number, name))
        return false;
    try {
        t->edit();
        // The change is posted through the form's table, so the rules that can refuse a save in
        // the form, with Abort, apply here too.
        t->setInteger(QStringLiteral("PERFIL"), profile->data(0, ProfileRole).toInt());
        t->post();
    } catch (const Abort &) {
        // The rules have said why; the user keeps its profile and its node.
        if (t->state() != Table::State::Browse)
            t->cancel();
        m_form->showFields();
        return false;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        if (t->state() != Table::State::Browse)
            t->cancel();
        m_form->showFields();
        return false;
    }
    // After a successful save the block's part is rebuilt, so the user's node now sits under the
    // new profile.
    afterFormChange();
    return true;
}

void TF_User4::setOnline(bool on)
{
    m_online = on;
    // The action is checked only when it is not checked already, which ends the loop with the
    // toggled signal that led here.
    if (QAction *a = action(on ? QStringLiteral("M_ONLINE") : QStringLiteral("M_OFFLINE")); a && !a->isChecked())
        a->setChecked(true);
    if (m_form)
        m_form->setOnline(on);
}

void TF_User4::showTreeMenu(const QPoint &pos)
{
    QTreeWidgetItem *item = m_tree->itemAt(pos);
    // The menu is offered only on block nodes. Making the node current also switches the form, and
    // it gives the menu's action its block through selectedBlock.
    if (!item || item->data(0, KindRole).toInt() != BlockNode)
        return;
    m_tree->setCurrentItem(item);
    m_blockMenu->popup(m_tree->viewport()->mapToGlobal(pos));
}

void TF_User4::updateUsersList(const QString &block)
{
    if (block.isEmpty())
        return;
    // A pending change in that block's form must be settled before the send; a refusal sends
    // nothing.
    if (m_form && m_form->block() == block && !m_form->settle())
        return;
    SendWizard::start(m_state, m_context.installation, block, QStringLiteral("USR"), this);
    reload(); // the send gives the users their memory positions
}

void TF_User4::insertByReader()
{
    const auto &readCard = UserWindowParts::entries().readCard;
    if (!readCard || !m_form)
        return;
    Table *t = m_form->table();
    // The table must be open with a record to write on. Browsing an empty table gives none, while
    // a record being inserted or edited is used as it stands.
    if (!t->isOpen() || (t->state() == Table::State::Browse && t->isEmpty()))
        return;
    const QString card = readCard(this);
    if (card.isEmpty())
        return;
    try {
        if (t->state() == Table::State::Browse)
            t->edit();
        t->setText(QStringLiteral("CODIGO"), card);
        // The code kind is set to the translated text of that Lang key.
        t->setText(QStringLiteral("TIPO_USR"), Lang::text(QStringLiteral("F_Usesr4_NEW2_C_TIPO_CODE00")));
        // Shown before the post, so the card stays visible in the form even if the post is
        // refused.
        m_form->showFields();
        t->post();
    } catch (const Abort &) {
        // Refused by the rules: the card stays in the form, in edit.
        m_form->showFields();
        return;
    } catch (const EngineError &e) {
        FormKit::reportError(e);
        m_form->showFields();
        return;
    }
    m_form->showFields();
    afterFormChange();
}

void TF_User4::openEntry(const UserWindowParts::WindowOpener &opener)
{
    if (opener)
        opener(m_context, this);
}

void TF_User4::openExchange(bool spreadsheet)
{
    const QString block = selectedBlock();
    if (block.isEmpty())
        return;
    // A pending change in the block's form is settled first; a refusal opens no window.
    if (m_form && m_form->block() == block && !m_form->settle())
        return;
    QWidget *window = spreadsheet
                          ? static_cast<QWidget *>(
                                TF_Users_IO_XLS::open(this, m_state.workFolder, m_context.installation, block))
                          : static_cast<QWidget *>(
                                TF_Users_IO::open(this, m_state.workFolder, m_context.installation, block));
    // An import changes the users: the tree follows when the window closes.
    if (window) {
        QPointer<TF_User4> self(this);
        // The guard covers an exchange window that closes after this window is gone.
        connect(window, &QObject::destroyed, this, [self] {
            if (self)
                self->reload();
        });
    }
}

void TF_User4::closeEvent(QCloseEvent *event)
{
    // A form that refuses to settle keeps the window open.
    if (m_form && !m_form->settle()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
