/*
 * Runs the installation main window: toolbars of commands, a tree of the installation with its
 * blocks and their components, and a stack of pages chosen for the selected node. Commands are
 * QActions made by makeAction; many only run a handler looked up by name in a process-wide
 * registry, and updateCommands enables each from its rule flag and from whether its handler or
 * availability predicate is present. Selecting a tree node goes through InstWinRules::select,
 * which gives the page, caption line and flags, and list pages are read through ItemLists. At
 * operator level 2 a flat block list replaces the tree and handleBlockListSelection takes the
 * place of handleSelection. Store operations write the tree files first and reload the tree after,
 * keeping open branches and the selected position.
 */
#include "editors/ui/F_Princ.h"

#include "common/ui/BusyAnimation.h"
#include "common/ui/FormKit.h"
#include "common/ui/FieldLook.h"
#include "common/ui/Icons.h"
#include "common/ui/StatusNote.h"
#include "link/BlockFlags.h"
#include "editors/InstallationOpening.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Componente.h"
#include "exchange/ui/F_Exp_Exc.h"
#include "exchange/ui/F_Users_IO.h"
#include "exchange/ui/F_Users_IO_XLS.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "store/Components.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/SharedTables.h"
#include "store/StoreTexts.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QSet>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <malloc.h>

namespace {

// Shortcuts for Lang::text, so that keys are written as plain strings throughout the file.
QString T(const QString &key) { return Lang::text(key); }
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Data role holding, in the tree, a node's vocabulary key (components and deeper only); in the
// block list it holds the block code, and kKeyRole + 1 holds the block name.
constexpr int kKeyRole = Qt::UserRole + 1;

// Function-local static, so the map exists on first use and is shared by every window; commands
// look handlers up in it by name each time they run, so a handler registered after the window is
// built still works once updateCommands runs again.
QHash<QString, TF_Principal::Handler> &registry()
{
    static QHash<QString, TF_Principal::Handler> handlers;
    return handlers;
}
// B_DELETE_BLOCK is available only while this holds a callable; deleteBlock asks it before
// removing anything.
TF_Principal::BlockQuestion &deleteQuestion()
{
    static TF_Principal::BlockQuestion question;
    return question;
}
// Asked for the current central unit only while a CU session is open; both selection handlers use
// its answer to decide whether sending is allowed.
TF_Principal::SessionCu &sessionCu()
{
    static TF_Principal::SessionCu provider;
    return provider;
}

// An icon of the set with a small coloured disc in its lower right corner.
QIcon badged(const QString &name, const QColor &colour)
{
    // A missing pixmap gives an empty icon instead of a disc on nothing; the 6-pixel disc spans
    // 9.5 to 15.5, inside the 16-pixel image, outlined in white so it stands out from the base
    // icon.
    QPixmap pm = Icons::pixmap(name, 16);
    if (pm.isNull())
        return {};
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(9.5, 9.5, 6, 6));
    return QIcon(pm);
}

QIcon rowIcon(ItemLists::RowIcon icon)
{
    using R = ItemLists::RowIcon;
    // Built once on the first call and kept for the life of the program; a RowIcon with no entry
    // gives an empty QIcon.
    static const QHash<int, QIcon> icons = [] {
        QHash<int, QIcon> h;
        h.insert(int(R::UserInMemory), badged(QStringLiteral("user"), QColor(0x2e, 0x9e, 0x44)));
        h.insert(int(R::UserNotInMemory), badged(QStringLiteral("user"), QColor(0x9a, 0x9a, 0x9a)));
        h.insert(int(R::Profile), Icons::icon(QStringLiteral("profile")));
        h.insert(int(R::Profile120), badged(QStringLiteral("profile"), QColor(0xe0, 0x8a, 0x00)));
        h.insert(int(R::Profile125), badged(QStringLiteral("profile"), QColor(0x7b, 0x3f, 0xb0)));
        h.insert(int(R::Profile126), badged(QStringLiteral("profile"), QColor(0xc6, 0x28, 0x28)));
        h.insert(int(R::Profile127), badged(QStringLiteral("profile"), QColor(0x15, 0x65, 0xc0)));
        return h;
    }();
    return icons.value(int(icon));
}

// The installation tree: accepts a component dropped on another component
// of the same block, nothing else.
class ArbolTree : public QTreeWidget {
public:
    // Keeps the window so that an accepted drop can hand the move to TF_Principal::dropComponent.
    explicit ArbolTree(TF_Principal *window) : QTreeWidget(window), m_window(window) {}

protected:
    // Only rows of this tree are taken: the drag carries the view's own rows.
    static bool ownRows(const QDropEvent *event)
    {
        // This MIME format is what an item view writes for rows dragged from it, so drags from
        // files or other programs are refused.
        return event->mimeData() && event->mimeData()->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // A drag is taken only while the tree has a current item, since that item is treated as
        // the one being moved.
        if (ownRows(event) && currentItem())
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Uses the same rule as dropComponent on the paths of the dragged and hovered rows, so the
    // pointer shows a drop as allowed exactly where the window will accept it.
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        const QList<int> from = pathOf(currentItem());
        const QList<int> to = pathOf(target);
        if (InstWinRules::canMoveComponent(from, to))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent *event) override
    {
        // The current item is taken as the source: a drag begins on a row, which becomes current
        // when pressed.
        QTreeWidgetItem *source = currentItem();
        QTreeWidgetItem *target = itemAt(event->position().toPoint());
        if (source && target && ownRows(event))
            m_window->dropComponent(source, target);
        // The move is made by the window; the view must not remove the source.
        event->setDropAction(Qt::IgnoreAction);
        // The event is still accepted so that the view ends the drag as handled instead of
        // treating it as refused.
        event->accept();
    }

private:
    // Child indexes from the root down, root excluded: the root and nullptr give an empty list,
    // the third block gives [2], and its first component gives [2, 0].
    static QList<int> pathOf(const QTreeWidgetItem *item)
    {
        QList<int> path;
        while (item && item->parent()) {
            path.prepend(item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item)));
            item = item->parent();
        }
        return path;
    }
    TF_Principal *m_window;
};

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

QToolButton *actionButton(QAction *action, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    return b;
}

// A group that folds to its heading with a small plus / minus button.
QWidget *foldingGroup(const QString &name, const QString &title, const QList<QAction *> &actions, QWidget *parent)
{
    // The frame carries `name` and its fold button `name`_FOLD, so each group and its button can
    // be found by object name.
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    box->setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(box);
    auto *head = new QHBoxLayout;
    auto *fold = new QToolButton(box);
    fold->setObjectName(name + QStringLiteral("_FOLD"));
    fold->setText(QStringLiteral("\u2212"));
    fold->setAutoRaise(true);
    fold->setFixedSize(20, 20);
    head->addWidget(fold);
    head->addWidget(heading(title, box));
    head->addStretch();
    v->addLayout(head);
    auto *body = new QWidget(box);
    auto *bv = new QVBoxLayout(body);
    bv->setContentsMargins(24, 0, 0, 0);
    for (QAction *a : actions)
        bv->addWidget(actionButton(a, body), 0, Qt::AlignLeft);
    v->addWidget(body);
    // Clicking flips the body's visibility and shows minus while the body is open and plus while
    // it is folded.
    QObject::connect(fold, &QToolButton::clicked, body, [fold, body] {
        body->setVisible(!body->isVisible());
        fold->setText(body->isVisible() ? QStringLiteral("\u2212") : QStringLiteral("+"));
    });
    return box;
}

} // namespace

// --- registry ----------------------------------------------------------------

void TF_Principal::registerCommand(const QString &name, Handler handler)
{
    // Inserting under a name already in use replaces its handler.
    registry().insert(name, std::move(handler));
}
void TF_Principal::unregisterCommand(const QString &name) { registry().remove(name); }
bool TF_Principal::hasCommand(const QString &name) { return registry().contains(name); }
void TF_Principal::setDeleteBlockQuestion(BlockQuestion question) { deleteQuestion() = std::move(question); }
void TF_Principal::setSessionCu(SessionCu provider) { sessionCu() = std::move(provider); }

// --- creation ----------------------------------------------------------------

