/*
 * Builds a modal window that lists the installation's reports in a tree, runs the chosen report on
 * the chosen block into a column list, and writes the shown rows to a spreadsheet. `run` reads the
 * block names first and makes the window only when that succeeds; `prepare` resets it and fills
 * the tree for the operator's level. A report leaf picked in the tree and a block picked in the
 * combo both lead to `refill`, which does nothing until both are set. `m_shown` keeps the last
 * report filled, and export writes it as it stands.
 */
#include "exchange/ui/F_Exp_Exc.h"

#include "common/ui/Icons.h"
#include "exchange/ui/ExchangeWork.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "platform/Spreadsheet.h"
#include "store/InstallationFile.h"
#include "store/TableFamilies.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Each tree item keeps its language key under this role; selectionChanged reads a leaf's key back
// as the report to run.
constexpr int kKeyRole = Qt::UserRole + 1;

} // namespace

TF_Exp_Exc::TF_Exp_Exc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Exp_Exc"));
    setWindowTitle(T("F_Exp_Exc_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("copy")));
    setModal(true);

    auto *heading = new QLabel(T("F_Incidences_MORE00_ExporttoMSExcel1_Caption"), this);
    heading->setObjectName(QStringLiteral("L_HEADER"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt;"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("L_INSTALL"));
    m_title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 11pt; color: #1f4e8c;"));

    auto *blockLabel = new QLabel(T("F_Exp_Exc_Label1_Caption"), this);
    m_blocks = new QComboBox(this);
    m_blocks->setObjectName(QStringLiteral("CB_BLOCK"));
    m_blocks->setEditable(false);
    m_blocks->setMinimumWidth(220);
    blockLabel->setBuddy(m_blocks);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(18, 18));
    m_tree->setMinimumWidth(240);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(false);
    // No columns until a report is filled; refill takes them from the report.
    m_list->setColumnCount(0);

    m_export = new QPushButton(Icons::icon(QStringLiteral("copy")), T("F_Incidences_MORE00_B_XLS_Caption"), this);
    m_export->setObjectName(QStringLiteral("B_XLS"));
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")),
                                  Lang::message(QStringLiteral("STAN_CLOSE")).remove(QLatin1Char('&')), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));

    auto *top = new QHBoxLayout;
    top->addWidget(m_title);
    top->addStretch(1);
    top->addWidget(blockLabel);
    top->addWidget(m_blocks);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 1);
    // Starting widths of 260 pixels for the tree and 900 for the list; stretch factor 1 on the
    // list gives it any extra width.
    splitter->setSizes({260, 900});
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_export);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1180, 640);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { selectionChanged(); });
    // Changing the block reruns the chosen report; before a report is picked refill returns at
    // once.
    connect(m_blocks, &QComboBox::currentIndexChanged, this, [this] { refill(); });
    connect(m_export, &QPushButton::clicked, this, [this] { exportList(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TF_Exp_Exc::prepare(const QString &workFolder, const QString &installation, const QStringList &blocks,
                         int operatorLevel)
{
    m_workFolder = workFolder;
    m_installation = installation;
    m_title->setText(installation);
    m_report.clear();
    // Reset so that an export before any new report writes nothing from an earlier run.
    m_shown = Reports::Report();
    {
        // Signals blocked so that filling the combo does not reach refill; index -1 leaves no
        // block chosen until the operator picks one.
        const QSignalBlocker quiet(m_blocks);
        m_blocks->clear();
        m_blocks->addItems(blocks);
        m_blocks->setCurrentIndex(-1);
    }
    m_list->clear();
    m_list->setColumnCount(0);
    m_list->setHeaderLabels({});
    {
        // Blocked so that building the tree does not fire currentItemChanged and select a report.
        const QSignalBlocker quiet(m_tree);
        m_tree->clear();
        for (const Reports::Group &g : Reports::groupsForLevel(operatorLevel)) {
            auto *group = new QTreeWidgetItem(m_tree, {Lang::text(g.key)});
            group->setIcon(0, Icons::icon(QStringLiteral("work_folder")));
            // Groups carry their key as well, but only a childless item is taken as a report.
            group->setData(0, kKeyRole, g.key);
            for (const QString &key : g.reports) {
                auto *report = new QTreeWidgetItem(group, {Lang::text(key)});
                report->setIcon(0, Icons::icon(QStringLiteral("status")));
                report->setData(0, kKeyRole, key);
            }
        }
        m_tree->expandAll();
    }
}

void TF_Exp_Exc::run(QWidget *parent, const QString &workFolder, const QString &installation, int operatorLevel)
{
    QStringList blocks;
    // A failure reading the installation's blocks is shown and no window opens.
    const QString failure = ExchangeWork::attempt([&] {
        for (const BlockRecord &r : InstallationFile(workFolder, installation).readBlocks())
            blocks << r.name();
    });
    if (!failure.isEmpty()) {
        Dialogs::instance().warning(failure);
        return;
    }
    TF_Exp_Exc window(parent);
    window.prepare(workFolder, installation, blocks, operatorLevel);
    // Maximised before exec, so the modal loop runs on the full-size window; the window lives on
    // the stack and is gone when exec returns.
    window.showMaximized();
    window.exec();
}

void TF_Exp_Exc::selectionChanged()
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    // A group clears the chosen report and leaves the list as it was.
    if (item->childCount() > 0) {
        m_report.clear();
        return;
    }
    // A leaf's key is the report to run on the current block.
    m_report = item->data(0, kKeyRole).toString();
    refill();
}

void TF_Exp_Exc::refill()
{
    // Both a report and a block are needed; picking a report before any block leaves the list as
    // it was.
    if (m_report.isEmpty() || m_blocks->currentIndex() < 0)
        return;
    m_list->clear();
    // Emptied before filling, so a failing fill shows only what it read, not the previous report's
    // rows.
    m_shown = Reports::Report();
    const QString prefix = TableFamilies::blockPrefix(m_installation, m_blocks->currentText());
    // A fill failure becomes text; the columns and rows below are taken from m_shown whether or
    // not the fill finished.
    const QString failure = ExchangeWork::attempt([&] { Reports::fill(m_report, m_workFolder, prefix, m_shown); });
    QStringList titles;
    for (const Reports::Column &c : m_shown.columns)
        titles << c.title;
    m_list->setColumnCount(int(titles.size()));
    m_list->setHeaderLabels(titles);
    // One width per report column, applied after the headers exist.
    for (int c = 0; c < m_shown.columns.size(); ++c)
        m_list->header()->resizeSection(c, m_shown.columns[c].width);
    // Items made without a parent and added in one call.
    QList<QTreeWidgetItem *> items;
    items.reserve(m_shown.rows.size());
    const QIcon rowIcon = Icons::icon(QStringLiteral("copy"));
    for (const QStringList &row : m_shown.rows) {
        auto *item = new QTreeWidgetItem(row);
        item->setIcon(0, rowIcon);
        items << item;
    }
    m_list->addTopLevelItems(items);
    // The rows read before a table failed stay in the list.
    if (!failure.isEmpty())
        Dialogs::instance().warning(failure);
}

void TF_Exp_Exc::exportList()
{
    // Same guard as refill: with no report or no block there is nothing to export.
    if (m_report.isEmpty() || m_blocks->currentIndex() < 0)
        return;
    const QString chosen = Dialogs::instance().saveFile(T("F_Incidences_MORE00_ExporttoMSExcel1_Caption"), m_workFolder,
                                                        Spreadsheet::saveFilter());
    if (chosen.isEmpty())
        return;
    // The name the spreadsheet layer writes, which can differ from the chosen one; the operator is
    // told when it does.
    const QString file = Spreadsheet::xlsxFileName(chosen);
    // Writes m_shown as it stands, so the file matches the list on screen without running the
    // report again.
    const QString failure = ExchangeWork::attempt([&] { Spreadsheet::writeList(file, Reports::toList(m_shown)); });
    if (!failure.isEmpty())
        Dialogs::instance().warning(failure);
    else if (file != chosen)
        Dialogs::instance().information(Lang::text(QStringLiteral("Exchange_WrittenAs")).arg(file));
}
