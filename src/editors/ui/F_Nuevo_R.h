#pragma once

#include "editors/ui/EditorWindow.h"

class QTableView;
class TableModel;

// "Insert/Edit/Delete Relay Groups": the grid of the block's relay groups
// and the fields of the current group. The initial state and the enabled
// flag are chosen from lists only.
class TF_Nuevo_R : public EditorWindow {
    Q_OBJECT
public:
    TF_Nuevo_R(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }

private:
    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
};
