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

// The sensor window of a block: the sensor groups under their types in a
// tree and a list, the map of a group's sensors marking those in use, the
// listing of every sensor use, and the ways to the type editors, the sensor
// descriptions and the send of the sensor groups.
class TF_Sens : public QDialog {
    Q_OBJECT
public:
    TF_Sens(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Reads the groups again.
    void refresh();
    // Selects the root (type 0, no group), a type's node, or a group's node
    // (type 0: under whichever type the group has).
    void select(int type, const QString &group = QString());
    // The type of the selected node (a group's type for a group); 0 for the root.
    int selectedType() const;

    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *groupList() const { return m_list; }
    QTabWidget *pages() const { return m_pages; }
    DeviceMap *map() const { return m_map; }
    UsageView *usage() const { return m_usage; }
    QPushButton *editButton() const { return m_edit; }

    // The type editor of the selected type (modal), then the tree again.
    void editType();
    void editDescriptions();
    void updateCentralUnit();

protected:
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
    QPushButton *m_edit = nullptr;
    bool m_closing = false;
};
