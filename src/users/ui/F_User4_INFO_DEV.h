#pragma once

#include "users/ui/UserTreeWindow.h"

// "User devices": for every block with users, one group per device kind
// with the users whose code toggles a device of that kind.
class TF_User4_INFO_DEV : public UserTreeWindow {
    Q_OBJECT
public:
    TF_User4_INFO_DEV(const UserWindowContext &context, QWidget *parent = nullptr);

    static TF_User4_INFO_DEV *open(const UserWindowContext &context, QWidget *parent);

    QTreeWidget *tree() const { return m_tree; }

private:
    QTreeWidget *m_tree;
};
