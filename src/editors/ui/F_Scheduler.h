#pragma once

#include "editors/SchedulerRules.h"
#include "editors/ui/EditorWindow.h"

#include <functional>
#include <optional>

class DayButtons;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The scheduler editor ("Scheduler"): up to 32 plans that switch a relay or
// arm a sensor between two times on chosen days, with the status of the
// plan's relay group beside it.
class TF_Scheduler : public EditorWindow {
    Q_OBJECT
public:
    TF_Scheduler(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    static TF_Scheduler *open(ProgramState &state, const QString &installation, const QString &block,
                              std::optional<int> number, QWidget *parent);

    // What "Relays Management" opens (the relay window of the block).
    void setRelaysOpener(std::function<void()> opener) { m_openRelays = std::move(opener); }

    QComboBox *kindList() const { return m_kind; }
    QLineEdit *deviceEdit() const { return m_device; }
    QLabel *statusLine(int i) const { return m_status.value(i); }
    DayButtons *days() const { return m_days; }
    // Shows the status lines of the current plan's device.
    void showStatus();

protected:
    void fieldLeft(const QString &field) override;

private:
    void kindChanged();

    QComboBox *m_number = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_device = nullptr;
    QPushButton *m_relays = nullptr;
    DayButtons *m_days = nullptr;
    QList<QLabel *> m_status; // used, timed, group, start, end
    std::function<void()> m_openRelays;
};
