#pragma once

#include "users/UserOverview.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct UserWindowContext;

// What the tool pages and windows of User Management share: the blocks
// that have users, their lists and the search through a tree's texts.
namespace UserToolKit {

// The blocks of the installation that have the access control component
// (and so users), in the tree's order.
QStringList userBlocks(const UserWindowContext &context);

// N + "_" + B.
QString prefixOf(const UserWindowContext &context, const QString &block);

// The list of "Select Block/CU :", empty.
QComboBox *blockList(QWidget *parent);

// A flat list with these columns.
QTreeWidget *list(const QString &objectName, const QStringList &columns, QWidget *parent);

// The next node after `from` (forward) or before it (backward), in the
// order the tree shows its nodes when all are expanded, whose text contains
// `text` without regard to case; from the first (or last) node when `from`
// is null. Null when there is none.
QTreeWidgetItem *find(QTreeWidget *tree, QTreeWidgetItem *from, const QString &text, bool forward);

// A top node for `block` in a tree of the blocks' groups.
QTreeWidgetItem *addBlock(QTreeWidget *tree, const QString &block);
// Under a block node: each group with its lines, the count of lines after
// the group's title; groups with lines are expanded.
void addGroups(QTreeWidgetItem *blockNode, const QList<UserOverview::Group> &groups, const QString &groupIcon,
               const QString &lineIcon);
// Fills a block node by `fill`; a failure to read the block's tables is
// shown under the node instead.
void fillBlock(QTreeWidgetItem *blockNode, const std::function<void()> &fill);

// Shows the language text F_User4_MENSA04 (choose a block first).
void askForBlock();

} // namespace UserToolKit
