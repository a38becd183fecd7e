#pragma once

#include "editors/ui/DeviceViews.h"

// The relay window of a block: the relay groups in a tree and a list, the
// map of a group's relays marking those in use, the listing of every relay
// use, and the ways to the group editor, the relay descriptions and the
// send of the relay groups. It stays on top while it is open.
class TF_Rel : public DeviceWindow {
    Q_OBJECT
public:
    TF_Rel(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Reads the groups again: tree nodes and the "General" list.
    void refresh();
    // Selects a group's node; the root for an empty group.
    void selectGroup(const QString &group);

    // The group editor (modal), then the groups again.
    void editGroups();

protected:
    bool event(QEvent *event) override;

private:
    void onSelection();
};
