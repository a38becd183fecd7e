#pragma once

#include "users/ui/UserWindowParts.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The tool pages of the User Management window. Each works on the block
// chosen in its own block list ("Select Block/CU :", the blocks with
// users); its action without a chosen block asks for one.
class UserToolPage : public QWidget {
    Q_OBJECT
public:
    UserToolPage(const UserWindowContext &context, const QString &objectName, QWidget *parent);

    QComboBox *blockList() const { return m_blocks; }

protected:
    // The block list is filled when the page is first shown: the window
    // opens on other pages, and looking for the blocks with users reads
    // every block's components.
    void showEvent(QShowEvent *event) override;
    // The table prefix of the chosen block; empty, after asking for a
    // block, when none is chosen.
    QString chosenPrefix() const;
    QString chosenBlock() const;
    // The block row: the caption, the list and the page's own buttons.
    QWidget *blockRow(const QList<QWidget *> &extra);
    // Tells the open users windows that users changed.
    void usersChanged() const;
    // Runs `work`; an engine or store failure is shown and gives false.
    static bool attempt(const std::function<void()> &work);

    UserWindowContext m_context;
    QComboBox *m_blocks;
    bool m_blocksFilled = false;
};

// "Users not in system": the users without memory position and "Send user
// list".
class UsersNotInSystemPage : public UserToolPage {
    Q_OBJECT
public:
    UsersNotInSystemPage(const UserWindowContext &context, QWidget *parent);
    void search();
    void sendUserList();

private:
    QTreeWidget *m_list;
    QLabel *m_count;
    QPushButton *m_send;
};

// "Duplicates": the users whose name, code or user number is repeated.
class DuplicateUsersPage : public UserToolPage {
    Q_OBJECT
public:
    DuplicateUsersPage(const UserWindowContext &context, QWidget *parent);
    void search();

private:
    QButtonGroup *m_field;
    QTreeWidget *m_list;
    QLabel *m_count;
};

// "Users without a valid profile", their transfer to a profile, and the
// move of every user of one profile to another.
class InvalidProfilePage : public UserToolPage {
    Q_OBJECT
public:
    InvalidProfilePage(const UserWindowContext &context, QWidget *parent);
    void search();
    void transfer();
    void moveProfile();

private:
    void fillProfiles();
    void showMoved(int users, const QComboBox *to);

    QTreeWidget *m_list;
    QLabel *m_count;
    QComboBox *m_transferTo;
    QPushButton *m_transfer;
    QComboBox *m_moveFrom;
    QComboBox *m_moveTo;
    QLabel *m_status;
};

// "Reassign user number to ALL users".
class RenumberUsersPage : public UserToolPage {
    Q_OBJECT
public:
    RenumberUsersPage(const UserWindowContext &context, QWidget *parent);
    void go();

private:
    QTreeWidget *m_list;
};

// Adds the four pages to the User Management window's pages.
void registerUserToolPages();
