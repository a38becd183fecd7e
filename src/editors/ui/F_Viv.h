#pragma once

#include "editors/ui/GridEditor.h"
#include "users/ui/UserWindowParts.h"

// "Apartments": the residents' directory of a block, the rows of its users
// table whose ES_USR is true, ordered by name, floor or door.
class TF_Viv : public GridEditor {
    Q_OBJECT
public:
    TF_Viv(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Opens the table ordered by name.
    bool start();
    // Orders the grid by one of the table's indexes (I_NOMBRE, I_PISO, I_PTA_PIN).
    void orderBy(const QString &indexName);
    // The installation for the users windows: its blocks in the tree's order.
    UserWindowContext userContext();
};
