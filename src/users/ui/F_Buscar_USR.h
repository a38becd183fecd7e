#pragma once

#include "users/ui/UserWindowParts.h"

#include <QDialog>

class BusyAnimation;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// "Find User": the users of every block of the installation whose name
// contains the name text (without regard to case) or whose code contains
// the code text. A double click opens the single-user window on the user.
class TF_Buscar_USR : public QDialog {
    Q_OBJECT
public:
    explicit TF_Buscar_USR(const UserWindowContext &context, QWidget *parent = nullptr);

    // "Search now" and "New search": the list is replaced by the users
    // found; nothing happens while both boxes are empty.
    void search();
    // What a double click on a row does.
    void openRow(QTreeWidgetItem *item);

    QTreeWidget *list() const { return m_list; }

private:
    UserWindowContext m_context;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_code = nullptr;
    QComboBox *m_scope = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_found = nullptr;
    BusyAnimation *m_animation = nullptr;
};
