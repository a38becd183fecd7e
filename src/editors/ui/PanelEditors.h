#pragma once

#include "editors/ui/GridEditor.h"

// "Indoor Panels": the block's indoor panels by three-figure code.
class TF_Indoor : public GridEditor {
    Q_OBJECT
public:
    TF_Indoor(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
};

// "Guard Units": the block's guard units (at most 9), each with a code
// chosen from "00" to "31".
class TF_Conserje : public GridEditor {
    Q_OBJECT
public:
    TF_Conserje(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
};
