#pragma once

#include "editors/ui/EditorWindow.h"

#include <optional>

class DayButtons;
class QComboBox;
class QLineEdit;

// The timetable editor ("Timetables"): the block's 32 weekly timetables,
// each with its days and two daily periods.
class TF_Periodo1 : public EditorWindow {
    Q_OBJECT
public:
    TF_Periodo1(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    // Creates, opens and shows the editor (freed when it closes), positioned
    // on timetable `number` when there is one. Nullptr when the table
    // cannot be opened (the reason shown).
    static TF_Periodo1 *open(ProgramState &state, const QString &installation, const QString &block,
                             std::optional<int> number, QWidget *parent);

    QComboBox *numberList() const { return m_number; }
    DayButtons *days() const { return m_days; }
    QLineEdit *timeEdit(const QString &field) const;

private:
    QComboBox *m_number = nullptr;
    DayButtons *m_days = nullptr;
    QList<QLineEdit *> m_times;
};