TF_Principal::TF_Principal(ProgramState &state, QWidget *parent)
    : QWidget(parent), m_state(state), m_words(InstallationTree::currentVocabulary())
{
    setObjectName(QStringLiteral("F_Princ"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Creating the window: per-block flags cleared, the editing options on.
    BlockFlags::clearAll();
    m_state.resetEditingOptions();
    // Order matters: the widgets and menus fetch actions from m_actions by name, so the commands
    // come first; applyLevel needs the widgets; applyTexts sets each action's "hint" property,
    // which updateCommands reads for the tooltips.
    buildCommands();
    buildWidgets();
    buildMenus();
    applyLevel();
    applyTexts();
    updateCommands();
}

TF_Principal::~TF_Principal() = default;

// Every command is registered here: its QAction by name, its handler name when it has one, and a
// rule flag that starts true until handleSelection sets it.
QAction *TF_Principal::makeAction(const QString &name, const QString &icon, std::function<void()> work,
                                  const QString &handler)
{
    auto *a = new QAction(this);
    a->setObjectName(name);
    if (!icon.isEmpty())
        a->setIcon(Icons::icon(icon));
    // An exception thrown by a command stops at this point: one level of override cursor is
    // restored in case the command had set one, and the message is shown as a warning.
    connect(a, &QAction::triggered, this, [this, work] {
        try {
            work();
        } catch (const std::exception &e) {
            QApplication::restoreOverrideCursor();
            Dialogs::instance().warning(QString::fromStdString(e.what()));
        }
    });
    m_actions.insert(name, a);
    if (!handler.isEmpty())
        m_handlerOf.insert(name, handler);
    m_ruleEnabled.insert(name, true);
    return a;
}

void TF_Principal::buildCommands()
{
    // Makes a command that only runs the named handler; run does nothing when no handler of that
    // name is registered.
    auto h = [this](const char *handler) { return [this, handler] { run(QLatin1String(handler)); }; };
    // "Block actions"
    makeAction(QStringLiteral("B_NEW_COMPONENT"), QStringLiteral("nav_new"), [this] { addComponent(); });
    // Block counts are compared before and after the handler, and tree reload and auto test run
    // only when the count changed.
    makeAction(QStringLiteral("B_NEW_BLOCK"), QStringLiteral("block"), [this] {
        // Only a block that was really added is tested: a wizard that was
        // cancelled (or refused) changes nothing and contacts nobody.
        const QString before = InstallationFile(workFolder(), m_installation).countBlocks();
        run(QStringLiteral("NEW_BLOCK"));
        if (InstallationFile(workFolder(), m_installation).countBlocks() == before)
            return;
        afterBlocksChanged();
        run(QStringLiteral("AUTO_TEST"));
    }, QStringLiteral("NEW_BLOCK"));
    makeAction(QStringLiteral("B_DELETE_COMPONENT"), QStringLiteral("nav_delete"), [this] { deleteComponent(); });
    makeAction(QStringLiteral("B_DELETE_BLOCK"), QStringLiteral("block_off"), [this] { deleteBlock(); });
    // An availability predicate takes precedence over the handler check in updateCommands; this
    // one follows whether a delete question is set.
    m_availableIf.insert(QStringLiteral("B_DELETE_BLOCK"), [] { return bool(deleteQuestion()); });
    makeAction(QStringLiteral("B_LOAD_BLOCK"), QStringLiteral("open"), [this] {
        run(QStringLiteral("LOAD_BLOCK"));
        afterBlocksChanged();
    }, QStringLiteral("LOAD_BLOCK"));
    makeAction(QStringLiteral("B_RELES"), QStringLiteral("relay"), h("RELAYS"), QStringLiteral("RELAYS"));
    makeAction(QStringLiteral("B_MODEM"), QStringLiteral("connection"), h("MODEM_ON"), QStringLiteral("MODEM_ON"));
    // "Features"
    makeAction(QStringLiteral("B_ADVANCED"), QStringLiteral("user"), [this] { usersManagement(); },
               QStringLiteral("USERS_MANAGEMENT"));
    makeAction(QStringLiteral("B_INST_USER"), QStringLiteral("user"), h("FIND_USER"), QStringLiteral("FIND_USER"));
    makeAction(QStringLiteral("B_TEST"), QStringLiteral("test"), h("TEST_INSTALLATION"),
               QStringLiteral("TEST_INSTALLATION"));
    makeAction(QStringLiteral("B_INCID"), QStringLiteral("status"), h("INCIDENCES"), QStringLiteral("INCIDENCES"));
    // B_EXPORT has no handler name and no predicate, so updateCommands always treats it as
    // available.
    makeAction(QStringLiteral("B_EXPORT"), QStringLiteral("copy"),
               [this] { TF_Exp_Exc::run(this, workFolder(), m_installation, m_state.operatorLevel); });
    makeAction(QStringLiteral("B_CONTROL_PANEL"), QStringLiteral("central_unit"), [this] { controlPanel(); },
               QStringLiteral("CONTROL_PANEL"));
    makeAction(QStringLiteral("B_NEW_USER"), QStringLiteral("nav_new"), h("NEW_USER"), QStringLiteral("NEW_USER"));
    // List toolbar
    makeAction(QStringLiteral("B_UPAXO"), QStringLiteral("central_unit"), h("SEND"), QStringLiteral("SEND"));
    makeAction(QStringLiteral("B_EDIT"), QStringLiteral("options"), [this] { runEdit(); });
    m_availableIf.insert(QStringLiteral("B_EDIT"), [this] { return hasEditor(); });
    makeAction(QStringLiteral("B_FUSER"), QStringLiteral("user"), [this] {
        m_findBar->setVisible(true);
        m_findText->setFocus();
        m_findText->selectAll();
    });
    // Both users import/export windows act on the node's block; refused on the "USERS" node.
    const auto usersIo = [this](auto open) {
        return [this, open] {
            if (captionLine().toUpper() == QLatin1String("USERS"))
                Dialogs::instance().warning(T("F_Princ_MENSA02"));
            else
                open(this, workFolder(), m_installation, selectedBlock());
        };
    };
    makeAction(QStringLiteral("B_IMEX"), QStringLiteral("copy"), usersIo(&TF_Users_IO_XLS::open));
    makeAction(QStringLiteral("B_IE"), QStringLiteral("work_folder"), usersIo(&TF_Users_IO::open));
    // Pages
    makeAction(QStringLiteral("B_COPY_INST"), QStringLiteral("copy"), [this] { copyInstallation(); });
    makeAction(QStringLiteral("B_SUMMARY"), QStringLiteral("status"), h("BLOCKS_SUMMARY"),
               QStringLiteral("BLOCKS_SUMMARY"));
    makeAction(QStringLiteral("B_SAVE_BLOCK"), QStringLiteral("nav_save"), [this] { saveBlock(); });
    makeAction(QStringLiteral("B_RESTRICTIONS"), QStringLiteral("profile"), [this] { goToRestrictions(); });
    makeAction(QStringLiteral("B_TRADES"), QStringLiteral("trades"), h("TRADES"), QStringLiteral("TRADES"));
    // Menus
    makeAction(QStringLiteral("M_EDIT_DATA"), QStringLiteral("options"), [this] { runEdit(); });
    m_availableIf.insert(QStringLiteral("M_EDIT_DATA"), [this] { return hasEditor(); });
    makeAction(QStringLiteral("M_UPDATE_DATA"), QStringLiteral("central_unit"), h("SEND"), QStringLiteral("SEND"));
    makeAction(QStringLiteral("M_REFRESH"), QString(), [this] { refreshSelection(); });
    makeAction(QStringLiteral("M_UPD_USERS"), QStringLiteral("user"), h("SEND_USERS"), QStringLiteral("SEND_USERS"));
    makeAction(QStringLiteral("M_UPD_CONFIG"), QStringLiteral("options"), h("SEND_CONFIG"), QStringLiteral("SEND_CONFIG"));
    makeAction(QStringLiteral("M_UPD_ALL"), QStringLiteral("central_unit"), h("SEND_ALL"), QStringLiteral("SEND_ALL"));
    makeAction(QStringLiteral("L_RECIBIR_CONF"), QStringLiteral("options"), h("RECEIVE_CONFIG"),
               QStringLiteral("RECEIVE_CONFIG"));
    // Expand and collapse act on the whole tree, wherever the menu was opened.
    makeAction(QStringLiteral("M_EXPAND"), QString(), [this] { m_tree->expandAll(); });
    makeAction(QStringLiteral("M_COLLAPSE"), QString(), [this] { m_tree->collapseAll(); });
    // Kept in a member because handleSelection changes its text for each node.
    m_itemEntry = makeAction(QStringLiteral("M_ITEM"), QStringLiteral("central_unit"), h("SEND"), QStringLiteral("SEND"));
    // The pages' own captions for commands of the toolbars.
    const QList<QPair<const char *, const char *>> aliases = {
        {"L_INC_REG", "B_INCID"},         {"L_TEST", "B_TEST"},           {"L_USERS", "B_ADVANCED"},
        {"L_CONTROL", "B_CONTROL_PANEL"}, {"L_NEW_BLOCK", "B_NEW_BLOCK"}, {"L_LOAD_BLOCK", "B_LOAD_BLOCK"},
        {"L_RELAYS", "B_RELES"}};
    for (const auto &[alias, of] : aliases) {
        // Every original is built earlier in this function, so the lookup finds it.
        QAction *original = m_actions.value(QLatin1String(of));
        makeAction(QLatin1String(alias), QString(), [original] { original->trigger(); },
                   m_handlerOf.value(QLatin1String(of)))
            ->setIcon(original->icon());
        m_aliasOf.insert(QLatin1String(alias), QLatin1String(of));
    }
}

void TF_Principal::buildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    m_blockBar = new QToolBar(this);
    m_blockBar->setObjectName(QStringLiteral("TB_BLOCK"));
    m_featureBar = new QToolBar(this);
    m_featureBar->setObjectName(QStringLiteral("TB_FEATURES"));
    // Same icon size and text-beside-icon style on both command bars; applyLevel changes the
    // feature bar at level 2.
    for (QToolBar *bar : {m_blockBar, m_featureBar}) {
        bar->setIconSize(QSize(18, 18));
        bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    for (const char *n : {"B_NEW_COMPONENT", "B_NEW_BLOCK", "B_DELETE_COMPONENT", "B_DELETE_BLOCK", "B_LOAD_BLOCK",
                          "B_RELES", "B_MODEM"})
        m_blockBar->addAction(m_actions.value(QLatin1String(n)));
    for (const char *n : {"B_ADVANCED", "B_INST_USER", "B_TEST", "B_INCID", "B_EXPORT", "B_CONTROL_PANEL", "B_NEW_USER"})
        m_featureBar->addAction(m_actions.value(QLatin1String(n)));
    // The two toolbars stand one above the other, so that every command
    // stays in sight at 1280 pixels.
    auto *stack = new QVBoxLayout;
    stack->setSpacing(0);
    stack->addWidget(m_blockBar);
    stack->addWidget(m_featureBar);
    bars->addLayout(stack, 1);
    m_modemCall = new QLabel(this);
    m_modemCall->setObjectName(QStringLiteral("L_MODEM_CALL"));
    m_modemCall->setStyleSheet(QStringLiteral("QLabel{color:#b00020;font-weight:bold;padding:0 8px;}"));
    m_modemCall->hide();
    // The animation and the red label sit beside the toolbars and are shown or hidden together by
    // showCallIndicator.
    m_callAnimation = new BusyAnimation(this, 18);
    m_callAnimation->setObjectName(QStringLiteral("AN_MODEM_CALL"));
    bars->addWidget(m_callAnimation);
    bars->addWidget(m_modemCall);
    outer->addLayout(bars);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter"));
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(4, 4, 0, 4);
    // Built with the window as parent so it can reach dropComponent, then moved into the left
    // panel's layout.
    m_tree = new ArbolTree(this);
    m_tree->setParent(left);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(18, 18));
    // Deep captions scroll sideways instead of being cut short.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->setDragEnabled(true);
    m_tree->setAcceptDrops(true);
    m_tree->setDropIndicatorShown(true);
    // InternalMove lets rows be dragged within the tree; ArbolTree's dropEvent sets IgnoreAction,
    // so the view removes nothing and dropComponent does the move.
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    lv->addWidget(m_tree);
    m_blockList = new QListWidget(left);
    m_blockList->setObjectName(QStringLiteral("Arbol2"));
    m_blockList->setIconSize(QSize(18, 18));
    m_blockList->hide();
    lv->addWidget(m_blockList);
    split->addWidget(left);

    auto *right = new QWidget(split);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 4, 4, 4);
    m_captionLine = new QLabel(right);
    m_captionLine->setObjectName(QStringLiteral("L_Cuerpo"));
    m_captionLine->setStyleSheet(QStringLiteral(
        "QLabel{background:#25466e;color:white;font-weight:bold;padding:6px 10px;border-radius:2px;}"));
    rv->addWidget(m_captionLine);
    m_pages = new QStackedWidget(right);
    m_pages->setObjectName(QStringLiteral("Pages"));
    rv->addWidget(m_pages, 1);
    split->addWidget(right);
    // Only the right side grows with the window; the left starts at 300 pixels beside 980 for the
    // pages.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 980});
    outer->addWidget(split, 1);

    using P = InstWinRules::Page;
    // m_pageOf maps each InstWinRules::Page value to its widget, so handleSelection can show
    // whatever page the rules choose.
    auto addPage = [this](P page, QWidget *w) {
        m_pages->addWidget(w);
        m_pageOf.insert(int(page), w);
    };
    addPage(P::Installation, buildInstallationPage());
    addPage(P::Block, buildBlockPage());
    addPage(P::List, buildListPage());
    addPage(P::AccessControlInfo, buildInfoPage(QStringLiteral("Panel_C_ACCESOS"), 1, 4));
    addPage(P::HolidaysInfo, buildInfoPage(QStringLiteral("PANEL_HOLIDAYS"), 5, 3));
    auto *trades = new QWidget;
    auto *tl = new QHBoxLayout(trades);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(actionButton(m_actions.value(QStringLiteral("B_TRADES")), trades));
    tl->addStretch();
    addPage(P::TradesInfo, buildInfoPage(QStringLiteral("PANEL_TRADES"), 8, 3, trades));
    addPage(P::LiftInfo, buildInfoPage(QStringLiteral("PANEL_LIFT"), 11, 3));
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("PANEL_NONE"));
    addPage(P::None, empty);

    // Every change of current tree item goes through handleSelection; fillTree, dropComponent and
    // fillBlockList block these signals while they rebuild.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { handleSelection(); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &TF_Principal::treeMenu);
    connect(m_blockList, &QListWidget::currentRowChanged, this, [this] { handleBlockListSelection(); });
}

