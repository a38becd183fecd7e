#include "editors/ui/F_Sens.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "editors/SensorRules.h"
#include "editors/SensorTypes.h"
#include "editors/UsageListing.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Rele_Desc.h"
#include "editors/ui/F_Sensor_T.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "transfer/ui/SendWizard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;
} // namespace

TF_Sens::TF_Sens(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : QDialog(parent), m_state(state), m_installation(installation), m_block(block)
{
    setObjectName(QStringLiteral("F_Sens"));
    setWindowTitle(Lang::text(QStringLiteral("F_Sens_caption"), QStringLiteral("Sensors")) + QStringLiteral(" - ") + block);
    resize(860, 560);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TREE"));
    m_tree->setHeaderHidden(true);
    m_tree->setMaximumWidth(280);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PAGES"));
    m_list = new QTreeWidget(m_pages);
    m_list->setObjectName(QStringLiteral("LIST_GROUPS"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({Lang::text(QStringLiteral("F_Sens_Col_Group"), QStringLiteral("Group")),
                             Lang::text(QStringLiteral("F_Sens_Col_Description"), QStringLiteral("Description")),
                             Lang::text(QStringLiteral("F_Sens_Col_Type"), QStringLiteral("Type")),
                             Lang::text(QStringLiteral("F_Sens_Col_Time"), QStringLiteral("Time")),
                             Lang::text(QStringLiteral("F_Sens_Col_Unit"), QStringLiteral("Unit"))});
    m_list->header()->resizeSection(1, 160);
    m_list->header()->resizeSection(2, 220);
    m_map = new DeviceMap(UsageListing::Side::Sensors, m_pages);
    m_usage = new UsageView(UsageListing::Side::Sensors, state.workFolder, prefix(), [this] {
        QSet<QString> groups;
        if (QTreeWidgetItem *root = m_tree->topLevelItem(0))
            for (int t = 0; t < root->childCount(); ++t)
                for (int g = 0; g < root->child(t)->childCount(); ++g)
                    groups.insert(root->child(t)->child(g)->data(0, kGroupRole).toString());
        return groups;
    }, m_pages);
    m_pages->addTab(m_list, Lang::text(QStringLiteral("F_Sens_General"), QStringLiteral("General")));
    m_pages->addTab(m_map, Lang::text(QStringLiteral("F_Sens_Map"), QStringLiteral("Map")));
    m_pages->addTab(m_usage, Lang::text(QStringLiteral("F_Sens_Settings"), QStringLiteral("Settings")));

    auto *buttons = new QHBoxLayout;
    m_edit = new QPushButton(Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")), this);
    m_edit->setObjectName(QStringLiteral("B_EDIT"));
    auto *desc = new QPushButton(Lang::text(QStringLiteral("F_Sens_B_DESC"), QStringLiteral("Sensor Desc")), this);
    desc->setObjectName(QStringLiteral("B_DESC"));
    auto *update = new QPushButton(Lang::text(QStringLiteral("F_Sens_B_UPDATE"), QStringLiteral("Update CU")), this);
    update->setObjectName(QStringLiteral("B_UPDATE"));
    auto *close = new QPushButton(Lang::text(QStringLiteral("F_Sens_B_CLOSE"), QStringLiteral("Close")), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));
    buttons->addWidget(m_edit);
    buttons->addWidget(desc);
    buttons->addWidget(update);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addWidget(m_pages, 1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    connect(m_edit, &QPushButton::clicked, this, &TF_Sens::editType);
    connect(desc, &QPushButton::clicked, this, &TF_Sens::editDescriptions);
    connect(update, &QPushButton::clicked, this, &TF_Sens::updateCentralUnit);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item->parent() && !item->parent()->parent())
            editType();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { editType(); });
    connect(m_map, &DeviceMap::whoIsUsing, this, [this](const QString &number) {
        showUsersOf(UsageListing::Side::Sensors, m_state.workFolder, prefix(), number);
    });
    refresh();
}

QString TF_Sens::prefix() const { return TableFamilies::blockPrefix(m_installation, m_block); }

void TF_Sens::refresh()
{
    QTreeWidgetItem *was = m_tree->currentItem();
    const int type = was ? was->data(0, kTypeRole).toInt() : 0;
    const QString group = was ? was->data(0, kGroupRole).toString() : QString();
    QList<SensorTypes::Group> groups;
    try {
        groups = SensorTypes::read(m_state.workFolder, prefix());
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    {
        const QSignalBlocker block(m_tree);
        m_tree->clear();
        auto *root = new QTreeWidgetItem(m_tree, {Lang::text(QStringLiteral("F_Sens_MENSA08"))});
        root->setIcon(0, Icons::icon(QStringLiteral("sensor")));
        for (const int t : SensorRules::types()) {
            auto *typeNode = new QTreeWidgetItem(root, {SensorTypes::name(t)});
            typeNode->setData(0, kTypeRole, t);
            for (const SensorTypes::Group &g : std::as_const(groups)) {
                if (g.type != t)
                    continue;
                auto *node = new QTreeWidgetItem(typeNode, {SensorTypes::nodeCaption(g)});
                node->setData(0, kTypeRole, t);
                node->setData(0, kGroupRole, g.number);
                node->setIcon(0, Icons::icon(QStringLiteral("sensor")));
            }
            typeNode->setExpanded(true);
        }
        root->setExpanded(true);
    }
    select(type, group);
    onSelection();
}

void TF_Sens::select(int type, const QString &group)
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!root)
        return;
    QTreeWidgetItem *target = root;
    for (int t = 0; t < root->childCount(); ++t) {
        QTreeWidgetItem *typeNode = root->child(t);
        const bool ofType = typeNode->data(0, kTypeRole).toInt() == type;
        if (ofType && target == root)
            target = typeNode;
        // Type 0 with a group: the group under whichever type it has.
        if (!ofType && type != 0)
            continue;
        for (int g = 0; !group.isEmpty() && g < typeNode->childCount(); ++g)
            if (typeNode->child(g)->data(0, kGroupRole).toString() == group)
                target = typeNode->child(g);
    }
    m_tree->setCurrentItem(target);
}

int TF_Sens::selectedType() const
{
    QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, kTypeRole).toInt() : 0;
}

