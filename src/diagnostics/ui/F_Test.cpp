/*
 * Builds the device test dialog. One tab shows the open installation's device tree and another a
 * tree of C.U. nodes built by hand, which can be saved and loaded as text; two lists collect
 * passing and failing result rows. Start turns the shown tree into a TextTree plus the index path
 * to the selected node. It claims the link with beginOperation, closes the system port and walks
 * the tree through a DeviceTester, which reports each visited node to the header labels and each
 * row to the lists. The system port is reopened only if it was open before. The cross button
 * checks a C.U.'s stored block against the unit with Verify inside a CuBracket. setRunning keeps
 * the buttons in step with m_running.
 */
#include "diagnostics/ui/F_Test.h"

#include "common/ui/Icons.h"
#include "diagnostics/DeviceTest.h"
#include "diagnostics/DeviceTester.h"
#include "diagnostics/DeviceTree.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "store/AtomicFile.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "transfer/CuBracket.h"
#include "transfer/RecordKind.h"
#include "transfer/Verify.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Each result list has four columns. The first three start at 60, 110 and 160 pixels wide, and the
// fourth keeps its default width.
QTreeWidget *resultList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({T("F_Test_Lista_COL00"), T("F_Test_Lista_COL01"), T("F_Test_Lista_COL02"), T("F_Test_Lista_COL03")});
    list->header()->resizeSection(0, 60);
    list->header()->resizeSection(1, 110);
    list->header()->resizeSection(2, 160);
    return list;
}

} // namespace