QWidget *TF_Principal::buildInstallationPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PANEL_INSTAL"));
    auto *v = new QVBoxLayout(page);
    auto *tabs = new QTabWidget(page);
    auto *general = new QWidget(tabs);
    general->setObjectName(QStringLiteral("TS_GENERAL"));
    auto *g = new QVBoxLayout(general);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("<img src=\":/icons/installation.svg\" width=40 height=40>"), general));
    auto *names = new QVBoxLayout;
    m_installLabel = heading(QString(), general);
    m_installLabel->setObjectName(QStringLiteral("L_INSTALACION"));
    names->addWidget(m_installLabel);
    m_blocksLabel = new QLabel(general);
    m_blocksLabel->setObjectName(QStringLiteral("L_NUM_BLOQUES"));
    names->addWidget(m_blocksLabel);
    top->addLayout(names);
    top->addStretch();
    g->addLayout(top);
    auto *groups = new QHBoxLayout;
    QList<QAction *> featureActions;
    // These are the alias actions made in buildCommands, so the page buttons follow the toolbar
    // commands' availability.
    for (const char *n : {"L_INC_REG", "L_TEST", "L_USERS", "L_CONTROL"})
        featureActions << m_actions.value(QLatin1String(n));
    QList<QAction *> maintenance;
    for (const char *n : {"L_NEW_BLOCK", "L_LOAD_BLOCK", "B_COPY_INST", "B_SUMMARY"})
        maintenance << m_actions.value(QLatin1String(n));
    groups->addWidget(foldingGroup(QStringLiteral("GB_FEATURES"), T("F_Princ_GB_FEATURES_caption"), featureActions, general),
                      0, Qt::AlignTop);
    groups->addWidget(foldingGroup(QStringLiteral("GB_MAINTENANCE"), T("F_Princ_GB_MAINTENANCE_caption"), maintenance,
                                   general),
                      0, Qt::AlignTop);
    groups->addStretch();
    g->addLayout(groups);
    g->addStretch();
    tabs->addTab(general, T("F_Princ_TS_GENERAL_caption"));
    v->addWidget(tabs);
    return page;
}

