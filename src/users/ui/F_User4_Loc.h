#pragma once

#include "users/UserLocator.h"
#include "users/ui/UserWindowParts.h"

#include <QDialog>

class BusyAnimation;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// "User locator": asks a block's central unit in which zone each user of
// the selected node (a block or one user) is now, lists the answers and
// keeps them in the installation's locator table; the zones page shows, for
// a zone of the block, the users found in it.
//
// Beyond the run: "Save" writes the answers to a CSV file, "Find user"
// selects the next user node whose text contains the find text (without
// regard to case, from the selected node on, wrapping), "Back" and "Next"
// select the previous and the next user node.
class TF_User4_Loc : public QDialog {
    Q_OBJECT
public:
    explicit TF_User4_Loc(const UserWindowContext &context, QWidget *parent = nullptr);

    // "Start": the locator run for the selected node on the program's link.
    void start();
    // "Stop": the run ends before the next user; what was found stays.
    void stop();
    bool running() const { return m_running; }
    // "Save": the answers to a CSV file chosen through Dialogs.
    void save();
    // "Find user": the next user node containing `text`; false when none.
    bool findUser(const QString &text);
    // "Back" / "Next": the previous / next user node.
    void step(int direction);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *answers() const { return m_answers; }
    QTreeWidget *zones() const { return m_zones; }
    // The block of a tree node (the node itself for a block node).
    static QTreeWidgetItem *blockItem(QTreeWidgetItem *item);

signals:
    // An answer was added to the list.
    void answered(int count);

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void fillTree();
    void updateButtons();
    void showZonesOf(QTreeWidgetItem *blockNode, bool again = false);
    void showZone(QTreeWidgetItem *zoneNode);
    QList<QTreeWidgetItem *> userNodes() const;

    UserWindowContext m_context;
    QTreeWidget *m_tree = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_answers = nullptr;
    QTreeWidget *m_zones = nullptr;
    QLabel *m_picture = nullptr;
    QLineEdit *m_findText = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    BusyAnimation *m_animation = nullptr;
    QString m_zonesBlock; // the block the zones page shows
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_closeAfterRun = false;
};
