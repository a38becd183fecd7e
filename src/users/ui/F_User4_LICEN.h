#pragma once

#include "users/ui/UserTreeWindow.h"

class QLineEdit;
class QRadioButton;
class QTabWidget;

// "Licenses": for every block with users, its lift licences with the users
// who carry each (and those without licence), and its lifts with the access
// points they are called from. "Find" looks for a text in the shown tree.
class TF_User4_LICEN : public UserTreeWindow {
    Q_OBJECT
public:
    TF_User4_LICEN(const UserWindowContext &context, QWidget *parent = nullptr);

    static TF_User4_LICEN *open(const UserWindowContext &context, QWidget *parent);

    QTreeWidget *licences() const { return m_licences; }
    QTreeWidget *lifts() const { return m_lifts; }
    // Selects the next node of the shown tree, after (or before) the
    // selected one, whose text holds the find text; false when none.
    bool findNext();

private:
    QTabWidget *m_pages;
    QTreeWidget *m_licences;
    QTreeWidget *m_lifts;
    QLineEdit *m_find;
    QRadioButton *m_forward;
};
