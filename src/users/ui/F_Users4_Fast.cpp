/*
 * Shows a read-only table of the users in the installation's access-control blocks, one block or
 * all at once. The constructor builds the block choice and an empty table. A choice in the combo
 * calls showChoice, which loads rows through UserFastView and refreshes the total. Nothing is
 * loaded until a choice is made.
 */
#include "users/ui/F_Users4_Fast.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/UserFastView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

} // namespace

TF_Users4_Fast::TF_Users4_Fast(const UserWindowContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_Users4_Fast"));
    setWindowTitle(T("F_Users4_Fast_caption"));
    setWindowIcon(Icons::icon(QStringLiteral("user")));
    setSizeGripEnabled(true);

    // Only the context's blocks that UserFastView treats as access control are offered.
    m_blocks = UserFastView::accessControlBlocks(context.folder, context.installation, context.blocks);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FormKit::heading(QStringLiteral("L_HEADING"), T("F_Users4_Fast_Heading"), this));

    auto *top = new QHBoxLayout;
    auto *choiceLabel = new QLabel(T("F_Users4_Fast_SelectBlock"), this);
    choiceLabel->setObjectName(QStringLiteral("L_SELECT"));
    m_choice = new QComboBox(this);
    m_choice->setObjectName(QStringLiteral("CB_BLOCK"));
    m_choice->addItems(m_blocks);
    // The installation name is appended as one extra item after the blocks; showChoice treats its
    // index, m_blocks.size(), as all blocks.
    m_choice->addItem(context.installation); // all blocks
    // No choice at start, so the list stays empty until the user picks one.
    m_choice->setCurrentIndex(-1);
    m_choice->setMinimumContentsLength(16);
    choiceLabel->setBuddy(m_choice);
    top->addWidget(choiceLabel);
    top->addWidget(m_choice);
    top->addStretch(1);
    layout->addLayout(top);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    m_list = new QTreeWidget(pages);
    m_list->setObjectName(QStringLiteral("LISTA"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setUniformRowHeights(true);
    QStringList columns;
    for (const char *key : {"F_Users4_Fast_Col00", "F_Users4_Fast_Col01", "F_Users4_Fast_Col02", "F_Users4_Fast_Col03",
                            "F_Users4_Fast_Col04", "F_Users4_Fast_Col05", "F_Users4_Fast_Col06", "F_Users4_Fast_Col07",
                            "F_Users4_Fast_Col08", "F_Users4_Fast_Col09", "F_Users4_Fast_Col10", "F_Users4_Fast_Col11",
                            "F_Users4_Fast_Col12", "F_Users4_Fast_Col13"})
        columns << T(key);
    m_list->setHeaderLabels(columns);
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pages->addTab(m_list, T("F_Users4_Fast_General"));
    layout->addWidget(pages, 1);

    auto *bottom = new QHBoxLayout;
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("L_TOTAL"));
    bottom->addWidget(m_total);
    bottom->addStretch(1);
    auto *close = new QPushButton(T("F_Users4_Fast_Close"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    bottom->addWidget(close);
    layout->addLayout(bottom);
    m_total->setText(T("F_Users4_Fast_Total") + QStringLiteral(" 0"));

    // activated fires only for a choice the user makes, including choosing the same item again,
    // which reloads the table.
    connect(m_choice, &QComboBox::activated, this, &TF_Users4_Fast::showChoice);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    resize(900, 480);
}

// With blocks {A, B}, index 0 shows A, 1 shows B and 2 shows A and B; any other index does
// nothing.
void TF_Users4_Fast::showChoice(int index)
{
    if (index < 0 || index > m_blocks.size())
        return;
    // Keeps the combo in step when showChoice is called with an index that was not chosen in the
    // combo.
    if (m_choice->currentIndex() != index)
        m_choice->setCurrentIndex(index);
    const QStringList blocks = index == m_blocks.size() ? m_blocks : QStringList{m_blocks[index]};
    m_list->clear();
    QList<UserFastView::Row> rows;
    {
        FormKit::WaitCursor wait;
        // Only the read from the data files runs under the wait cursor; building the table items
        // follows after.
        rows = UserFastView::rows(m_context.folder, m_context.installation, blocks);
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const UserFastView::Row &row : rows)
        items << new QTreeWidgetItem(row.cells());
    m_list->addTopLevelItems(items);
    // The total counts rows loaded across all chosen blocks.
    m_total->setText(T("F_Users4_Fast_Total") + QLatin1Char(' ') + QString::number(rows.size()));
}
