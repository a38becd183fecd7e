#pragma once

#include "editors/ui/EditorWindow.h"

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTableView;

// The editor of the sensor groups of one type (TF_Sensor_T1, _T2, _T4, _T5,
// _T6, _T7, _T9): the rows of _Sensor of that type, one at a time, with the
// fields the type uses — the guard unit that receives a call or a message,
// the message, the relay to activate or toggle with its group's status, the
// related group, the telephone group, and the time.
class TF_Sensor_T : public EditorWindow {
    Q_OBJECT
public:
    enum class Guard { No, Main, Panic, Additional };

    TF_Sensor_T(ProgramState &state, const QString &installation, const QString &block, int type,
                QWidget *parent = nullptr);

    int type() const { return m_type; }
    // The guard unit choice, as the radio buttons show it and as choosing one
    // writes N1 (and N3 for "No").
    Guard guard() const;
    void chooseGuard(Guard guard);
    // The relay status lines (0..3); empty for a type without a relay.
    QString statusText(int line) const;

    // "Edit messages": the messages window, modal; its "Select" writes the
    // chosen message into N3.
    void editMessages();
    // "Sel phones": the telephone window, modal; its "Select" writes the
    // chosen telephone group into N1.
    void selectPhones();
    // "View gu units": the block's guard unit editor, modal.
    void viewGuardUnits();

protected:
    void fieldLeft(const QString &field) override;

private:
    void showRecord();
    void showRelayStatus();
    void showPhones();
    bool startEdit();
    // A value picked in another window written into `field` of the current
    // row (which goes into edit); none leaves the row as it was.
    void writePicked(const QString &field, const std::optional<QString> &picked);

    int m_type;
    QButtonGroup *m_guard = nullptr;
    QLineEdit *m_additional = nullptr;
    QLabel *m_status[4] = {};
    QLabel *m_phones = nullptr;
    QTableView *m_grid = nullptr;
};