QWidget *TF_Principal::buildBlockPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PANEL_BLOQUES"));
    auto *v = new QVBoxLayout(page);
    auto *box = new QGroupBox(T("F_Princ_GB_BLOCK_caption"), page);
    auto *form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    m_blockName = new QLineEdit(box);
    m_blockName->setObjectName(QStringLiteral("E_NOMBRE_BLOQUE"));
    FieldLook::setReadOnly(m_blockName);
    m_blockName->setMaximumWidth(320);
    m_blockType = new QComboBox(box);
    m_blockType->setObjectName(QStringLiteral("C_TIPO"));
    m_blockType->setMinimumWidth(320);
    m_blockType->setMaximumWidth(360);
    m_blockCode = new QLineEdit(box);
    m_blockCode->setObjectName(QStringLiteral("E_CODIGO"));
    // The code field takes at most two characters; saveBlock checks that the value lies in 0 to
    // 63.
    m_blockCode->setMaxLength(2);
    m_blockCode->setMaximumWidth(50);
    form->addRow(T("F_Princ_L_BLOCK_NAME_caption"), m_blockName);
    form->addRow(T("F_Princ_L_CU_TYPE_caption"), m_blockType);
    form->addRow(T("F_Princ_L_CU_CODE_caption"), m_blockCode);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(actionButton(m_actions.value(QStringLiteral("B_SAVE_BLOCK")), box));
    buttons->addWidget(actionButton(m_actions.value(QStringLiteral("L_RELAYS")), box));
    buttons->addWidget(actionButton(m_actions.value(QStringLiteral("L_RECIBIR_CONF")), box));
    // Kept in a member; its action's visibility is set by fillBlockPage, which shows it only for
    // blocks with an ACT component.
    auto *restrictions = actionButton(m_actions.value(QStringLiteral("B_RESTRICTIONS")), box);
    m_restrictions = restrictions;
    buttons->addWidget(restrictions);
    buttons->addStretch();
    form->addRow(buttons);
    v->addWidget(box);
    v->addStretch();
    return page;
}

QWidget *TF_Principal::buildListPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PANEL_LISTA"));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 4, 0, 0);
    auto *top = new QHBoxLayout;
    m_listBar = new QToolBar(page);
    m_listBar->setObjectName(QStringLiteral("TB_LIST"));
    m_listBar->setIconSize(QSize(16, 16));
    m_listBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (const char *n : {"B_UPAXO", "B_EDIT", "B_FUSER", "B_IMEX", "B_IE"})
        m_listBar->addAction(m_actions.value(QLatin1String(n)));
    top->addWidget(m_listBar, 1);
    m_progress = new QProgressBar(page);
    m_progress->setObjectName(QStringLiteral("PB_LISTA"));
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    top->addWidget(m_progress);
    m_objects = new QLabel(page);
    m_objects->setObjectName(QStringLiteral("L_OBJETOS"));
    top->addWidget(m_objects);
    v->addLayout(top);

    m_findBar = new QWidget(page);
    m_findBar->setObjectName(QStringLiteral("FIND_BAR"));
    auto *fb = new QHBoxLayout(m_findBar);
    fb->setContentsMargins(0, 0, 0, 0);
    fb->addWidget(new QLabel(T("F_Princ_L_FIND_caption"), m_findBar));
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("E_FIND"));
    m_findText->setMaximumWidth(220);
    fb->addWidget(m_findText);
    auto *down = new QPushButton(Icons::icon(QStringLiteral("nav_next")), T("F_Princ_B_FIND_DOWN_caption"), m_findBar);
    down->setObjectName(QStringLiteral("B_FIND_DOWN"));
    auto *up = new QPushButton(Icons::icon(QStringLiteral("nav_back")), T("F_Princ_B_FIND_UP_caption"), m_findBar);
    up->setObjectName(QStringLiteral("B_FIND_UP"));
    auto *close = new QToolButton(m_findBar);
    close->setIcon(Icons::icon(QStringLiteral("close")));
    close->setAutoRaise(true);
    fb->addWidget(down);
    fb->addWidget(up);
    fb->addWidget(close);
    fb->addStretch();
    // Return in the find field searches downwards, as the down button does.
    connect(down, &QPushButton::clicked, this, [this] { findInList(true); });
    connect(up, &QPushButton::clicked, this, [this] { findInList(false); });
    connect(m_findText, &QLineEdit::returnPressed, this, [this] { findInList(true); });
    connect(close, &QToolButton::clicked, m_findBar, &QWidget::hide);
    // Hidden until B_FUSER shows it; handleSelection hides it again on nodes where find is not
    // offered.
    m_findBar->hide();
    v->addWidget(m_findBar);

    m_listView = new QTreeWidget(page);
    m_listView->setObjectName(QStringLiteral("Lista_Principal"));
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true);
    m_listView->setAlternatingRowColors(true);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView->header()->setStretchLastSection(true);
    v->addWidget(m_listView, 1);
    // Double-click runs the editor only when B_EDIT is enabled, so it follows the same
    // availability as the toolbar button.
    connect(m_listView, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_actions.value(QStringLiteral("B_EDIT"))->isEnabled())
            runEdit();
    });
    connect(m_listView, &QWidget::customContextMenuRequested, this, &TF_Principal::listMenu);
    return page;
}

QWidget *TF_Principal::buildInfoPage(const QString &name, int firstLine, int lines, QWidget *extra)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *v = new QVBoxLayout(page);
    auto *frame = new QFrame(page);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral("QFrame{background:#f4f7fb;}"));
    auto *fv = new QVBoxLayout(frame);
    // Lines firstLine through firstLine + lines - 1 are read from keys F_Princ_Label24_caption<i>;
    // the first of them is bold as the page heading.
    for (int i = firstLine; i < firstLine + lines; ++i) {
        auto *l = new QLabel(T(QStringLiteral("F_Princ_Label24_caption%1").arg(i)), frame);
        l->setWordWrap(true);
        if (i == firstLine) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        fv->addWidget(l);
    }
    // The optional extra widget goes below the texts inside the same frame.
    if (extra)
        fv->addWidget(extra);
    v->addWidget(frame);
    v->addStretch();
    return page;
}

// The expand and collapse actions are shared by the block and item menus, so enabling or renaming
// them affects both.
void TF_Principal::buildMenus()
{
    m_listMenu = new QMenu(this);
    m_listMenu->setObjectName(QStringLiteral("PopupLista"));
    for (const char *n : {"M_EDIT_DATA", "M_UPDATE_DATA", "M_REFRESH"})
        m_listMenu->addAction(m_actions.value(QLatin1String(n)));
    m_blockMenu = new QMenu(this);
    m_blockMenu->setObjectName(QStringLiteral("PopupBloques"));
    QMenu *update = m_blockMenu->addMenu(Icons::icon(QStringLiteral("central_unit")), QString());
    update->setObjectName(QStringLiteral("M_UPDATE_CU"));
    for (const char *n : {"M_UPD_USERS", "M_UPD_CONFIG", "M_UPD_ALL"})
        update->addAction(m_actions.value(QLatin1String(n)));
    m_blockMenu->addAction(m_actions.value(QStringLiteral("L_RECIBIR_CONF")));
    m_blockMenu->addSeparator();
    m_blockMenu->addAction(m_actions.value(QStringLiteral("M_EXPAND")));
    m_blockMenu->addAction(m_actions.value(QStringLiteral("M_COLLAPSE")));
    m_itemMenu = new QMenu(this);
    m_itemMenu->setObjectName(QStringLiteral("PopupItems"));
    m_itemMenu->addAction(m_itemEntry);
    m_itemMenu->addSeparator();
    m_itemMenu->addAction(m_actions.value(QStringLiteral("M_EXPAND")));
    m_itemMenu->addAction(m_actions.value(QStringLiteral("M_COLLAPSE")));
}

// Each action takes its caption from F_Princ_<name>_caption and its hint from F_Princ_<name>_Hint,
// falling back to the caption without ampersands, so "&Test" gives the hint "Test".
void TF_Principal::applyTexts()
{
    setWindowTitle(T("F_Princ_caption"));
    m_blockBar->setWindowTitle(T("F_Princ_TB_BLOCK_caption"));
    m_featureBar->setWindowTitle(T("F_Princ_TB_FEATURES_caption"));
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // M_ITEM is skipped because handleSelection sets its text from the selection.
        if (it.key() == QLatin1String("M_ITEM"))
            continue;
        it.value()->setText(T(QStringLiteral("F_Princ_%1_caption").arg(it.key())));
        const QString hint = Lang::text(QStringLiteral("F_Princ_%1_Hint").arg(it.key()), QString());
        it.value()->setProperty("hint", hint.isEmpty() ? it.value()->text().remove(QLatin1Char('&')) : hint);
    }
    if (QMenu *update = m_blockMenu->findChild<QMenu *>(QStringLiteral("M_UPDATE_CU")))
        update->setTitle(T("F_Princ_M_UPDATE_CU_caption"));
    m_modemCall->setText(T("F_Princ_MODEM_CALL00"));
    // The type list is rebuilt in the current language, which resets the choice; fillBlockPage
    // sets it again for each block.
    m_blockType->clear();
    for (const char *k : {"TIPO_INS1", "TIPO_INS2", "TIPO_INS3"})
        m_blockType->addItem(Lang::message(QLatin1String(k)));
}

