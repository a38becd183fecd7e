/*
 * A modal dialog that copies blocks from another installation file into the current installation.
 * prepare resets it for a work folder and installation. Choosing a file fills the left list from
 * that file's blocks, kept in m_sources in the same order as its rows. Add asks TF_Load_B_Name for
 * a new name and code and appends the choice to m_chosen, which the right list mirrors row for
 * row. Confirming hands every choice to InstallationStore::loadBlocks, which records the loaded
 * names in m_loaded; run returns those names.
 */
#include "transfer/ui/F_Load_B.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "store/InstallationFile.h"
#include "store/InstallationStore.h"
#include "store/engine/EngineError.h"
#include "transfer/ui/F_Load_B_Name.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Translated text for a language key.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// Zero-pads a code to at least two digits: 7 gives "07", while 123 stays "123".
QString two(int code) { return QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0')); }

// A flat QTreeWidget used as a list with columns. The first two columns start at 80 and 130 pixels
// and are then widened to fit their titles.
QTreeWidget *list(const char *name, const QStringList &headers, QWidget *parent)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(headers);
    l->header()->resizeSection(0, 80);
    l->header()->resizeSection(1, 130);
    // Every title shows whole, in any language.
    const QFontMetrics metrics(l->header()->font());
    // The last column is left out of the loop and keeps the header's own sizing. For example, a
    // column-1 title 150 pixels wide takes that column from 130 to 166.
    for (int c = 0; c < headers.size() - 1; ++c)
        l->header()->resizeSection(c, qMax(l->header()->sectionSize(c), metrics.horizontalAdvance(headers[c]) + 16));
    return l;
}

} // namespace

