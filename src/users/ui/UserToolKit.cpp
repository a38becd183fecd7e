/*
 * Finds the blocks that have users and builds the widgets the User Management tool pages share.
 * userBlocks probes each block's tables through prefixOf. The tree helpers lay out block nodes
 * with their groups, and fillBlock turns a thrown exception into an error node, so one unreadable
 * block does not stop the rest of a tree.
 */
#include "users/ui/UserToolKit.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/TableFamilies.h"
#include "users/ui/UserWindowParts.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>

namespace UserToolKit {

QStringList userBlocks(const UserWindowContext &context)
{
    QStringList blocks;
    for (const QString &block : context.blocks) {
        try {
            // Each block is probed on its own, so an exception only drops that block; the result
            // keeps the order of context.blocks.
            if (SharedTables::hasComponent(context.folder, prefixOf(context, block), QStringLiteral("ACT")))
                blocks << block;
        } catch (const std::exception &) {
            // A block whose tables cannot be read has no users to show.
        }
    }
    return blocks;
}

QString prefixOf(const UserWindowContext &context, const QString &block)
{
    return TableFamilies::blockPrefix(context.installation, block);
}

QComboBox *blockList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("CB_BLOCK"));
    // Keeps room for 16 characters while the list is still empty.
    list->setMinimumContentsLength(16);
    return list;
}

QTreeWidget *list(const QString &objectName, const QStringList &columns, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(objectName);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setHeaderLabels(columns);
    return list;
}

QTreeWidgetItem *find(QTreeWidget *tree, QTreeWidgetItem *from, const QString &text, bool forward)
{
    if (text.isEmpty())
        return nullptr;
    // QTreeWidgetItemIterator walks every child whether or not it is expanded; the scan then steps
    // from the neighbour of `from` and stops at either end without wrapping. For example, with
    // nodes A, B, C and from = B, forward checks only C and backward checks only A.
    QList<QTreeWidgetItem *> nodes;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes << *it;
    // A null `from`, or one not in this tree, starts just outside the list: at -1 going forward,
    // so the scan begins at node 0, or at size going backward, so it begins at the last node.
    qsizetype at = from ? nodes.indexOf(from) : -1;
    if (at < 0)
        at = forward ? -1 : nodes.size();
    // Only column 0 is matched.
    for (qsizetype i = forward ? at + 1 : at - 1; i >= 0 && i < nodes.size(); i += forward ? 1 : -1)
        if (nodes[i]->text(0).contains(text, Qt::CaseInsensitive))
            return nodes[i];
    return nullptr;
}

QTreeWidgetItem *addBlock(QTreeWidget *tree, const QString &block)
{
    auto *node = new QTreeWidgetItem(tree, {block});
    node->setIcon(0, Icons::icon(QStringLiteral("block")));
    node->setExpanded(true);
    return node;
}

void addGroups(QTreeWidgetItem *blockNode, const QList<UserOverview::Group> &groups, const QString &groupIcon,
               const QString &lineIcon)
{
    for (const UserOverview::Group &group : groups) {
        // For example, a group titled "Staff" with 2 lines shows as "Staff (2)".
        auto *node = new QTreeWidgetItem(blockNode, {QStringLiteral("%1 (%2)").arg(group.title).arg(group.lines.size())});
        node->setIcon(0, Icons::icon(groupIcon));
        for (const QString &line : group.lines)
            new QTreeWidgetItem(node, {line});
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setIcon(0, Icons::icon(lineIcon));
        node->setExpanded(!group.lines.isEmpty());
    }
}

void fillBlock(QTreeWidgetItem *blockNode, const std::function<void()> &fill)
{
    try {
        fill();
    } catch (const std::exception &error) {
        // Only std::exception is caught; nodes that fill added before the throw stay, with the
        // error line after them.
        auto *node = new QTreeWidgetItem(blockNode, {FormKit::errorText(error)});
        node->setIcon(0, Icons::icon(QStringLiteral("failure")));
    }
}

void askForBlock()
{
    Dialogs::instance().information(Lang::text(QStringLiteral("F_User4_MENSA04")));
}

} // namespace UserToolKit
