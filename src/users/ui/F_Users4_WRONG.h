#pragma once

#include "users/ui/UserTreeWindow.h"

// Why users may be missing from the User Management tree: for every block
// with users, the users without user number, the users whose profile does
// not exist and the users without memory position.
class TF_Users4_WRONG : public UserTreeWindow {
    Q_OBJECT
public:
    TF_Users4_WRONG(const UserWindowContext &context, QWidget *parent = nullptr);

    // Makes and shows the window.
    static TF_Users4_WRONG *open(const UserWindowContext &context, QWidget *parent);

    QTreeWidget *tree() const { return m_tree; }

private:
    QTreeWidget *m_tree;
};
