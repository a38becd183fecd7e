/*
 * Shows a block's relay groups, read from the "_Rele.db" table under the block prefix, in two
 * views: as child nodes under one root in the tree, and as rows of the group list. Each node and
 * row carries its group number under kGroupRole. Selecting the root shows the group list, and
 * selecting a group node passes its number to showMap. refresh rebuilds both views and restores
 * the selected group by number. It runs at construction, after the modal group editor closes, and
 * on each activation of the visible window, so changes made elsewhere appear.
 */
#include "editors/ui/F_Rel.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "editors/UsageListing.h"
#include "editors/ui/DeviceViews.h"
#include "editors/ui/F_Nuevo_R.h"
#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

// The four column headings passed to DeviceWindow match the four cells that refresh fills for each
// group row.
TF_Rel::TF_Rel(ProgramState &state, const QString &installation, const QString &block, QWidget *parent)
    : DeviceWindow(state, installation, block,
                   {UsageListing::Side::Relays, QStringLiteral("F_Rel"),
                    Lang::text(QStringLiteral("F_Rel_caption"), QStringLiteral("Relay")), QStringLiteral("REL"),
                    {Lang::text(QStringLiteral("F_Rel_Col_Group"), QStringLiteral("Group")),
                     Lang::text(QStringLiteral("F_Rel_Col_Description"), QStringLiteral("Description")),
                     Lang::text(QStringLiteral("F_Rel_Col_Enabled"), QStringLiteral("Enabled")),
                     Lang::text(QStringLiteral("F_Rel_Col_Values"), QStringLiteral("Values"))},
                    Lang::text(QStringLiteral("F_Rel_B_CLOSE"), QStringLiteral("Close"))},
                   parent)
{
    setWindowFlag(Qt::WindowStaysOnTopHint);
    connect(addButton("B_GROUPS", Lang::text(QStringLiteral("F_Rel_B_GROUPS"), QStringLiteral("Edit Groups"))),
            &QPushButton::clicked, this, &TF_Rel::editGroups);
    connect(addButton("B_DESC", Lang::text(QStringLiteral("F_Rel_B_DESC"), QStringLiteral("Relay Desc"))),
            &QPushButton::clicked, this, &TF_Rel::editDescriptions);
    connect(addButton("B_UPDATE", Lang::text(QStringLiteral("F_Rel_B_UPDATE"), QStringLiteral("Update AXO CU"))),
            &QPushButton::clicked, this, &TF_Rel::updateCentralUnit);
    // refresh blocks the tree's signals while it rebuilds, so it calls onSelection itself.
    connect(tree(), &QTreeWidget::currentItemChanged, this, [this] { onSelection(); });
    connect(groupList(), &QTreeWidget::itemDoubleClicked, this, [this] { editGroups(); });
    refresh();
}

void TF_Rel::refresh()
{
    // The group number and whether a group node, not the root, was current are saved before
    // clear() destroys the items. The root carries no kGroupRole data, so its value is empty.
    const QString selected = tree()->currentItem() ? tree()->currentItem()->data(0, kGroupRole).toString() : QString();
    const bool wasGroup = tree()->currentItem() && tree()->currentItem()->parent();
    // The blocker stops currentItemChanged from running onSelection for each intermediate item
    // during the clear and rebuild. It lasts until refresh returns.
    const QSignalBlocker block(tree());
    tree()->clear();
    groupList()->clear();
    auto *root = new QTreeWidgetItem(tree(), {Lang::text(QStringLiteral("F_Rel_Root"), QStringLiteral("Relay groups"))});
    root->setIcon(0, Icons::icon(QStringLiteral("relay")));
    try {
        Table groups(m_state.workFolder, prefix() + QStringLiteral("_Rele.db"));
        groups.open();
        for (groups.first(); !groups.eof(); groups.next()) {
            const QString number = groups.text(QStringLiteral("GRUPO"));
            const QString description = groups.text(QStringLiteral("DESCRIPCION"));
            // A null VALIDO counts as not valid, so a group is marked valid only when the field is
            // set and true.
            const bool valid = !groups.isNull(QStringLiteral("VALIDO")) && groups.boolean(QStringLiteral("VALIDO"));
            auto *node = new QTreeWidgetItem(root, {number + QStringLiteral("  ") + description});
            node->setData(0, kGroupRole, number);
            node->setIcon(0, Icons::icon(valid ? QStringLiteral("ok") : QStringLiteral("failure")));
            // The Enabled cell reads "True" or "FALSE", and the Values cell joins TIEMPO and
            // ESTADO, e.g. "Time = 10     State = 1".
            auto *row = new QTreeWidgetItem(groupList(), {number, description, valid ? QStringLiteral("True") : QStringLiteral("FALSE"),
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
        // On an engine error the root keeps the groups read before the failure, and the rest of
        // refresh still runs.
        FormKit::reportError(e);
    }
    root->setExpanded(true);
    QTreeWidgetItem *current = root;
    // A group node is restored only if it was current before and its number is still in the table.
    // For example, if group 3 was selected and the editor deleted it, the root becomes current.
    if (wasGroup)
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->data(0, kGroupRole).toString() == selected)
                current = root->child(i);
    // Signals are still blocked here, so this does not run onSelection.
    tree()->setCurrentItem(current);
    // The listing stays in view while the operator reads it.
    if (pages()->currentWidget() != usage())
        onSelection();
}

// Matches nodes by the number stored under kGroupRole. Signals are not blocked here, so a change
// of current item runs onSelection.
void TF_Rel::selectGroup(const QString &group)
{
    QTreeWidgetItem *root = tree()->topLevelItem(0);
    if (!root)
        return;
    if (group.isEmpty()) {
        tree()->setCurrentItem(root);
        return;
    }
    // The loop does not stop at a match: with duplicate numbers, the last matching node ends up
    // current. With no match, the current item is unchanged.
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->data(0, kGroupRole).toString() == group)
            tree()->setCurrentItem(root->child(i));
}

void TF_Rel::onSelection()
{
    QTreeWidgetItem *item = tree()->currentItem();
    // A missing current item or the root shows the group list page.
    if (!item || !item->parent()) {
        pages()->setCurrentWidget(groupList());
        return;
    }
    showMap(item->data(0, kGroupRole).toString());
}

void TF_Rel::editGroups()
{
    // The editor lives on the stack and runs modally. When openTable fails, no dialog appears, but
    // the groups are still reread.
    TF_Nuevo_R editor(m_state, m_installation, m_block, this);
    if (editor.openTable())
        editor.exec();
    refresh();
}

// Activation events of a hidden window are skipped. Every event still reaches DeviceWindow.
bool TF_Rel::event(QEvent *event)
{
    // Every activation shows the groups as the table holds them now.
    if (event->type() == QEvent::WindowActivate && isVisible())
        refresh();
    return DeviceWindow::event(event);
}
