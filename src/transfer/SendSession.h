#pragma once

#include "transfer/Send.h"

#include <functional>

class CuCommands;
class IncidenceMonitorHooks;

// One confirm of the send wizard, as the wizard and the command line run
// it: the link is held for the whole send (another operation on the central
// units, from any window, is refused meanwhile, and this one is refused
// while another holds the link), the send can be stopped at the next record
// boundary, and a programming connection that failed is shown in the
// failure window.
class SendSession {
public:
    explicit SendSession(CuCommands &commands);
    SendSession(const SendSession &) = delete;
    SendSession &operator=(const SendSession &) = delete;

    void setListener(const SendListener &listener) { m_listener = listener; }
    // The sort dialog, asked before a user list is compiled.
    void setSortChooser(std::function<UserSort()> chooser) { m_sortChooser = std::move(chooser); }
    // The installation window's general connection is open: it is used as it is.
    void setGeneralConnectionOpen(bool open) { m_general = open; }
    // The incidence monitor whose port the send borrows; the program's one
    // (setProgramMonitor) when not given.
    void setMonitor(IncidenceMonitorHooks *monitor) { m_monitor = monitor; }
    // Whether a failed connection opens the failure window (the windows do,
    // the command line reports on its own).
    void setShowFailure(bool show) { m_showFailure = show; }

    // Connect, send the request's kinds, disconnect. A refused session sends
    // nothing: result.refused, with the reason in connectionMessage.
    SendResult run(const SendRequest &request);

    // The send ends after the record under way (see Sender::setStopRequest).
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    bool running() const { return m_running; }

    static void setProgramMonitor(IncidenceMonitorHooks *monitor);
    static IncidenceMonitorHooks *programMonitor();

    // The name under which a send holds the link.
    static QString operationName() { return QStringLiteral("send"); }

private:
    CuCommands &m_commands;
    SendListener m_listener;
    std::function<UserSort()> m_sortChooser;
    IncidenceMonitorHooks *m_monitor = nullptr;
    bool m_general = false;
    bool m_showFailure = true;
    bool m_stop = false;
    bool m_running = false;
};