// The layout runs top to bottom: the target installation, the file chooser row, then the source
// list, the Add and Remove buttons and the chosen list side by side, and last the OK and Cancel
// buttons.
TF_Load_B::TF_Load_B(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Load_B"));
    setWindowTitle(T("F_Load_B_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("block")));
    setModal(true);

    m_target = new QLabel(this);
    m_target->setObjectName(QStringLiteral("L_INSTALL"));
    m_target->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *choose = new QPushButton(Icons::icon(QStringLiteral("open")), T("F_Load_B_SpeedButton1_Caption"), this);
    choose->setObjectName(QStringLiteral("SpeedButton1"));
    connect(choose, &QPushButton::clicked, this, &TF_Load_B::SpeedButton1Click);
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("E_PATH"));
    m_pathEdit->setReadOnly(true);

    m_list1 = list("Lista1", {T("F_Load_B_Lista1_Column00"), T("F_Load_B_Lista1_Column01"), T("F_Load_B_Lista1_Column02")}, this);
    m_list2 = list("Lista2", {T("F_Load_B_Lista2_Column00"), T("F_Load_B_Lista2_Column01"), T("F_Load_B_Lista2_Column02"),
                              T("F_Load_B_Lista2_Column03")}, this);
    // Double-clicking a source row does the same as Add.
    connect(m_list1, &QTreeWidget::itemDoubleClicked, this, [this] { AddClick(); });

    auto *add = new QPushButton(Icons::icon(QStringLiteral("nav_next")), T("F_Load_B_Add_Caption"), this);
    add->setObjectName(QStringLiteral("Add"));
    connect(add, &QPushButton::clicked, this, &TF_Load_B::AddClick);
    auto *noAdd = new QPushButton(Icons::icon(QStringLiteral("nav_back")), T("F_Load_B_NoAdd_Caption"), this);
    noAdd->setObjectName(QStringLiteral("NoAdd"));
    connect(noAdd, &QPushButton::clicked, this, &TF_Load_B::NoAddClick);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(noAdd);
    middle->addStretch();

    auto *yes = new QPushButton(Icons::icon(QStringLiteral("ok")), T("F_Load_B_B_YES_Caption"), this);
    yes->setObjectName(QStringLiteral("B_YES"));
    connect(yes, &QPushButton::clicked, this, &TF_Load_B::B_YESClick);
    auto *no = new QPushButton(T("STAN_CANC"), this);
    no->setObjectName(QStringLiteral("B_NO"));
    // Cancel closes without loading anything, so run returns the list that prepare emptied.
    connect(no, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(T("F_Load_B_Label1_Caption"), this));
    top->addWidget(m_target, 1);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(choose);
    pathRow->addWidget(m_pathEdit, 1);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(T("F_Load_B_Label2_Caption"), this), 0, 0);
    lists->addWidget(new QLabel(T("F_Load_B_Label3_Caption"), this), 0, 2);
    lists->addWidget(m_list1, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(m_list2, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(pathRow);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(960, 420);
}

// Must run before exec. It clears everything left over from an earlier use of the dialog.
void TF_Load_B::prepare(const QString &workFolder, const QString &installation)
{
    m_folder = Paths::withSlash(workFolder);
    m_installation = installation;
    m_path.clear();
    m_sources.clear();
    m_chosen.clear();
    m_loaded.clear();
    m_target->setText(installation);
    m_pathEdit->clear();
    m_list1->clear();
    m_list2->clear();
}

void TF_Load_B::SpeedButton1Click()
{
    // An empty path means the file dialog was cancelled, and the current file is kept.
    const QString path = Dialogs::instance().openFile(T("F_Load_B_SpeedButton1_Caption"), m_folder,
                                                      QStringLiteral("AXO Install Files|*.axo"));
    if (!path.isEmpty())
        choose(path);
}

// Replaces the source list with the blocks of `path`. The choices already in m_chosen are not
// touched.
void TF_Load_B::choose(const QString &path)
{
    m_path = path;
    m_pathEdit->setText(path);
    m_sources.clear();
    m_list1->clear();
    const QFileInfo info(path);
    QList<BlockRecord> records;
    try {
        // The installation name is taken from the chosen file's path, and its folder becomes the
        // store folder.
        records = InstallationFile(Paths::withSlash(info.absolutePath()), InstallationStore::installationNameOf(path)).readBlocks();
    } catch (const std::exception &) {
        // A file that cannot be read leaves the list empty.
    }
    for (const BlockRecord &r : records) {
        // The list shows at most 49 characters of a name; the block is found
        // by its whole name.
        const Source s{r.name(), r.code(), r.text(BlockRecord::TypeText).left(39)};
        m_sources << s;
        m_list1->addTopLevelItem(new QTreeWidgetItem(QStringList{two(s.code), s.name.left(49), s.type}));
    }
    if (!m_sources.isEmpty())
        m_list1->setCurrentItem(m_list1->topLevelItem(0));
}

void TF_Load_B::AddClick()
{
    // The row index points into m_sources because both were filled in the same order. With no
    // current item the index is -1, and nothing happens.
    const int row = m_list1->indexOfTopLevelItem(m_list1->currentItem());
    if (row < 0 || row >= m_sources.size())
        return;
    const Source &source = m_sources[row];
    QList<BlockRules::UsedBlock> used, pending;
    try {
        // The blocks already used are read again on every Add. On a store error a warning is shown
        // and nothing is added.
        used = BlockRules::usedBlocks(m_folder, m_installation);
    } catch (const StoreError &e) {
        Dialogs::instance().warning(e.text());
        return;
    }
    // Choices not yet loaded are passed to the name dialog as pending, next to the blocks already
    // in the store.
    for (const Chosen &c : m_chosen)
        pending << BlockRules::UsedBlock{c.newName, c.newCode};
    TF_Load_B_Name dialog(this);
    dialog.setValues(source.name, source.code);
    dialog.setUsed(used, pending);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // sourceName keeps the block's name in the file, which is how loadBlocks finds it. newName and
    // newCode are what the block becomes in this installation.
    m_chosen << Chosen{source.name, dialog.newName(), dialog.newCode(), source.type};
    fillChosen();
}

void TF_Load_B::NoAddClick()
{
    const int row = m_list2->indexOfTopLevelItem(m_list2->currentItem());
    if (row < 0 || row >= m_chosen.size())
        return;
    m_chosen.removeAt(row);
    fillChosen();
}

// Rebuilds the chosen list from m_chosen and makes the last row current, so the newest choice
// stays selected.
void TF_Load_B::fillChosen()
{
    m_list2->clear();
    for (const Chosen &c : m_chosen)
        m_list2->addTopLevelItem(new QTreeWidgetItem(QStringList{two(c.newCode), c.newName, c.type, c.sourceName}));
    if (!m_chosen.isEmpty())
        m_list2->setCurrentItem(m_list2->topLevelItem(int(m_chosen.size()) - 1));
}

// With nothing chosen or no file picked, the dialog closes as rejected and run returns an empty
// list.
void TF_Load_B::B_YESClick()
{
    m_loaded.clear();
    if (m_chosen.isEmpty() || m_path.isEmpty()) {
        reject();
        return;
    }
    QList<InstallationStore::LoadChoice> choices;
    for (const Chosen &c : m_chosen)
        choices << InstallationStore::LoadChoice{c.sourceName, c.newName, c.newCode};
    // Both exception kinds are caught before the cursor is restored, so the wait cursor never
    // stays on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    StoreOutcome outcome;
    QString failure;
    try {
        outcome = InstallationStore::loadBlocks(m_folder, m_installation, m_path, choices, &m_loaded);
    } catch (const StoreError &e) {
        failure = e.text();
    } catch (const EngineError &e) {
        failure = e.text();
    }
    QApplication::restoreOverrideCursor();
    // The exception's text comes before the outcome's message, and only one warning is shown.
    if (!failure.isEmpty())
        Dialogs::instance().warning(failure);
    else if (!outcome)
        Dialogs::instance().warning(outcome.message);
    // Blocks loaded before a failure stay loaded: the caller adds them too.
    if (m_loaded.isEmpty() && (!failure.isEmpty() || !outcome))
        return;
    accept();
}

// Builds, prepares and runs the dialog, then returns the names of the blocks that were loaded.
QStringList TF_Load_B::run(QWidget *parent, const QString &workFolder, const QString &installation)
{
    TF_Load_B window(parent);
    window.prepare(workFolder, installation);
    window.exec();
    return window.loadedBlocks();
}
