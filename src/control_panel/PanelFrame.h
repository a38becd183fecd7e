#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CuCommands;
class IncidenceMonitorHooks;

// One central unit a control panel command works on: a row of the
// installation's blocks ("05 North").
struct PanelTarget {
    int cu = 0;
    QString block;
    QString text() const; // "NN <block name>"
};

// What one central unit gave: the success or failure icon of the result
// list, why it failed, and the value read where the command reads one.
struct PanelResult {
    PanelTarget target;
    bool ok = false;
    QString reason;
    QString value;
    QString line() const; // "05 North ok" / "07 South failed: reason"
};

// The common frame of every control panel command: with registering on, the
// current CU is remembered and the monitor's port closed (direct line); each
// target in turn becomes the current CU, the system port is opened on a
// direct line, the work runs and its result is kept; afterwards the port is
// closed and the current CU and the monitor's port are restored.
class PanelFrame {
public:
    using Work = std::function<void(CuCommands &, PanelResult &)>;
    using Progress = std::function<void(const PanelTarget &)>; // the status label

    explicit PanelFrame(CuCommands &commands, IncidenceMonitorHooks *monitor = nullptr);

    void setProgress(Progress progress) { m_progress = std::move(progress); }
    QList<PanelResult> run(const QList<PanelTarget> &targets, const Work &work);

private:
    CuCommands &m_commands;
    IncidenceMonitorHooks *m_monitor;
    Progress m_progress;
};
