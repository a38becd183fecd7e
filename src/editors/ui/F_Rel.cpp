#include "editors/ui/F_Rel.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "editors/UsageListing.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Nuevo_R.h"
#include "editors/ui/F_Rele_Desc.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "transfer/ui/SendWizard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kGroupRole = Qt::UserRole + 1;
}

TF_Rel::TF_Rel(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block)
{
    setObjectName(QStringLiteral("F_Rel"));
    setWindowTitle(Lang::text(QStringLiteral("F_Rel_caption"), QStringLiteral("Relay")) + QStringLiteral(" - ") + block);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(820, 560);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TREE"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(240);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PAGES"));
    m_list = new QTreeWidget(m_pages);
    m_list->setObjectName(QStringLiteral("LIST_GROUPS"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({Lang::text(QStringLiteral("F_Rel_Col_Group"), QStringLiteral("Group")),
                             Lang::text(QStringLiteral("F_Rel_Col_Description"), QStringLiteral("Description")),
                             Lang::text(QStringLiteral("F_Rel_Col_Enabled"), QStringLiteral("Enabled")),
                             Lang::text(QStringLiteral("F_Rel_Col_Values"), QStringLiteral("Values"))});
    m_list->header()->resizeSection(1, 200);
    m_map = new DeviceMap(UsageListing::Side::Relays, m_pages);
    m_usage = new UsageView(UsageListing::Side::Relays, state.workFolder, prefix(), [this] {
        // The defined groups are the groups that have a node in the tree.
        QSet<QString> groups;
        if (QTreeWidgetItem *root = m_tree->topLevelItem(0))
            for (int i = 0; i < root->childCount(); ++i)
                groups.insert(root->child(i)->data(0, kGroupRole).toString());
        return groups;
    }, m_pages);
    m_pages->addTab(m_list, Lang::text(QStringLiteral("F_Rel_General"), QStringLiteral("General")));
    m_pages->addTab(m_map, Lang::text(QStringLiteral("F_Rel_Map"), QStringLiteral("Map")));
    m_pages->addTab(m_usage, Lang::text(QStringLiteral("F_Rel_Settings"), QStringLiteral("Settings")));

    auto *buttons = new QHBoxLayout;
    const auto button = [&](const char *name, const char *key, const char *fallback, void (TF_Rel::*slot)()) {
        auto *b = new QPushButton(Lang::text(QLatin1String(key), QLatin1String(fallback)), this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("B_GROUPS", "F_Rel_B_GROUPS", "Edit Groups", &TF_Rel::editGroups);
    button("B_DESC", "F_Rel_B_DESC", "Relay Desc", &TF_Rel::editDescriptions);
    button("B_UPDATE", "F_Rel_B_UPDATE", "Update AXO CU", &TF_Rel::updateCentralUnit);
    buttons->addStretch();
    auto *close = new QPushButton(Lang::text(QStringLiteral("F_Rel_B_CLOSE"), QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { editGroups(); });
    connect(m_map, &DeviceMap::whoIsUsing, this, [this](const QString &number) {
        showUsersOf(UsageListing::Side::Relays, m_state.workFolder, prefix(), number);
    });
    refresh();
}

QString TF_Rel::prefix() const { return TableFamilies::blockPrefix(m_installation, m_block); }

void TF_Rel::refresh()
{
    const QString selected = m_tree->currentItem() ? m_tree->currentItem()->data(0, kGroupRole).toString() : QString();
    const bool wasGroup = m_tree->currentItem() && m_tree->currentItem()->parent();
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    m_list->clear();
    auto *root = new QTreeWidgetItem(m_tree, {Lang::text(QStringLiteral("F_Rel_Root"), QStringLiteral("Relay groups"))});
    root->setIcon(0, Icons::icon(QStringLiteral("relay")));
    try {
        Table groups(m_state.workFolder, prefix() + QStringLiteral("_Rele.db"));
        groups.open();
        for (groups.first(); !groups.eof(); groups.next()) {
            const QString number = groups.text(QStringLiteral("GRUPO"));
            const QString description = groups.text(QStringLiteral("DESCRIPCION"));
            const bool valid = !groups.isNull(QStringLiteral("VALIDO")) && groups.boolean(QStringLiteral("VALIDO"));
            auto *node = new QTreeWidgetItem(root, {number + QStringLiteral("  ") + description});
            node->setData(0, kGroupRole, number);
            node->setIcon(0, Icons::icon(valid ? QStringLiteral("ok") : QStringLiteral("failure")));
            auto *row = new QTreeWidgetItem(m_list, {number, description, valid ? QStringLiteral("True") : QStringLiteral("FALSE"),
                                                     QStringLiteral("Time = ") + groups.text(QStringLiteral("TIEMPO"))
                                                         + QStringLiteral("     State = ") + groups.text(QStringLiteral("ESTADO"))});
            row->setData(0, kGroupRole, number);
            if (!valid) {
                QFont bold = row->font(2);
                bold.setBold(true);
                row->setFont(2, bold);
                row->setForeground(2, QColor(0xc0, 0, 0));
            }
        }
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    root->setExpanded(true);
    QTreeWidgetItem *current = root;
    if (wasGroup)
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->data(0, kGroupRole).toString() == selected)
                current = root->child(i);
    m_tree->setCurrentItem(current);
    onSelection();
}

void TF_Rel::selectGroup(const QString &group)
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!root)
        return;
    if (group.isEmpty()) {
        m_tree->setCurrentItem(root);
        return;
    }
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, kGroupRole).toString() == group)
            m_tree->setCurrentItem(root->child(i));
}

void TF_Rel::onSelection()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || !item->parent()) {
        m_pages->setCurrentWidget(m_list);
        return;
    }
    const QString group = item->data(0, kGroupRole).toString();
    QSet<QString> used;
    try {
        used = UsageListing::usedInGroup(m_state.workFolder, prefix(), UsageListing::Side::Relays, group);
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_map->showGroup(group, used);
    m_pages->setCurrentWidget(m_map);
}

void TF_Rel::editGroups()
{
    TF_Nuevo_R editor(m_state, m_installation, m_block, this);
    if (editor.openTable())
        editor.exec();
    refresh();
}

void TF_Rel::editDescriptions()
{
    TF_Rele_Desc editor(m_state, m_installation, m_block, UsageListing::Side::Relays, this);
    if (editor.openTable())
        editor.exec();
}

void TF_Rel::updateCentralUnit()
{
    SendWizard::open(m_state, m_installation, m_block, QStringLiteral("REL"), SendWizard::Show::Modeless, parentWidget());
}

bool TF_Rel::event(QEvent *event)
{
    // Every activation shows the groups as the table holds them now.
    if (event->type() == QEvent::WindowActivate && !m_closing)
        refresh();
    return QDialog::event(event);
}

void TF_Rel::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        SendWizard::afterEdit(m_state, m_installation, m_block, QStringLiteral("REL"), SendWizard::Show::Modeless,
                              parentWidget());
    }
    QDialog::done(result);
}
