#pragma once

#include "common/TextTree.h"

#include <QDialog>

#include <memory>

class CuCommands;
class DeviceTester;
class Link;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
struct ProgramState;
namespace DeviceTest {
struct Row;
}

// "Test": the installation device test. Two pages of trees (the devices of
// the open installation, and a tree defined by hand with "New C.U."), two
// result lists (successes in `Lista`, failures in `Lista_NO`), and the walk
// of the selected node's subtree on a port of the window's own with the link
// address 0x83. On the defined tree "Save" and "Load" keep the tree in a
// plain text file, and "Cross Res." compares the central unit of the
// selected C.U. node with the open installation's block of that unit.
class TF_Test : public QDialog {
    Q_OBJECT
public:
    TF_Test(ProgramState &state, Link &link, CuCommands &commands, QWidget *parent = nullptr);
    ~TF_Test() override;

    // The open installation's devices on the first page.
    void setInstallation(const QString &folder, const QString &installation);

    void B_NEW_CUClick();
    void B_DEL_CUClick();
    void B_STARTClick();
    void B_STOPClick();
    void B_CLEARClick();
    void B_SAVEClick();
    void B_LOADClick();
    void B_CROSSClick();

    bool running() const { return m_running; }
    QTreeWidget *installationTree() const { return m_installationTree; }
    QTreeWidget *definedTree() const { return m_defined; }
    QTreeWidget *successList() const { return m_ok; }
    QTreeWidget *failureList() const { return m_no; }
    QTabWidget *pages() const { return m_pages; }
    QLineEdit *cuField() const { return m_cu; }
    QLabel *statusLabel() const { return m_status; }

    // A tree's captions from `item` down (the tree the walk and "Save" use).
    static TextTree textTree(const QTreeWidgetItem *item);
    // Items of a caption tree, for a tree widget.
    static QTreeWidgetItem *treeItem(const TextTree &node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    QTreeWidget *shownTree() const;
    void setRunning(bool on);
    void showStatus(bool connected);
    void addRow(const DeviceTest::Row &row);
    void updateButtons();
    bool refusedNow();

    ProgramState &m_state;
    Link &m_link;
    CuCommands &m_commands;
    std::unique_ptr<DeviceTester> m_tester;
    QString m_folder;
    QString m_installation;
    bool m_running = false;

    QLabel *m_status = nullptr;
    QLabel *m_node = nullptr;
    QLabel *m_parent = nullptr;
    QProgressBar *m_animation = nullptr;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_installationTree = nullptr;
    QTreeWidget *m_defined = nullptr;
    QLineEdit *m_cu = nullptr;
    QTreeWidget *m_ok = nullptr;
    QTreeWidget *m_no = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_newCu = nullptr;
    QPushButton *m_delCu = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_cross = nullptr;
};
