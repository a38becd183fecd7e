#pragma once

#include "editors/UsageListing.h"
#include "editors/ui/EditorWindow.h"

class QCheckBox;
class QLineEdit;
class QTableView;
class TableModel;

// The descriptions of a block's relays (_Rele_Descripcion, "Relay
// Description") or sensors (_Sensor_Desc, "Sensor Description"): a grid of
// every number, moves to the previous or next described number, a search,
// and the automatic description from the usage rows. Rows are neither added
// nor deleted.
class TF_Rele_Desc : public EditorWindow {
    Q_OBJECT
public:
    TF_Rele_Desc(ProgramState &state, const QString &installation, const QString &block, UsageListing::Side side,
                 QWidget *parent = nullptr);

    UsageListing::Side side() const { return m_side; }
    QTableView *grid() const { return m_grid; }

    // "&Back" / "&Next": the previous or next row with a description.
    void moveToDescribed(bool forward);
    // "&Find": the text of the find field, in the chosen direction.
    bool findText(const QString &text, bool forward);
    // Runs the automatic description with the table closed meanwhile.
    void autoDescribe(bool keepExisting);

private:
    void askAutoDescribe();

    UsageListing::Side m_side;
    QTableView *m_grid = nullptr;
    TableModel *m_model = nullptr;
    QLineEdit *m_find = nullptr;
    QCheckBox *m_backwards = nullptr;
};
