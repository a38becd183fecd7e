/*
 * Shows a block's sensor groups as a tree with one root, one node per sensor type and one node per
 * group under its type, each node carrying its type and group number as item data. Picking a node
 * retitles and enables the Edit button and shows either the selected group's map or a list of the
 * groups for the chosen type. Edit opens the modal editor for that type. After the editor closes,
 * the tree is rebuilt and the previous node is selected again from its stored type and group.
 */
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

TF_Sens::TF_Sens(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : DeviceWindow(state, installation, block,
                   {UsageListing::Side::Sensors, QStringLiteral("F_Sens"),
                    Lang::text(QStringLiteral("F_Sens_caption"), QStringLiteral("Sensors")), QStringLiteral("SEN"),
                    {Lang::text(QStringLiteral("F_Sens_Col_Group"), QStringLiteral("Group")),
                     Lang::text(QStringLiteral("F_Sens_Col_Description"), QStringLiteral("Description")),
                     Lang::text(QStringLiteral("F_Sens_Col_Type"), QStringLiteral("Type")),
                     Lang::text(QStringLiteral("F_Sens_Col_Time"), QStringLiteral("Time")),
                     Lang::text(QStringLiteral("F_Sens_Col_Unit"), QStringLiteral("Unit"))},
                    Lang::text(QStringLiteral("F_Sens_B_CLOSE"), QStringLiteral("Close"))},
                   parent)
{
    // Kept as a member because onSelection enables this button and changes its caption each time
    // the tree selection moves.
    m_edit = addButton("B_EDIT", Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")));
    connect(m_edit, &QPushButton::clicked, this, &TF_Sens::editType);
    connect(addButton("B_DESC", Lang::text(QStringLiteral("F_Sens_B_DESC"), QStringLiteral("Sensor Desc"))),
            &QPushButton::clicked, this, &TF_Sens::editDescriptions);
    connect(addButton("B_UPDATE", Lang::text(QStringLiteral("F_Sens_B_UPDATE"), QStringLiteral("Update CU"))),
            &QPushButton::clicked, this, &TF_Sens::updateCentralUnit);
    connect(tree(), &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    // Only type nodes pass this test, since their parent is the root and the root has no parent.
    // Double-clicking the root or a group node does nothing.
    connect(tree(), &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item->parent() && !item->parent()->parent())
            editType();
    });
    connect(groupList(), &QTreeWidget::itemDoubleClicked, this, [this] { editType(); });
    refresh();
}

void TF_Sens::refresh()
{
    // The type and group are read before the tree is cleared, because clear deletes the current
    // item. Afterwards select uses them to find the matching node in the rebuilt tree.
    QTreeWidgetItem *was = tree()->currentItem();
    const int type = was ? was->data(0, kTypeRole).toInt() : 0;
    const QString group = was ? was->data(0, kGroupRole).toString() : QString();
    QList<SensorTypes::Group> groups;
    // If reading fails, the error is reported and the tree is still built with every type node but
    // no group nodes.
    try {
        groups = SensorTypes::read(m_state.workFolder, prefix());
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    {
        // Blocks currentItemChanged while items are deleted and added, so onSelection does not run
        // on a half-built tree. It is then called once after select.
        const QSignalBlocker block(tree());
        tree()->clear();
        auto *root = new QTreeWidgetItem(tree(), {Lang::text(QStringLiteral("F_Sens_MENSA08"))});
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
    // An empty tree has no root. In that case the selection is left as it is.
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    if (!root)
        return;
    // The fallback order is root, then the type node, then the group node. For type 3 and group
    // "5", the type-3 node is found first and then replaced by its child whose group is "5". If no
    // child has group "5", the type-3 node stays selected.
    QTreeWidgetItem *target = root;
    for (int t = 0; t < root->childCount(); ++t) {
        QTreeWidgetItem *typeNode = root->child(t);
        const bool ofType = typeNode->data(0, kTypeRole).toInt() == type;
        if (ofType && target == root)
            target = typeNode;
        // Type 0 with a group: the group under whichever type it has.
        if (!ofType && type != 0)
            continue;
        // If several nodes match, the last one wins. An empty group skips the search, so only the
        // type node or the root can be chosen.
        for (int g = 0; !group.isEmpty() && g < typeNode->childCount(); ++g)
            if (typeNode->child(g)->data(0, kGroupRole).toString() == group)
                target = typeNode->child(g);
    }
    tree()->setCurrentItem(target);
}

int TF_Sens::selectedType() const
{
    QTreeWidgetItem *item = tree()->currentItem();
    return item ? item->data(0, kTypeRole).toInt() : 0;
}

void TF_Sens::onSelection()
{
    QTreeWidgetItem *item = tree()->currentItem();
    const int type = selectedType();
    const QString group = item ? item->data(0, kGroupRole).toString() : QString();
    // Only the root has type 0, so the root is the one node with nothing to edit.
    m_edit->setEnabled(type != 0);
    m_edit->setText(type != 0 ? Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")) + QStringLiteral(" : ")
                                    + SensorTypes::name(type)
                              : Lang::text(QStringLiteral("F_Sens_B_EDIT"), QStringLiteral("Edit")));
    // A group node shows its map and leaves the group list unchanged.
    if (!group.isEmpty()) {
        showMap(group);
        return;
    }
    groupList()->clear();
    try {
        // The groups are read again on each selection rather than cached. The root lists every
        // group, and a type node lists only the groups of that type.
        for (const SensorTypes::Group &g : SensorTypes::read(m_state.workFolder, prefix()))
            if (type == 0 || g.type == type)
                new QTreeWidgetItem(groupList(), SensorTypes::listRow(g));
    } catch (const EngineError &e) {
        FormKit::reportError(e);
    }
    pages()->setCurrentWidget(groupList());
}

void TF_Sens::editType()
{
    const int type = selectedType();
    if (type == 0)
        return;
    QTreeWidgetItem *item = tree()->currentItem();
    QString group = item ? item->data(0, kGroupRole).toString() : QString();
    // On a type node, the group can also come from the highlighted row of the group list, provided
    // that list is the page being shown. Its first column holds the group.
    if (group.isEmpty() && groupList()->currentItem() && pages()->currentWidget() == groupList())
        group = groupList()->currentItem()->text(0);
    {
        // The editor is scoped so that it is destroyed before refresh. If openTable fails, nothing
        // is shown, but the tree is still refreshed.
        TF_Sensor_T editor(m_state, m_installation, m_block, type, this);
        if (editor.openTable()) {
            // group.toInt() gives 0 for text that is not numeric.
            if (!group.isEmpty())
                editor.positionOn({QStringLiteral("GRUPO")}, {group.toInt()});
            editor.exec();
        }
    }
    refresh();
}