// Only operator level 2 changes the layout: the block bar and the control panel and test commands
// are hidden, the tree gives way to the flat block list, and the feature bar gets large icons with
// text underneath.
void TF_Principal::applyLevel()
{
    if (m_state.operatorLevel != 2)
        return;
    m_blockBar->hide();
    m_actions.value(QStringLiteral("B_CONTROL_PANEL"))->setVisible(false);
    m_actions.value(QStringLiteral("B_TEST"))->setVisible(false);
    m_actions.value(QStringLiteral("L_CONTROL"))->setVisible(false);
    m_actions.value(QStringLiteral("L_TEST"))->setVisible(false);
    m_tree->hide();
    m_blockList->show();
    m_featureBar->setIconSize(QSize(32, 32));
    m_featureBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// --- commands state --------------------------------------------------------

void TF_Principal::updateCommands()
{
    // For each action the rule is looked up under the original's name when it is an alias;
    // availability comes from a predicate when one exists, else from the handler being registered,
    // else it is true.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        QAction *a = it.value();
        const QString name = m_aliasOf.value(it.key(), it.key());
        const QString handler = m_handlerOf.value(name);
        bool available = true;
        if (const auto rule = m_availableIf.value(name))
            available = rule();
        else if (!handler.isEmpty())
            available = registry().contains(handler);
        // Enabled only when available and the selection's rule flag allows it; an action without a
        // flag counts as allowed. For example, L_TEST resolves to B_TEST, so both stay disabled
        // while TEST_INSTALLATION is unregistered.
        a->setEnabled(available && m_ruleEnabled.value(m_aliasOf.value(it.key(), it.key()), true));
        // An unavailable command shows the not-available text as tooltip and status tip; an
        // available one shows its hint and no status tip.
        const QString tip = available ? a->property("hint").toString() : T("MainForm_NotAvailable");
        a->setToolTip(tip);
        a->setStatusTip(available ? QString() : tip);
    }
}

bool TF_Principal::hasEditor() const
{
    // True only when the selection shows a list and an editor is registered for that list's kind.
    return m_kind != ItemLists::NoList && EditorRegistry::has(ItemLists::Kind(m_kind));
}

void TF_Principal::run(const QString &handler)
{
    // A name with no registered handler is skipped without notice.
    const Handler h = registry().value(handler);
    if (h)
        h(*this);
}

// --- opening ---------------------------------------------------------------

QString TF_Principal::workFolder() const { return m_state.workFolder; }

bool TF_Principal::openInstallation(const QString &path)
{
    // On a read error the warning is shown and nothing of the window or program state has been
    // changed.
    InstallationOpening opening;
    try {
        opening = InstallationOpening::read(path);
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
        return false;
    }
    if (!opening.recovery.isEmpty())
        Dialogs::instance().information(opening.recovery);
    // The program state takes the folder and name before the tree is filled, because fillTree
    // reads the installation file through workFolder().
    m_state.workFolder = opening.folder;
    m_installation = opening.name;
    m_blockCount = opening.blockCount;
    fillTree(opening.tree);
    m_installLabel->setText(m_installation);
    m_blocksLabel->setText(T("F_Princ_L_NUM_BLOQUES_caption") + QLatin1Char(' ') + m_blockCount);
    m_state.installationName = m_installation;
    if (!opening.port.isEmpty())
        m_state.settings.sysPort = opening.port;
    m_state.modemInstallation = opening.modem;
    setWindowTitle(T("F_Princ_caption") + QStringLiteral(" - ") + m_installation);
    // Selecting the root here does nothing yet, since handleSelection returns while m_opened is
    // false; the explicit call at the end shows its page.
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0)) {
        m_tree->setCurrentItem(root);
        root->setExpanded(true);
    }
    m_opened = true;
    // The automatic test runs only when the setting is on and the installation is not reached by
    // modem.
    if (m_state.settings.autoTestOn() && !m_state.modemInstallation)
        run(QStringLiteral("AUTO_TEST"));
    refreshIcons();
    if (m_state.operatorLevel == 2)
        fillBlockList();
    handleSelection();
    return true;
}

void TF_Principal::fillTree(const InstallationTree &tree)
{
    // Codes and types are rebuilt from the installation file; a read error is swallowed and leaves
    // them empty or partly filled, which later shows blocks as unanswered with type 0.
    m_codes.clear();
    m_types.clear();
    try {
        const InstallationFile axo(workFolder(), m_installation);
        for (const BlockRecord &r : axo.readBlocks()) {
            m_codes.insert(r.name(), r.code());
            m_types.insert(r.name(), axo.blockType(r.name()));
        }
    } catch (const std::exception &) {
    }
    // Signals are blocked so that clearing and refilling the tree fires no selection handling on a
    // half-built tree.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    const TreeNode displayed = tree.displayed(m_words);
    // The displayed tree and the vocabulary keys go side by side: each item
    // keeps the key of its node.
    std::function<QTreeWidgetItem *(const TreeNode &, const TreeNode &, int)> make =
        [&](const TreeNode &shown, const TreeNode &keys, int level) {
            auto *item = new QTreeWidgetItem(QStringList{shown.caption});
            if (level >= 2)
                item->setData(0, kKeyRole, keys.caption);
            for (int i = 0; i < shown.children.size() && i < keys.children.size(); ++i)
                item->addChild(make(shown.children[i], keys.children[i], level + 1));
            return item;
        };
    QTreeWidgetItem *root = make(displayed, tree.root(), 0);
    // The root always shows the installation name, whatever caption the displayed tree gives it.
    root->setText(0, m_installation);
    m_tree->addTopLevelItem(root);
    refreshIcons();
}

void TF_Principal::reloadTree()
{
    // The selection is remembered as a path of indexes and restored by selectPath after the
    // reload, stopping at the deepest node that still exists.
    const QList<int> path = pathOf(m_tree->currentItem());
    // The branches the operator had open stay open: they are remembered by
    // their captions from the root down, which survive the reload.
    QSet<QString> expanded;
    std::function<void(QTreeWidgetItem *, const QString &)> remember = [&](QTreeWidgetItem *item, const QString &at) {
        // A branch is keyed by the newline-joined captions from the root down, for example
        // "\nInst\nBlock1\nDoors"; a renamed node above it loses its branch.
        const QString here = at + QLatin1Char('\n') + item->text(0);
        if (item->isExpanded())
            expanded.insert(here);
        for (int i = 0; i < item->childCount(); ++i)
            remember(item->child(i), here);
    };
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0))
        remember(root, QString());
    // On a load error the warning is shown and the tree, count and selection are left as they
    // were.
    try {
        fillTree(InstallationStore::loadTree(workFolder(), m_installation));
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
        return;
    }
    m_blockCount = InstallationFile(workFolder(), m_installation).countBlocks();
    m_blocksLabel->setText(T("F_Princ_L_NUM_BLOQUES_caption") + QLatin1Char(' ') + m_blockCount);
    std::function<void(QTreeWidgetItem *, const QString &)> reopen = [&](QTreeWidgetItem *item, const QString &at) {
        const QString here = at + QLatin1Char('\n') + item->text(0);
        if (expanded.contains(here))
            item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i)
            reopen(item->child(i), here);
    };
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0)) {
        reopen(root, QString());
        // The root is always expanded after a reload, even if the operator had closed it.
        root->setExpanded(true);
    }
    selectPath(path);
    if (m_state.operatorLevel == 2)
        fillBlockList();
}

void TF_Principal::afterBlocksChanged()
{
    reloadTree();
}

void TF_Principal::refreshIcons()
{
    // The root icon shows whether the installation is reached by modem; each block's icon shows
    // whether its code has answered, a block missing from m_codes being looked up as code -1.
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (root) {
        root->setIcon(0, Icons::icon(m_state.modemInstallation ? QStringLiteral("installation_modem")
                                                               : QStringLiteral("installation")));
        std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
            for (int i = 0; i < item->childCount(); ++i) {
                QTreeWidgetItem *child = item->child(i);
                const QString key = child->data(0, kKeyRole).toString();
                // Components and deeper nodes take the icon of their vocabulary key, or of their
                // caption when they have no key.
                child->setIcon(0, Icons::icon(Icons::forVocabularyKey(key.isEmpty() ? child->text(0) : key)));
                walk(child);
            }
        };
        for (int b = 0; b < root->childCount(); ++b) {
            QTreeWidgetItem *block = root->child(b);
            const int code = m_codes.value(block->text(0), -1);
            block->setIcon(0, Icons::icon(BlockFlags::hasAnswered(code) ? QStringLiteral("block_ok")
                                                                        : QStringLiteral("block_off")));
            walk(block);
        }
    }
    for (int i = 0; i < m_blockList->count(); ++i) {
        QListWidgetItem *it = m_blockList->item(i);
        const int code = it->data(kKeyRole).toInt();
        it->setIcon(Icons::icon(BlockFlags::hasAnswered(code) ? QStringLiteral("block_ok") : QStringLiteral("block_off")));
    }
    // The modem command is shown only for a modem installation.
    m_actions.value(QStringLiteral("B_MODEM"))->setVisible(m_state.modemInstallation);
}

