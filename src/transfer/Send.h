#pragma once

#include "transfer/SendKinds.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class CuCommands;
class IncidenceMonitorHooks;

// The order in which the user list reaches the central unit (and so the
// order of names on its displays): an index of `_AXOUSR`, or insertion order.
enum class UserSort { None, Name, User, Code, Door };
QString userSortIndex(UserSort sort); // "I_NAME", "I_USER", "I_CODE", "I_DOOR", "" for none

// What the send wizard shows while it works: the kind under way, then the
// compile bar (Barra1) and the write bar (Barra2) with their results.
struct SendListener {
    std::function<void(const QString &caption)> kindStarted;
    std::function<void(int maximum)> compileStarted;
    std::function<void(int position)> compileStep;
    std::function<void(bool ok)> compileDone;
    std::function<void(int maximum)> writeStarted;
    std::function<void(int position)> writeStep;
    std::function<void(bool ok)> writeDone;
    // Called at each row of the longer table work that has no bar of its own
    // (the users' memory positions), so that the windows can be let run.
    std::function<void()> tableWork;
};

struct SendRequest {
    QString folder;        // work folder, ending in '/'
    QString installation;  // N
    QString block;         // B
    int cu = 0;            // the block's CU number (L_CENTRAL)
    QString kindCaption;   // L_TABLA: the caption of a send-kind key in the current language
};

struct KindResult {
    QString key;        // vocabulary key of the kind written ("PRO")
    QString caption;    // what its failure is listed under: the caption being sent (L_TABLA)
    bool sent = false;
    QString message;    // why it failed: the encoder's item and field, the request not acknowledged ...
};

struct SendResult {
    bool connected = false;
    bool refused = false;      // another operation held the link: nothing was tried
    QString connectionMessage; // why nothing could be sent
    QList<KindResult> kinds;   // in the order sent
    bool resetAsked = false;
    bool resetSent = false;
    bool stopped = false;      // the operator stopped the send; the kinds not finished are failed

    QStringList failedCaptions() const; // the warning window's list
    bool ok() const { return connected && failedCaptions().isEmpty(); }
};

// The send wizard's work without its window: connect to the block's central
// unit, compile and write each kind of the send kind, collect the kinds that
// failed, ask "Reset now?" where it is due, and disconnect.
//
// A kind counts as sent only when its page was opened, every write and the
// page's close were acknowledged. In a full configuration send all kinds
// share page 1 (opened by the first kind that writes, closed after the
// holidays), so a close that is not acknowledged fails every kind written in
// that page. A failed kind never stops the kinds after it. An image row the
// encoder refuses fails its kind before anything of that kind is written.
class Sender {
public:
    explicit Sender(CuCommands &commands);

    void setListener(const SendListener &listener) { m_listener = listener; }
    // The sort dialog, asked before a user list is compiled; None when unset.
    void setSortChooser(std::function<UserSort()> chooser) { m_sortChooser = std::move(chooser); }
    void setMonitor(IncidenceMonitorHooks *monitor) { m_monitor = monitor; }
    // The installation window's general connection is open: use it, do not log out.
    void setGeneralConnectionOpen(bool open) { m_general = open; }
    // Asked at every record boundary: once it answers true, the record under
    // way is the last one written, the open page is closed, and the kinds not
    // finished are listed as failed.
    void setStopRequest(std::function<bool()> stop) { m_stopRequest = std::move(stop); }

    // Confirm: the whole send for one request.
    SendResult confirm(const SendRequest &request);

    // Several consecutive unanswered requests end the kind under way: the
    // central unit has stopped answering, and its remaining records would
    // each wait the full time-out in vain. Refused writes do not count: the
    // unit answers, and the rest of the kind is still written.
    static constexpr int kGiveUpAfterUnanswered = 3;

private:
    struct Run;
    void runSendKind(Run &run, const SendKinds::SendKind &send);
    void fullConfiguration(Run &run, bool withUsers);
    void sendUsers(Run &run);
    void sendConfigKind(Run &run, const SendKinds::Kind &kind);
    void askReset(Run &run);
    bool stopRequested(Run &run) const;

    CuCommands &m_commands;
    SendListener m_listener;
    std::function<UserSort()> m_sortChooser;
    std::function<bool()> m_stopRequest;
    IncidenceMonitorHooks *m_monitor = nullptr;
    bool m_general = false;
};