void TF_Sens::onSelection()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int type = selectedType();
    const QString group = item ? item->data(0, kGroupRole).toString() : QString();
    m_edit->setEnabled(type != 0);
    m_edit->setText(type != 0 ? Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")) + QStringLiteral(" : ")
                                    + SensorTypes::name(type)
                              : Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")));
    if (!group.isEmpty()) {
        QSet<QString> used;
        try {
            used = UsageListing::usedInGroup(m_state.workFolder, prefix(), UsageListing::Side::Sensors, group);
        } catch (const EngineError &e) {
            FormKit::reportError(e);
        }
        m_map->showGroup(group, used);
        m_pages->setCurrentWidget(m_map);
        return;
    }
    m_list->clear();
    try {
        for (const SensorTypes::Group &g : SensorTypes::read(m_state.workFolder, prefix()))
            if (type == 0 || g.type == type)
                new QTreeWidgetItem(m_list, SensorTypes::listRow(g));
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    m_pages->setCurrentWidget(m_list);
}

void TF_Sens::editType()
{
    const int type = selectedType();
    if (type == 0)
        return;
    QTreeWidgetItem *item = m_tree->currentItem();
    QString group = item ? item->data(0, kGroupRole).toString() : QString();
    if (group.isEmpty() && m_list->currentItem() && m_pages->currentWidget() == m_list)
        group = m_list->currentItem()->text(0);
    {
        TF_Sensor_T editor(m_state, m_installation, m_block, type, this);
        if (editor.openTable()) {
            if (!group.isEmpty())
                editor.positionOn({QStringLiteral("GRUPO")}, {group.toInt()});
            editor.exec();
        }
    }
    refresh();
}

void TF_Sens::editDescriptions()
{
    TF_Rele_Desc editor(m_state, m_installation, m_block, UsageListing::Side::Sensors, this);
    if (editor.openTable())
        editor.exec();
}

void TF_Sens::updateCentralUnit()
{
    SendWizard::open(m_state, m_installation, m_block, QStringLiteral("SEN"), SendWizard::Show::Modeless, parentWidget());
}

void TF_Sens::done(int result)
{
    if (!m_closing) {
        m_closing = true;
        SendWizard::afterEdit(m_state, m_installation, m_block, QStringLiteral("SEN"), SendWizard::Show::Modeless,
                              parentWidget());
    }
    QDialog::done(result);
}