void TF_Principal::fillBlockList()
{
    // Signals are blocked while rebuilding, so clearing the list triggers no block-list selection
    // handling.
    const QSignalBlocker blocker(m_blockList);
    m_blockList->clear();
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!root)
        return;
    for (int b = 0; b < root->childCount(); ++b) {
        const QString name = root->child(b)->text(0);
        // A block absent from m_codes is listed with code 0.
        const int code = m_codes.value(name, 0);
        auto *it = new QListWidgetItem(InstWinRules::blockListCaption(code, name), m_blockList);
        it->setData(kKeyRole, code);
        it->setData(kKeyRole + 1, name);
    }
    refreshIcons();
}

void TF_Principal::activated()
{
    try {
        refreshIcons();
        showCallIndicator(m_state.modemCallActive);
        // malloc_trim asks the C library to give unused heap memory back to the system each time
        // the window is activated.
        malloc_trim(0);
        if (m_state.operatorLevel == 2) {
            // With no row selected the first row is selected, and its row-change signal runs
            // handleBlockListSelection; otherwise the current row is handled again so the list
            // reflects any changes.
            if (m_blockList->currentRow() < 0 && m_blockList->count() > 0)
                m_blockList->setCurrentRow(0);
            else
                handleBlockListSelection();
        } else
            handleSelection();
    } catch (const std::exception &) {
    }
}

void TF_Principal::showCallIndicator(bool on)
{
    m_modemCall->setVisible(on);
    if (on)
        m_callAnimation->start();
    else
        m_callAnimation->stop();
}

// --- tree nodes ------------------------------------------------------------

QList<int> TF_Principal::pathOf(const QTreeWidgetItem *item) const
{
    QList<int> path;
    while (item && item->parent()) {
        path.prepend(item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item)));
        item = item->parent();
    }
    return path;
}

// Climbs to the ancestor whose parent is the root, that is the block; the root or nullptr gives
// nullptr, and a block gives itself.
QTreeWidgetItem *TF_Principal::blockItemOf(QTreeWidgetItem *item) const
{
    if (!item || !item->parent())
        return nullptr;
    while (item->parent() && item->parent()->parent())
        item = item->parent();
    return item;
}

InstWinRules::Node TF_Principal::nodeOf(const QTreeWidgetItem *item) const
{
    InstWinRules::Node node;
    if (!item)
        return node;
    // The level is the path length: 0 for the root, 1 for a block, 2 for a component.
    node.level = int(pathOf(item).size());
    node.caption = item->text(0);
    node.key = item->data(0, kKeyRole).toString();
    if (const QTreeWidgetItem *b = blockItemOf(const_cast<QTreeWidgetItem *>(item)))
        node.block = b->text(0);
    return node;
}

QString TF_Principal::selectedBlock() const
{
    if (m_state.operatorLevel == 2) {
        const QListWidgetItem *it = m_blockList->currentItem();
        // At level 2 the block comes from the list row's stored name, since no tree node is
        // selected.
        return it ? it->data(kKeyRole + 1).toString() : QString();
    }
    return nodeOf(m_tree->currentItem()).block;
}

std::optional<int> TF_Principal::selectedBlockCode() const
{
    const QString block = selectedBlock();
    // Empty when no block is selected or its code could not be read.
    if (block.isEmpty() || !m_codes.contains(block))
        return std::nullopt;
    return m_codes.value(block);
}

QString TF_Principal::selectedKey() const
{
    // At level 2 every list shown is the users list, whatever block is chosen.
    if (m_state.operatorLevel == 2)
        return QStringLiteral("USR");
    return nodeOf(m_tree->currentItem()).key;
}

QString TF_Principal::captionLine() const { return m_captionLine->text(); }

// 0 when the block's type could not be read.
int TF_Principal::blockTypeOf(const QString &block) const { return m_types.value(block, 0); }

InstallationTree TF_Principal::vocabularyTree() const
{
    // The current captions are turned back into vocabulary keys through m_words, so the written
    // files keep the order and names shown in the tree.
    std::function<TextTree(const QTreeWidgetItem *)> take = [&](const QTreeWidgetItem *item) {
        TextTree node(item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            node.children << take(item->child(i));
        return node;
    };
    const QTreeWidgetItem *root = m_tree->topLevelItem(0);
    TextTree displayed = root ? take(root) : TextTree(m_installation);
    return InstallationTree(InstallationTree::buildVocabulary(displayed, m_words));
}

void TF_Principal::writeTreeFiles()
{
    // Nothing is written before an installation has been opened.
    if (!m_opened)
        return;
    vocabularyTree().write(workFolder(), m_installation);
}

void TF_Principal::selectPath(const QList<int> &path)
{
    QTreeWidgetItem *item = m_tree->topLevelItem(0);
    // Walks child indexes from the root; an index outside the current node stops the walk there,
    // so an empty path or a shorter tree selects the root or the deepest match.
    for (int i : path) {
        if (!item || i < 0 || i >= item->childCount())
            break;
        item = item->child(i);
    }
    if (!item)
        return;
    // Setting the item already current emits no change signal, so handleSelection is called
    // directly to refresh the page.
    if (m_tree->currentItem() == item)
        handleSelection();
    else
        m_tree->setCurrentItem(item);
}

bool TF_Principal::dropComponent(QTreeWidgetItem *source, QTreeWidgetItem *target)
{
    const QList<int> from = pathOf(source);
    const QList<int> to = pathOf(target);
    // The rule is checked again here, since the method can be called without a drag.
    if (!InstWinRules::canMoveComponent(from, to))
        return false;
    QTreeWidgetItem *block = source->parent();
    const bool expanded = source->isExpanded();
    const QSignalBlocker blocker(m_tree);
    // from[1] is the source's index within its block. The target's index is read after the source
    // is taken out, so the source lands just before the target: moving child 0 onto child 2 leaves
    // the target at 1 and puts the source at 1; moving child 2 onto child 0 puts the source at 0.
    block->takeChild(from[1]);
    block->insertChild(block->indexOfChild(target), source);
    // The source's open or closed state is put back after the move.
    source->setExpanded(expanded);
    m_tree->setCurrentItem(source);
    // The new order is kept at once, so that an operation of the store that
    // reads the tree files next cannot bring the old order back.
    try {
        writeTreeFiles();
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
    }
    // Called directly because the change signal was blocked while the source was moved.
    handleSelection();
    return true;
}

// --- selection -----------------------------------------------------------------

void TF_Principal::handleSelection()
{
    // At level 2 the block list drives the pages, and before opening there is nothing to select.
    if (m_state.operatorLevel == 2 || !m_opened)
        return;
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    const InstWinRules::Node node = nodeOf(item);
    InstWinRules::Session session;
    // The CU is asked for only while a session is open; the selection rules decide what may be
    // sent from it.
    session.open = m_state.cuSessionOpen;
    if (session.open && sessionCu())
        session.cu = sessionCu()();
    std::optional<int> code;
    if (!node.block.isEmpty() && m_codes.contains(node.block))
        code = m_codes.value(node.block);
    m_selection = InstWinRules::select(node, m_installation, m_words, session, code);
    const InstWinRules::Selection &s = m_selection;
    m_captionLine->setText(s.captionLine);
    m_kind = s.listKind;

    // The rules' flags feed m_ruleEnabled, which updateCommands combines with each command's
    // availability.
    m_ruleEnabled[QStringLiteral("B_NEW_COMPONENT")] = s.newComponent;
    m_ruleEnabled[QStringLiteral("B_DELETE_COMPONENT")] = s.deleteComponent;
    m_ruleEnabled[QStringLiteral("B_DELETE_BLOCK")] = s.deleteBlock;
    m_ruleEnabled[QStringLiteral("B_RELES")] = s.relays;
    for (const char *n : {"M_UPD_USERS", "M_UPD_CONFIG", "M_UPD_ALL", "L_RECIBIR_CONF"})
        m_ruleEnabled[QLatin1String(n)] = s.updateCu;
    for (const char *n : {"B_UPAXO", "M_UPDATE_DATA"})
        m_ruleEnabled[QLatin1String(n)] = s.upAxo;
    // The item menu entry needs both its own flag and the upAxo flag.
    m_ruleEnabled[QStringLiteral("M_ITEM")] = s.itemEntryEnabled && s.upAxo;
    m_itemEntry->setText(s.itemEntryText);
    m_actions.value(QStringLiteral("B_FUSER"))->setVisible(s.findUserVisible);
    m_actions.value(QStringLiteral("B_IMEX"))->setVisible(s.importExportVisible);
    m_actions.value(QStringLiteral("B_IE"))->setVisible(s.importExportVisible);
    if (!s.findUserVisible)
        m_findBar->hide();

    if (s.page == InstWinRules::Page::Block)
        fillBlockPage(node.block);
    if (s.page == InstWinRules::Page::List) {
        // A read error restores the cursor, empties the list with a count of 0, still switches to
        // the list page and updates the commands before warning, so no stale rows stay on screen.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            showList(ItemLists::readList(m_kind, workFolder(), m_installation, node.block, blockTypeOf(node.block)));
        } catch (const std::exception &e) {
            QApplication::restoreOverrideCursor();
            m_listView->clear();
            m_objects->setText(T("F_Princ_L_OBJETOS_caption") + QStringLiteral(" 0"));
            updateCommands();
            m_pages->setCurrentWidget(m_pageOf.value(int(s.page)));
            Dialogs::instance().warning(QString::fromStdString(e.what()));
            return;
        }
        QApplication::restoreOverrideCursor();
    }
    m_pages->setCurrentWidget(m_pageOf.value(int(s.page)));
    updateCommands();
}

