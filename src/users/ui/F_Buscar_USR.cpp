/*
 * Builds the Find User dialog and shows what UserSearch::find returns. `search` reads the name and
 * code boxes and runs the search over every block of the context while the busy animation and the
 * wait cursor show. It then fills the list with one row per user found; the first column carries
 * an icon, a tooltip and a UserRole flag telling whether the user's block has the access control
 * component. A double click passes the row's block, number and name to the openUser entry of
 * UserWindowParts.
 */
#include "users/ui/F_Buscar_USR.h"

#include "common/ui/BusyAnimation.h"
#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/UserSearch.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// Column positions in the list. They match the header order and the order of the texts each row is
// built from.
enum Column { Number, User, Block, Door, Code };

} // namespace

TF_Buscar_USR::TF_Buscar_USR(const UserWindowContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_Buscar_USR"));
    setWindowTitle(T("F_Buscar_USR_caption"));
    setWindowIcon(Icons::icon(QStringLiteral("user")));
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    // The criteria on their page; the buttons beside it.
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TS_NAME"));
    auto *form = new QFormLayout(page);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("E_NOMBRE"));
    m_name->setMaxLength(16);
    form->addRow(T("F_Buscar_USR_Name"), m_name);
    m_code = new QLineEdit(page);
    m_code->setObjectName(QStringLiteral("E_CODIGO"));
    m_code->setMaxLength(10);
    form->addRow(T("F_Buscar_USR_Code"), m_code);
    m_scope = new QComboBox(page);
    m_scope->setObjectName(QStringLiteral("CB_SEARCH_IN"));
    m_scope->addItem(T("F_Buscar_USR_Full"));
    form->addRow(T("F_Buscar_USR_SearchIn"), m_scope);
    tabs->addTab(page, T("F_Buscar_USR_TabName"));
    top->addWidget(tabs, 1);

    auto *buttons = new QVBoxLayout;
    auto *searchNow = new QPushButton(T("F_Buscar_USR_Search"), this);
    searchNow->setObjectName(QStringLiteral("B_SEARCH"));
    // As the default button, it lets Return in either box start the search.
    searchNow->setDefault(true);
    auto *newSearch = new QPushButton(T("F_Buscar_USR_New"), this);
    newSearch->setObjectName(QStringLiteral("B_NEW"));
    m_animation = new BusyAnimation(this, 32);
    m_animation->setObjectName(QStringLiteral("Animate1"));
    buttons->addWidget(searchNow);
    buttons->addWidget(newSearch);
    buttons->addStretch(1);
    buttons->addWidget(m_animation, 0, Qt::AlignHCenter);
    top->addLayout(buttons);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("LISTA"));
    m_list->setRootIsDecorated(false);
    m_list->setAlternatingRowColors(true);
    m_list->setSortingEnabled(false);
    m_list->setHeaderLabels({T("F_Buscar_USR_Col0"), T("F_Buscar_USR_Col1"), T("F_Buscar_USR_Col2"),
                             T("F_Buscar_USR_Col3"), T("F_Buscar_USR_Col4")});
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumHeight(220);
    layout->addWidget(m_list, 1);
    m_found = new QLabel(this);
    m_found->setObjectName(QStringLiteral("L_FOUND"));
    layout->addWidget(m_found);

    connect(searchNow, &QPushButton::clicked, this, &TF_Buscar_USR::search);
    // Both buttons run the same search with the box texts as they stand.
    connect(newSearch, &QPushButton::clicked, this, &TF_Buscar_USR::search);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { openRow(item); });
    resize(620, 440);
}

void TF_Buscar_USR::search()
{
    const QString name = m_name->text();
    const QString code = m_code->text();
    // With both boxes empty, the list keeps its previous results and nothing is searched.
    if (name.isEmpty() && code.isEmpty())
        return;
    // The old rows are removed before the search, so a failed or empty search does not leave them
    // on screen.
    m_list->clear();
    QList<UserSearch::Found> found;
    {
        // The inner block ends the wait cursor as soon as find returns, before the rows are built.
        m_animation->start();
        FormKit::WaitCursor wait;
        found = UserSearch::find(m_context.folder, m_context.installation, m_context.blocks, name, code);
        m_animation->stop();
    }
    const QIcon withAccess = Icons::icon(QStringLiteral("access_control"));
    const QIcon withoutAccess = Icons::icon(QStringLiteral("apartment"));
    const QString withText = T("F_Buscar_USR_WithAccess");
    const QString withoutText = T("F_Buscar_USR_WithoutAccess");
    // Rows are collected first and added in one call.
    QList<QTreeWidgetItem *> rows;
    for (const UserSearch::Found &f : found) {
        auto *item = new QTreeWidgetItem({f.number, f.name, f.block, f.door, f.code});
        item->setIcon(Number, f.accessControl ? withAccess : withoutAccess);
        item->setToolTip(Number, f.accessControl ? withText : withoutText);
        item->setData(Number, Qt::UserRole, f.accessControl);
        rows << item;
    }
    m_list->addTopLevelItems(rows);
    // The text's %1 takes the row count; zero rows still set it.
    m_found->setText(T("F_Buscar_USR_Found").arg(rows.size()));
}

void TF_Buscar_USR::openRow(QTreeWidgetItem *item)
{
    const auto &openUser = UserWindowParts::entries().openUser;
    // With no row or no registered opener, the double click does nothing.
    if (!item || !openUser)
        return;
    // Block, number and name are read back from the row's cells.
    openUser(m_context, item->text(Block), item->text(Number), item->text(User), this);
}
