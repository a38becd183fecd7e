#pragma once

#include "users/ui/UserWindowParts.h"

#include <QDialog>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// The frame of the User Management windows that show, for every block with
// users, a tree of groups: the window's caption, icon and "Close" from its
// form's texts (`<form>_Caption`, `<form>_B_CLOSE`), a tree per block, and
// the block's failure shown in its node rather than ending the window.
class UserTreeWindow : public QDialog {
    Q_OBJECT
protected:
    UserTreeWindow(const UserWindowContext &context, const QString &form, const QString &icon, QWidget *parent);

    // A tree without heading.
    static QTreeWidget *makeTree(const QString &objectName, QWidget *parent);
    // Empties `tree` and gives every block with users a node, filled by
    // `fill(node, prefix)`.
    void fillBlocks(QTreeWidget *tree, const std::function<void(QTreeWidgetItem *, const QString &)> &fill) const;
    // Lays the window out: `content` above, then a row of `bottom` and
    // "Close" on the right.
    void layOut(const QList<QWidget *> &content, QWidget *stretched, const QList<QWidget *> &bottom);

    UserWindowContext m_context;
    QString m_form;
};
