#pragma once

#include "editors/ui/GridEditor.h"

// "Floor codes" (Floor / NR Relationship): the block's floor codes 0..9,
// each a floor name and its two-figure code.
class TF_Lift_Cod : public GridEditor {
    Q_OBJECT
public:
    TF_Lift_Cod(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);
};

// "Lift Times": the residents' and visitors' lift times of a block, one row.
class TF_Lift_T : public EditorWindow {
    Q_OBJECT
public:
    TF_Lift_T(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

protected:
    void closeRules() override;
};