TF_Test::TF_Test(ProgramState &state, Link &link, CuCommands &commands, QWidget *parent)
    : QDialog(parent),
      m_state(state),
      m_link(link),
      m_commands(commands)
{
    setObjectName(QStringLiteral("F_Test"));
    setWindowTitle(T("F_Test_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("test")));

    // Every button made here has autoDefault turned off, so none of them becomes the dialog's
    // default button when it takes focus. A null hint leaves the tooltip unset.
    auto button = [this](const char *name, const char *caption, const char *hint, const char *icon) {
        auto *b = new QPushButton(Icons::icon(QLatin1String(icon)), T(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if (hint)
            b->setToolTip(T(hint));
        return b;
    };

    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu1"));
    QAction *startTest = menu->addAction(T("F_Test_StartTest_Caption"));
    startTest->setObjectName(QStringLiteral("StartTest1"));
    connect(startTest, &QAction::triggered, this, &TF_Test::B_STARTClick);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    m_node = new QLabel(this);
    m_node->setObjectName(QStringLiteral("L_NODE"));
    m_parent = new QLabel(this);
    m_parent->setObjectName(QStringLiteral("L_PARENT"));
    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    // A range of 0 to 0 makes the bar an endless busy indicator. setRunning shows it only while a
    // test runs.
    m_animation->setRange(0, 0);
    m_animation->setTextVisible(false);
    m_animation->setFixedWidth(120);
    m_animation->setVisible(false);
    auto *head = new QHBoxLayout;
    head->addWidget(m_status);
    head->addSpacing(12);
    head->addWidget(m_parent);
    head->addWidget(m_node, 1);
    head->addWidget(m_animation);

    // Page 1: the devices of the open installation.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_installationTree = new QTreeWidget(this);
    m_installationTree->setObjectName(QStringLiteral("Arbol"));
    m_installationTree->setHeaderHidden(true);
    m_pages->addTab(m_installationTree, T("F_Test_TabSheet1_Caption"));

    // Page 2: the tree defined by hand.
    auto *definedPage = new QWidget(this);
    definedPage->setObjectName(QStringLiteral("TabSheet2"));
    m_defined = new QTreeWidget(definedPage);
    m_defined->setObjectName(QStringLiteral("Arbol_TOTAL"));
    m_defined->setHeaderHidden(true);
    // The hand-built tree always starts with this one root item. B_NEW_CUClick adds C.U. nodes
    // under it, and B_DEL_CUClick never removes it.
    m_defined->addTopLevelItem(new QTreeWidgetItem(QStringList{T("F_Test_ROOT")}));
    m_cu = new QLineEdit(definedPage);
    m_cu->setObjectName(QStringLiteral("E_CU"));
    m_cu->setMaxLength(2);
    m_cu->setFixedWidth(48);
    m_cu->installEventFilter(this);
    m_newCu = button("B_NEW_CU", "F_Test_B_NEW_CU_Caption", "F_Test_B_NEW_CU_Hint", "central_unit");
    m_delCu = button("B_DEL_CU", "F_Test_B_DEL_CU_Caption", "F_Test_B_DEL_CU_Hint", "close");
    m_save = button("B_SAVE", "F_Test_B_SAVE_Caption", "F_Test_B_SAVE_Hint", "nav_save");
    m_load = button("B_LOAD", "F_Test_B_LOAD_Caption", "F_Test_B_LOAD_Hint", "open");
    m_cross = button("B_CROSS", "F_Test_B_CROSS_Caption", nullptr, "status");
    const QString dashes(30, QLatin1Char('-'));
    // The cross hint is framed by a line of 30 dashes above and below.
    m_cross->setToolTip(dashes + QLatin1Char('\n') + T("F_Test_B_CROSS_Hint") + QLatin1Char('\n') + dashes);
    connect(m_newCu, &QPushButton::clicked, this, &TF_Test::B_NEW_CUClick);
    connect(m_delCu, &QPushButton::clicked, this, &TF_Test::B_DEL_CUClick);
    connect(m_save, &QPushButton::clicked, this, &TF_Test::B_SAVEClick);
    connect(m_load, &QPushButton::clicked, this, &TF_Test::B_LOADClick);
    connect(m_cross, &QPushButton::clicked, this, &TF_Test::B_CROSSClick);
    auto *cuLabel = new QLabel(T("F_Test_Label_CU_Caption"), definedPage);
    cuLabel->setObjectName(QStringLiteral("L_CU"));
    auto *tools = new QHBoxLayout;
    tools->addWidget(cuLabel);
    tools->addWidget(m_cu);
    tools->addWidget(m_newCu);
    tools->addWidget(m_delCu);
    tools->addStretch(1);
    tools->addWidget(m_save);
    tools->addWidget(m_load);
    tools->addWidget(m_cross);
    auto *definedLayout = new QVBoxLayout(definedPage);
    definedLayout->addLayout(tools);
    definedLayout->addWidget(m_defined, 1);
    m_pages->addTab(definedPage, T("F_Test_TabSheet2_Caption"));
    // The save, load, cross and delete buttons depend on the current tab and on the selection, so
    // both changes re-run updateButtons.
    connect(m_pages, &QTabWidget::currentChanged, this, &TF_Test::updateButtons);
    connect(m_defined, &QTreeWidget::currentItemChanged, this, &TF_Test::updateButtons);

    m_ok = resultList(this, "Lista");
    m_no = resultList(this, "Lista_NO");
    auto *lists = new QHBoxLayout;
    lists->addWidget(m_ok);
    lists->addWidget(m_no);

    m_start = button("B_START", "F_Test_B_START_Caption", nullptr, "test");
    m_stop = button("B_STOP", "F_Test_B_STOP_Caption", nullptr, "close");
    m_clear = button("B_CLEAR", "F_Test_B_CLEAR_Caption", nullptr, "nav_delete");
    m_close = new QPushButton(Icons::icon(QStringLiteral("exit")), Lang::message(QStringLiteral("STAN_CLOSE")), this);
    m_close->setObjectName(QStringLiteral("B_CLOSE"));
    m_close->setAutoDefault(false);
    connect(m_start, &QPushButton::clicked, this, &TF_Test::B_STARTClick);
    connect(m_stop, &QPushButton::clicked, this, &TF_Test::B_STOPClick);
    connect(m_clear, &QPushButton::clicked, this, &TF_Test::B_CLEARClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_start);
    bottom->addWidget(m_stop);
    bottom->addWidget(m_clear);
    bottom->addStretch(1);
    bottom->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(head);
    layout->addWidget(m_pages, 3);
    layout->addLayout(lists, 2);
    layout->addLayout(bottom);
    resize(760, 640);
    // showStatus(false) sets the colour to red; the idle text then replaces the OFF text but keeps
    // that colour.
    showStatus(false);
    m_status->setText(T("F_Test_STATUS_IDLE"));
    setRunning(false);
}

TF_Test::~TF_Test() = default;

// Copies the captions of column 0 recursively into a TextTree with the same shape. The recursion
// is as deep as the tree.
TextTree TF_Test::textTree(const QTreeWidgetItem *item)
{
    TextTree node(item->text(0));
    node.children.reserve(item->childCount());
    for (int i = 0; i < item->childCount(); ++i)
        node.children.append(textTree(item->child(i)));
    return node;
}

// Rebuilds QTreeWidgetItems from a TextTree, the reverse of textTree. Each node's children are
// attached in one batch.
QTreeWidgetItem *TF_Test::treeItem(const TextTree &node)
{
    auto *item = new QTreeWidgetItem(QStringList{node.caption});
    QList<QTreeWidgetItem *> children;
    children.reserve(node.children.size());
    for (const TextTree &c : node.children)
        children.append(treeItem(c));
    item->addChildren(children);
    return item;
}

// The page is cleared first, so an empty installation name leaves it empty. If DeviceTree throws a
// StoreError, the page also stays empty and only a warning is shown.
void TF_Test::setInstallation(const QString &folder, const QString &installation)
{
    m_folder = folder;
    m_installation = installation;
    m_installationTree->clear();
    if (installation.isEmpty())
        return;
    try {
        QTreeWidgetItem *root = treeItem(DeviceTree::installation(folder, installation, DeviceTest::Words::current()));
        m_installationTree->addTopLevelItem(root);
        root->setExpanded(true);
    } catch (const StoreError &e) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA05") + QLatin1Char(' ') + e.text());
    }
}

// Tab index 0 is the installation page; any other index means the hand-built tree.
QTreeWidget *TF_Test::shownTree() const { return m_pages->currentIndex() == 0 ? m_installationTree : m_defined; }

bool TF_Test::eventFilter(QObject *watched, QEvent *event)
{
    // "C.U. Code :" takes figures; Enter adds the C.U.; any other key that
    // types a character types '0'.
    if (watched == m_cu && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            B_NEW_CUClick();
            return true;
        }
        const QString text = key->text();
        // Only one printable non-digit character is replaced. Digits, and keys whose text is empty
        // or not printable such as Backspace and the arrows, go on to the field's normal handling.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isDigit()) {
            m_cu->insert(QString(DeviceTest::typedCodeKey(text.at(0))));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Test::B_NEW_CUClick()
{
    // An empty code from DeviceTest::cuCode means the typed text is not accepted, and no node is
    // added.
    const QString code = DeviceTest::cuCode(m_cu->text());
    if (code.isEmpty())
        return;
    QTreeWidgetItem *root = m_defined->topLevelItem(0);
    QTreeWidgetItem *node = treeItem(DeviceTest::cuNode(code, DeviceTest::Words::current()));
    root->addChild(node);
    root->setExpanded(true);
    m_defined->setCurrentItem(node);
}

void TF_Test::B_DEL_CUClick()
{
    QTreeWidgetItem *item = m_defined->currentItem();
    if (!item || !item->parent())
        return; // the root stays
    // Deleting the item also removes its children from the tree. The selection changes, so the
    // buttons are updated.
    delete item;
    updateButtons();
}

void TF_Test::B_CLEARClick()
{
    m_ok->clear();
    m_no->clear();
}

void TF_Test::updateButtons()
{
    const bool defined = m_pages->currentIndex() == 1;
    const QTreeWidgetItem *item = m_defined->currentItem();
    // Delete is enabled only for a non-root item and only while no test is running.
    m_delCu->setEnabled(!m_running && item && item->parent());
    for (QPushButton *b : {m_save, m_load, m_cross})
        b->setEnabled(!m_running && defined);
}

void TF_Test::showStatus(bool connected)
{
    m_status->setText(connected ? T("F_Test_STATUS_ON") : T("F_Test_STATUS_OFF"));
    m_status->setStyleSheet(connected ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

void TF_Test::setRunning(bool on)
{
    m_running = on;
    m_start->setEnabled(!on);
    m_stop->setEnabled(on);
    m_clear->setEnabled(!on);
    m_close->setEnabled(!on);
    m_newCu->setEnabled(!on);
    m_animation->setVisible(on);
    updateButtons();
}

void TF_Test::addRow(const DeviceTest::Row &row)
{
    // Successful rows go to m_ok and failed rows to m_no. Each new row becomes current and is
    // scrolled into view.
    QTreeWidget *list = row.success ? m_ok : m_no;
    auto *item = new QTreeWidgetItem(list, {row.result, row.type, row.object, row.cu});
    item->setIcon(0, Icons::icon(row.success ? QStringLiteral("ok") : QStringLiteral("failure")));
    list->setCurrentItem(item);
    list->scrollToItem(item);
}

// Checks in order: registering, then an open C.U. session, then a busy link. The first one that
// holds shows its message and refuses.
bool TF_Test::refusedNow()
{
    if (m_state.registeringActive) {
        Dialogs::instance().messageWindow(Lang::message(QStringLiteral("F_INCID_ENA00")),
                                          Lang::message(QStringLiteral("F_INCID_ENA01")));
        return true;
    }
    if (m_state.cuSessionOpen) {
        Dialogs::instance().messageWindow(T("F_Princ_MAINT00"), T("F_Princ_MAINT01"));
        return true;
    }
    if (m_link.busy() || m_link.operationUnderWay()) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA06"));
        return true;
    }
    return false;
}

void TF_Test::B_STARTClick()
{
    if (m_running || refusedNow())
        return;
    QTreeWidget *tree = shownTree();
    QTreeWidgetItem *selected = tree->currentItem();
    // With no selection there is nothing to start from, and the start is ignored.
    if (!selected || tree->topLevelItemCount() == 0)
        return;
    // The path of the selected node from the root.
    QList<int> path;
    QTreeWidgetItem *root = selected;
    while (root->parent()) {
        path.prepend(root->parent()->indexOfChild(root));
        root = root->parent();
    }
    const TextTree text = textTree(root);

    // beginOperation claims the link for the test. If it fails, nothing has changed yet, so the
    // method can return at once.
    if (!m_link.beginOperation(T("F_Test_Caption"))) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA06"));
        return;
    }
    setRunning(true);
    showStatus(true);
    // The test has a port of its own on the same line.
    const bool systemWasOpen = m_link.systemPort() && m_link.systemPort()->isOpen();
    m_link.closeSystemPort();
    m_tester = std::make_unique<DeviceTester>(m_link);
    QString error;
    if (!m_tester->open(&error)) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA04") + QLatin1Char(' ') + error);
    } else {
        DeviceTester::WalkHooks hooks;
        hooks.visiting = [this](const QString &node, const QString &parent) {
            m_node->setText(node);
            m_parent->setText(parent);
        };
        hooks.result = [this](const DeviceTest::Row &row) { addRow(row); };
        m_tester->walk(text, path, DeviceTest::Words::current(), hooks);
    }
    // The tester is closed and released whether or not its port opened. The system port and
    // endOperation are then handled on both paths.
    m_tester->close();
    m_tester.reset();
    if (systemWasOpen) {
        m_link.setSystemParityFromSettings();
        m_link.openSystemPort();
    }
    m_link.endOperation();
    showStatus(false);
    m_status->setText(T("F_Test_STATUS_END"));
    setRunning(false);
}

void TF_Test::B_STOPClick()
{
    // m_tester exists only inside B_STARTClick, so stopping at any other time does nothing.
    if (m_tester)
        m_tester->stop();
}

void TF_Test::B_SAVEClick()
{
    QTreeWidgetItem *root = m_defined->topLevelItem(0);
    if (!root)
        return;
    const QString path = Dialogs::instance().saveFile(T("F_Test_B_SAVE_Hint"), m_state.workFolder, T("F_Test_FILTER"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    try {
        AtomicFile::write(path, DeviceTest::saveText(textTree(root)));
    } catch (const StoreError &e) {
        Dialogs::instance().warning(T("F_Test_MENSA01") + QLatin1Char(' ') + e.text());
    }
}

void TF_Test::B_LOADClick()
{
    const QString path = Dialogs::instance().openFile(T("F_Test_B_LOAD_Hint"), m_state.workFolder, T("F_Test_FILTER"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QString error;
    std::optional<TextTree> tree;
    // A file that cannot be opened and text that cannot be parsed both end in the same warning,
    // each with its own error text.
    if (!file.open(QIODevice::ReadOnly))
        error = file.errorString();
    else
        tree = DeviceTest::loadText(file.readAll(), &error);
    if (!tree) {
        // The tree shown stays as it was.
        Dialogs::instance().warning(T("F_Test_MENSA00") + QLatin1Char(' ') + error);
        return;
    }
    // A loaded tree replaces the whole hand-built tree, including its root. The new root becomes
    // current.
    m_defined->clear();
    QTreeWidgetItem *root = treeItem(*tree);
    m_defined->addTopLevelItem(root);
    root->setExpanded(true);
    m_defined->setCurrentItem(root);
}

void TF_Test::B_CROSSClick()
{
    if (m_running || refusedNow())
        return;
    // The C.U. node of the selection.
    QTreeWidgetItem *item = m_defined->currentItem();
    // Climbs to the child of the root, which is the C.U. node. If the root itself is selected, or
    // nothing is selected, the warning is shown instead.
    while (item && item->parent() && item->parent()->parent())
        item = item->parent();
    if (!item || !item->parent()) {
        Dialogs::instance().warning(T("F_Test_MENSA02"));
        return;
    }
    const QString cuCaption = item->text(0);
    if (m_installation.isEmpty()) {
        Dialogs::instance().warning(T("F_Test_MENSA04"));
        return;
    }
    bool ok = false;
    // The C.U. number comes from the first two characters of the caption, so "12..." gives 12. If
    // they are not a number, ok is false, no block matches, and the MENSA03 warning follows.
    const int cu = cuCaption.left(2).toInt(&ok);
    QString block;
    QList<int> cus;
    try {
        // Every block code is collected into cus for the bracket, and only the first block whose
        // code matches keeps its name.
        for (const BlockRecord &b : InstallationFile(m_folder, m_installation).readBlocks()) {
            cus << b.code();
            if (ok && b.code() == cu && block.isEmpty())
                block = b.name();
        }
    } catch (const StoreError &e) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA05") + QLatin1Char(' ') + e.text());
        return;
    }
    if (block.isEmpty()) {
        Dialogs::instance().warning(T("F_Test_MENSA03"));
        return;
    }

    Verify::Expected expected;
    QString error;
    // The expected data comes from the installation name joined to the block name with an
    // underscore.
    if (!Verify::expected(m_folder, m_installation + QLatin1Char('_') + block, &expected, &error)) {
        Dialogs::instance().warning(T("F_Test_MENSA05") + QLatin1Char(' ') + error);
        return;
    }
    setRunning(true);
    showStatus(true);
    Verify::Result result;
    QString failure;
    {
        // The bracket lives only inside this scope, so it is gone before the status and buttons
        // are reset.
        CuBracket bracket(m_commands);
        if (!bracket.open(m_installation, cu, cus)) {
            failure = bracket.failureText();
        } else {
            m_link.setCurrentCu(uint8_t(cu));
            result = Verify::run(m_commands, expected);
            // An incomplete run is treated as a failure. Its message is shown and no rows are
            // added.
            if (!result.complete)
                failure = result.message;
        }
    }
    showStatus(false);
    m_status->setText(T("F_Test_STATUS_END"));
    setRunning(false);
    if (!failure.isEmpty()) {
        Dialogs::instance().warning(T("F_Test_MENSA05") + QLatin1Char(' ') + failure);
        return;
    }
    const QString type = T("F_Test_VERIFY_TYPE");
    for (const Verify::Difference &d : std::as_const(result.differences)) {
        // Each difference becomes a failed row whose text depends on its kind: different, missing
        // in the unit, or anything else.
        const char *key = d.what == Verify::Difference::What::Different ? "F_Test_VERIFY00"
            : d.what == Verify::Difference::What::MissingInUnit         ? "F_Test_VERIFY01"
                                                                        : "F_Test_VERIFY02";
        QString object = RecordKinds::name(d.kind);
        // A negative record number means the difference concerns the whole kind, so no number is
        // added.
        if (d.record >= 0)
            object += QLatin1Char(' ') + QString::number(d.record);
        addRow({false, T(key), type, object, cuCaption});
    }
    // When there are no differences, a single success row is added for the C.U.
    if (result.differences.isEmpty())
        addRow({true, T("F_Test_RESULT_OK"), type, T("F_Test_VERIFY03"), cuCaption});
}

void TF_Test::done(int result)
{
    // Closing stops a running walk before its next leaf.
    B_STOPClick();
    QDialog::done(result);
}
