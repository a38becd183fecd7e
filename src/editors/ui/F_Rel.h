#pragma once

#include <QDialog>
#include <QString>

class DeviceMap;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class UsageView;
struct ProgramState;

// The relay window of a block: the relay groups in a tree and a list, the
// map of a group's relays marking those in use, the listing of every relay
// use, and the ways to the group editor, the relay descriptions and the
// send of the relay groups. It stays on top while it is open.
class TF_Rel : public QDialog {
    Q_OBJECT
public:
    TF_Rel(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Reads the groups again: tree nodes and the "General" list.
    void refresh();
    // Selects the root (nullopt) or a group's node.
    void selectGroup(const QString &group);

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *groupList() const { return m_list; }
    QTabWidget *pages() const { return m_pages; }
    DeviceMap *map() const { return m_map; }
    UsageView *usage() const { return m_usage; }

    // The group editor, the description editor and the send wizard.
    void editGroups();
    void editDescriptions();
    void updateCentralUnit();

protected:
    bool event(QEvent *event) override;
    void done(int result) override;

private:
    void onSelection();
    QString prefix() const;

    ProgramState &m_state;
    QString m_installation;
    QString m_block;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_list = nullptr;
    QTabWidget *m_pages = nullptr;
    DeviceMap *m_map = nullptr;
    UsageView *m_usage = nullptr;
    bool m_closing = false;
};
