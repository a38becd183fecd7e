#pragma once

#include "users/ui/UserWindowParts.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class UserForm;
struct ProgramState;

// "User Management": every block with access control of an installation.
// Left, the tree: one node per block, under it its profiles (the defined
// ones under "Defined Profiles", the system profiles directly under the
// block) and under each profile its users ("00042 NAME", by name). Right,
// the selected user's pages (the shared user form on the block's users
// table) followed by the pages other users windows add.
//
// Dragging a user onto another profile of its block saves the user with that
// profile (the users rules decide; on a refusal the user stays where it
// was). The "ON-Line" / "OFF-Line" menu chooses whether saves and deletes
// are also made in the block's central unit at once. A block node's pop-up
// menu "Update CU" → "Update users list" sends the block's user list.
class TF_User4 : public QWidget {
    Q_OBJECT
public:
    // What a node of the tree stands for.
    enum NodeKind { BlockNode, DefinedProfilesNode, ProfileNode, UserNode };
    enum Role { KindRole = Qt::UserRole + 1, BlockRole, ProfileRole, NumberRole, NameRole };

    TF_User4(ProgramState &state, const UserWindowContext &context, QWidget *parent = nullptr);
    ~TF_User4() override;

    // The window of the context's installation: made and shown, or, when it
    // is open already, reloaded and brought to the front.
    static TF_User4 *showFor(ProgramState &state, const UserWindowContext &context, QWidget *parent = nullptr);

    // Builds the tree (one query for the profiles and one for the users of
    // each block) and opens the first block's users.
    void start();
    // The tree and the form read again (users changed behind the window).
    void reload();

    // Selects the user's node as the operator would; false when not in the tree.
    bool selectUser(const QString &block, const QString &number, const QString &name);
    // Moves a user's node onto a profile node of the same block: the user is
    // saved with that profile through the rules. False (and nothing moved)
    // when the drop does not apply or the save was refused.
    bool dropUser(QTreeWidgetItem *user, QTreeWidgetItem *profile);
    // "Update users list" for a block: the send wizard, confirmed at once.
    void updateUsersList(const QString &block);
    // "Insert by proximity reader": a card read into the current user's code
    // and saved with the rules.
    void insertByReader();
    void setOnline(bool on);
    bool isOnline() const { return m_online; }

    QTreeWidget *tree() const { return m_tree; }
    QTabWidget *pages() const { return m_pages; }
    UserForm *userForm() const { return m_form; }
    QMenu *blockMenu() const { return m_blockMenu; }
    QAction *action(const QString &objectName) const;
    QTreeWidgetItem *blockNode(const QString &block) const;
    // The block of the selected node, the first block when none is selected.
    QString selectedBlock() const;
    const UserWindowContext &context() const { return m_context; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    QAction *addTool(const QString &objectName, const QString &text, const QString &icon, bool available);
    void fillBlock(QTreeWidgetItem *blockItem, const QString &block);
    bool switchToBlock(const QString &block);
    void onCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void afterFormChange();
    void showTreeMenu(const QPoint &pos);
    void openEntry(const UserWindowParts::WindowOpener &opener);
    void openExchange(bool spreadsheet);

    ProgramState &m_state;
    UserWindowContext m_context;
    QStringList m_blocks; // those with access control, in the tree's order
    bool m_online = true;
    bool m_selecting = false;
    QTreeWidget *m_tree = nullptr;
    QTabWidget *m_pages = nullptr;
    QVBoxLayout *m_formHost = nullptr;
    QPointer<UserForm> m_form;
    QMenu *m_blockMenu = nullptr;
    QActionGroup *m_modeGroup = nullptr;
    QLabel *m_installationLabel = nullptr;
};
