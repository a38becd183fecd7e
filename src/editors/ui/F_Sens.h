#pragma once

#include "editors/ui/DeviceViews.h"

class QPushButton;

// The sensor window of a block: the sensor groups under their types in a
// tree and a list, the map of a group's sensors marking those in use, the
// listing of every sensor use, and the ways to the type editors, the sensor
// descriptions and the send of the sensor groups.
class TF_Sens : public DeviceWindow {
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
    QPushButton *editButton() const { return m_edit; }

    // The type editor of the selected type (modal), then the tree again.
    void editType();

private:
    static constexpr int kTypeRole = Qt::UserRole + 1;
    void onSelection();

    QPushButton *m_edit = nullptr;
};