void TF_Principal::refreshSelection()
{
    if (m_state.operatorLevel == 2)
        handleBlockListSelection();
    else
        handleSelection();
}

void TF_Principal::handleBlockListSelection()
{
    const QListWidgetItem *it = m_blockList->currentItem();
    if (!it)
        return;
    const QString block = it->data(kKeyRole + 1).toString();
    m_captionLine->setText(m_installation + QStringLiteral(" : ") + it->text());
    m_kind = ItemLists::KindUSR;
    InstWinRules::Session session;
    session.open = m_state.cuSessionOpen;
    if (session.open && sessionCu())
        session.cu = sessionCu()();
    // Sending is allowed when no CU session is open, or when the session's CU code equals this
    // row's block code.
    const bool up = !session.open || (session.cu && *session.cu == it->data(kKeyRole).toInt());
    m_ruleEnabled[QStringLiteral("B_UPAXO")] = up;
    m_ruleEnabled[QStringLiteral("M_UPDATE_DATA")] = up;
    // The users list at level 2 offers find but not the import and export commands.
    m_actions.value(QStringLiteral("B_FUSER"))->setVisible(true);
    m_actions.value(QStringLiteral("B_IMEX"))->setVisible(false);
    m_actions.value(QStringLiteral("B_IE"))->setVisible(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        showList(ItemLists::readLevel2Users(workFolder(), m_installation, block, blockTypeOf(block)));
    } catch (const std::exception &e) {
        QApplication::restoreOverrideCursor();
        Dialogs::instance().warning(QString::fromStdString(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    m_pages->setCurrentWidget(m_pageOf.value(int(InstWinRules::Page::List)));
    updateCommands();
}

void TF_Principal::showList(const ItemLists::ItemList &list)
{
    m_list = list;
    const bool level2 = m_state.operatorLevel == 2;
    // A progress bar is shown only for user lists longer than 200 rows, and it advances every 250
    // rows.
    const bool progress = list.kind == ItemLists::KindUSR && list.rows.size() > 200;
    // Painting is held back while the rows are built and added in one call.
    m_listView->setUpdatesEnabled(false);
    m_listView->clear();
    m_listView->setColumnCount(int(list.columns.size()));
    QStringList captions;
    for (const ItemLists::Column &c : list.columns)
        captions << c.caption;
    m_listView->setHeaderLabels(captions);
    for (int i = 0; i < list.columns.size(); ++i)
        m_listView->setColumnWidth(i, list.columns[i].width);
    if (progress) {
        m_progress->setRange(0, int(list.rows.size()));
        m_progress->setValue(0);
        m_progress->show();
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(list.rows.size());
    const QColor red(0xc6, 0x28, 0x28);
    int n = 0;
    for (const ItemLists::ListRow &row : list.rows) {
        auto *item = new QTreeWidgetItem(row.cells);
        if (row.icon != ItemLists::RowIcon::None)
            item->setIcon(0, rowIcon(row.icon));
        for (int c = 0; c < row.cells.size(); ++c) {
            switch (ItemLists::cellStyle(row.cells[c], list.kind, level2)) {
            case ItemLists::CellStyle::Plain:
                break;
            case ItemLists::CellStyle::Red:
                item->setForeground(c, red);
                break;
            case ItemLists::CellStyle::RedItalic: {
                item->setForeground(c, red);
                QFont f = m_listView->font();
                f.setItalic(true);
                item->setFont(c, f);
                break;
            }
            }
        }
        items << item;
        if (progress && ++n % 250 == 0)
            m_progress->setValue(n);
    }
    m_listView->addTopLevelItems(items);
    // The given widths are the least a column gets: the row icon is added to
    // the first, and a column whose texts are wider grows to show them.
    const bool icons = !list.rows.isEmpty() && list.rows.first().icon != ItemLists::RowIcon::None;
    for (int i = 0; i < list.columns.size(); ++i) {
        const int least = list.columns[i].width + (i == 0 && icons ? 22 : 0);
        m_listView->resizeColumnToContents(i);
        m_listView->setColumnWidth(i, std::max(least, std::min(m_listView->columnWidth(i), 320)));
    }
    m_listView->setUpdatesEnabled(true);
    m_progress->hide();
    // The count shown is the list's own count, which need not equal the number of rows.
    m_objects->setText(T("F_Princ_L_OBJETOS_caption") + QLatin1Char(' ') + QString::number(list.count));
}

void TF_Principal::fillBlockPage(const QString &block)
{
    // The page starts with the name, an empty code and the third type, so a block without a record
    // shows those and saveBlock refuses it.
    m_blockRecord.clear();
    m_blockName->setText(block);
    m_blockCode->clear();
    m_blockType->setCurrentIndex(2);
    try {
        const InstallationFile axo(workFolder(), m_installation);
        if (const std::optional<BlockRecord> r = axo.blockRecord(block)) {
            // The record's bytes are kept for saveBlock, which rebuilds the record from them; the
            // code is zero-padded to two digits, so 7 shows as "07".
            m_blockRecord = r->bytes();
            m_blockCode->setText(QStringLiteral("%1").arg(r->code(), 2, 10, QLatin1Char('0')));
            // The stored text may be in another language than the current
            // one; the type it names is shown, the third when it names none.
            const int type = StoreTexts::blockTypeOf(r->text(BlockRecord::TypeText));
            if (type == 1 || type == 2)
                m_blockType->setCurrentIndex(type - 1);
        }
        const bool hasAct = SharedTables::hasComponent(workFolder(), TableFamilies::blockPrefix(m_installation, block),
                                                       QStringLiteral("ACT"));
        // The restrictions button shows only for a block that has an ACT component.
        m_actions.value(QStringLiteral("B_RESTRICTIONS"))->setVisible(hasAct);
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
    }
}

QStringList TF_Principal::selectedRowKey() const
{
    const QTreeWidgetItem *item = m_listView->currentItem();
    if (!item)
        return {};
    // The first two cells of the current row; the second is empty for a single-column list.
    return {item->text(0), item->columnCount() > 1 ? item->text(1) : QString()};
}

// --- commands --------------------------------------------------------------

void TF_Principal::runEdit()
{
    if (!hasEditor())
        return;
    // The wait cursor lasts until the editor has been opened and this scope ends.
    FormKit::WaitCursor wait;
    EditorRegistry::open(ItemLists::Kind(m_kind), *this);
}

void TF_Principal::addComponent()
{
    const InstWinRules::Node node = nodeOf(m_tree->currentItem());
    // Only a block node (level 1) takes a new component; other nodes give a warning.
    if (node.level != 1) {
        Dialogs::instance().warning(T("F_Princ_MENSA01"));
        return;
    }
    TF_Componente chooser(TF_Componente::Add, this);
    if (chooser.exec() != QDialog::Accepted || chooser.chosenItem().isEmpty())
        return;
    // The tree files are written first, so the store works on the order shown in the tree, and the
    // tree is reloaded after a success.
    writeTreeFiles();
    const StoreOutcome outcome =
        InstallationStore::addComponent(workFolder(), m_installation, node.block, chooser.chosenItem());
    if (!outcome) {
        Dialogs::instance().warning(outcome.message);
        return;
    }
    reloadTree();
}

void TF_Principal::deleteComponent()
{
    const InstWinRules::Node node = nodeOf(m_tree->currentItem());
    // As with adding, removal works only from a block node.
    if (node.level != 1) {
        Dialogs::instance().warning(T("F_Princ_MENSA05"));
        return;
    }
    TF_Componente chooser(TF_Componente::Delete, this);
    if (chooser.exec() != QDialog::Accepted || chooser.chosenItem().isEmpty())
        return;
    writeTreeFiles();
    const StoreOutcome outcome =
        InstallationStore::removeComponent(workFolder(), m_installation, node.block, chooser.chosenItem());
    if (!outcome) {
        Dialogs::instance().warning(outcome.message);
        return;
    }
    reloadTree();
    // The note names the removed component by its vocabulary word, or by the chosen item when
    // Components does not know it.
    const Components::Component *removed = Components::byItem(chooser.chosenItem());
    StatusNote::show(this, T("F_Princ_MENSA_COMP_REMOVED") + QLatin1Char(' ') + node.block + QStringLiteral(": ")
                               + (removed ? m_words.value(QLatin1String(removed->word)) : chooser.chosenItem()));
}

void TF_Principal::deleteBlock()
{
    const InstWinRules::Node node = nodeOf(m_tree->currentItem());
    // Nothing happens unless a block node is selected, a question is set and it answers true.
    if (node.level != 1 || !deleteQuestion())
        return;
    if (!deleteQuestion()(*this, node.block))
        return;
    writeTreeFiles();
    const StoreOutcome outcome = InstallationStore::deleteBlock(workFolder(), m_installation, node.block);
    if (!outcome) {
        Dialogs::instance().warning(outcome.message);
        return;
    }
    reloadTree();
    // The deleted block's path no longer exists, so the root is selected.
    selectPath({});
    QString error;
    if (!m_state.saveSettings(&error))
        Dialogs::instance().warning(error);
}

void TF_Principal::saveBlock()
{
    // A record of the expected size exists only after fillBlockPage read one for the shown block.
    if (m_blockRecord.size() != BlockRecord::kSize)
        return;
    bool ok = false;
    const int code = m_blockCode->text().trimmed().toInt(&ok);
    // A code outside 0 to 63 or not a number is refused before anything is stored.
    if (!ok || code < 0 || code > 63) {
        Dialogs::instance().warning(Lang::text(QStringLiteral("STORE_CODE_RANGE")));
        return;
    }
    const BlockRecord current = BlockRecord::fromBytes(m_blockRecord);
    BlockRecord rebuilt = current;
    rebuilt.setText(BlockRecord::TypeText, m_blockType->currentText());
    rebuilt.setCode(code);
    // Both the stored and the rebuilt record go to the store.
    const StoreOutcome outcome = InstallationStore::saveBlockValues(workFolder(), m_installation, current, rebuilt);
    if (!outcome) {
        Dialogs::instance().warning(outcome.message);
        return;
    }
    reloadTree();
    StatusNote::show(this, T("F_Princ_MENSA_BLOCK_SAVED") + QLatin1Char(' ') + current.name());
}

void TF_Principal::copyInstallation()
{
    const QString target = Dialogs::instance().saveFile(T("F_Princ_B_COPY_INST_caption").remove(QLatin1Char('&')),
                                                        workFolder(), QStringLiteral("AXO Install Files|*.axo"));
    // An empty name means the dialog was cancelled.
    if (target.isEmpty())
        return;
    // The copy's installation file is the chosen name with ".axo" added when it lacks it.
    if (QFileInfo::exists(InstallationStore::installationFileOf(target))) {
        Dialogs::instance().warning(T("F_Princ_MENSA07"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    writeTreeFiles();
    const StoreOutcome outcome = InstallationStore::copyInstallation(workFolder(), m_installation, target);
    // The cursor is restored before the outcome is shown, whether the copy worked or not.
    QApplication::restoreOverrideCursor();
    if (!outcome) {
        Dialogs::instance().warning(outcome.message);
        return;
    }
    // The store's confirmation names the file actually written and how many files were copied.
    StatusNote::show(this, outcome.message.isEmpty()
                               ? T("F_Princ_MENSA_COPIED") + QLatin1Char(' ') + QDir::toNativeSeparators(target)
                               : outcome.message);
}

void TF_Principal::goToRestrictions()
{
    QTreeWidgetItem *block = blockItemOf(m_tree->currentItem());
    if (!block)
        return;
    // Depth-first search below the block for the first node whose key is PRO.
    std::function<QTreeWidgetItem *(QTreeWidgetItem *)> find = [&](QTreeWidgetItem *item) -> QTreeWidgetItem * {
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem *c = item->child(i);
            if (c->data(0, kKeyRole).toString() == QLatin1String("PRO"))
                return c;
            if (QTreeWidgetItem *f = find(c))
                return f;
        }
        return nullptr;
    };
    if (QTreeWidgetItem *pro = find(block)) {
        // Making the node current runs handleSelection through the change signal, which sets the
        // list kind before runEdit reads it.
        m_tree->setCurrentItem(pro);
        if (EditorRegistry::has(ItemLists::KindPRO))
            runEdit();
    }
}

void TF_Principal::usersManagement()
{
    // Only blocks with access control have users to manage.
    bool any = false;
    // The search stops at the first block with an ACT component; a block whose check throws counts
    // as having none.
    for (auto it = m_codes.cbegin(); it != m_codes.cend() && !any; ++it) {
        try {
            any = SharedTables::hasComponent(workFolder(), TableFamilies::blockPrefix(m_installation, it.key()),
                                             QStringLiteral("ACT"));
        } catch (const std::exception &) {
        }
    }
    if (!any) {
        Dialogs::instance().warning(T("F_Princ_MENSA06"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    run(QStringLiteral("USERS_MANAGEMENT"));
    QApplication::restoreOverrideCursor();
}

void TF_Principal::controlPanel()
{
    // Refused while a CU session is open; the message window explains why.
    if (m_state.cuSessionOpen) {
        Dialogs::instance().messageWindow(T("F_Princ_MAINT00"), T("F_Princ_MAINT01"));
        return;
    }
    run(QStringLiteral("CONTROL_PANEL"));
}

void TF_Principal::findInList(bool down)
{
    const QString text = m_findText->text();
    const int count = m_listView->topLevelItemCount();
    if (text.isEmpty() || count == 0)
        return;
    const QTreeWidgetItem *current = m_listView->currentItem();
    // The search starts one row past the current one in the chosen direction and does not wrap:
    // from row 5 downwards it checks rows 6 onwards; with no current row, downwards starts at row
    // 0.
    int start = current ? m_listView->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(current)) : -1;
    for (int i = start + (down ? 1 : -1); down ? i < count : i >= 0; i += down ? 1 : -1) {
        QTreeWidgetItem *item = m_listView->topLevelItem(i);
        // A row matches when its first or second cell contains the text, ignoring case; when no
        // row matches the program beeps.
        if (item->text(0).contains(text, Qt::CaseInsensitive) ||
            (item->columnCount() > 1 && item->text(1).contains(text, Qt::CaseInsensitive))) {
            m_listView->setCurrentItem(item);
            m_listView->scrollToItem(item);
            return;
        }
    }
    QApplication::beep();
}

void TF_Principal::treeMenu(const QPoint &pos)
{
    // The right-clicked node is made current first, so m_selection, which chooses the menu,
    // belongs to it.
    if (QTreeWidgetItem *item = m_tree->itemAt(pos))
        m_tree->setCurrentItem(item);
    QMenu *menu = m_selection.blockMenu ? m_blockMenu : m_itemMenu;
    menu->popup(m_tree->viewport()->mapToGlobal(pos));
}

void TF_Principal::listMenu(const QPoint &pos)
{
    m_listMenu->popup(m_listView->viewport()->mapToGlobal(pos));
}

// --- closing ---------------------------------------------------------------

void TF_Principal::closeEvent(QCloseEvent *event)
{
    try {
        // The CU session is ended before the close is weighed, even if the close is then refused.
        if (m_state.cuSessionOpen)
            run(QStringLiteral("END_CU_SESSION"));
        // While registering is active the window stays open and the operator is told why.
        if (m_state.registeringActive) {
            Dialogs::instance().messageWindow(T("F_INCID_ENA00"), T("F_INCID_ENA01"));
            event->ignore();
            return;
        }
        // After the close is allowed, block flags are cleared, a modem call is hung up and the
        // tree files are written, in that order.
        BlockFlags::clearAll();
        if (m_state.modemCallActive)
            run(QStringLiteral("HANG_UP_MODEM"));
        writeTreeFiles();
    } catch (const std::exception &e) {
        Dialogs::instance().warning(QString::fromStdString(e.what()));
    }
    // The close is accepted even when a step above threw, after its warning has been shown.
    event->accept();
}
