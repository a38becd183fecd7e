/*
 * Runs one send for the wizard or the command line. It refuses early when the caption names no
 * send kind or the link is already taken. Otherwise it claims the link under operationName() and
 * hands the request to a Sender carrying the session's listener, sort chooser, monitor and stop
 * flag. Afterwards it frees the link and reports a failed connection. A program-wide monitor, set
 * once, serves every session that was given none.
 */
#include "transfer/SendSession.h"

#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "link/LinkConfig.h"

namespace {
// Shared by every session; used only when setMonitor() gave none.
IncidenceMonitorHooks *g_programMonitor = nullptr;
} // namespace

void SendSession::setProgramMonitor(IncidenceMonitorHooks *monitor) { g_programMonitor = monitor; }
IncidenceMonitorHooks *SendSession::programMonitor() { return g_programMonitor; }

SendSession::SendSession(CuCommands &commands) : m_commands(commands) {}

SendResult SendSession::run(const SendRequest &request)
{
    SendResult result;
    // Checked before the link is claimed, so a caption with nothing to send never holds the link.
    if (SendKinds::forCaption(request.kindCaption).isEmpty()) {
        result.connectionMessage = QStringLiteral("Nothing to send for \"%1\".").arg(request.kindCaption);
        return result;
    }
    Link &link = m_commands.link();
    // m_running refuses a nested run on the same session; because of short-circuiting,
    // beginOperation is then not called and no endOperation is owed.
    if (m_running || !link.beginOperation(operationName())) {
        result.refused = true;
        result.connectionMessage = Lang::text(QStringLiteral("Link_Operation_Busy"));
        return result;
    }
    m_running = true;
    // Clears a stop requested before this run so it cannot end the new send.
    m_stop = false;
    // The failure window names the block of the CU.
    if (request.cu >= 0 && request.cu < CuCommands::kCuCount)
        m_commands.cu(request.cu).name = request.block;

    Sender sender(m_commands);
    sender.setListener(m_listener);
    sender.setSortChooser(m_sortChooser);
    sender.setMonitor(m_monitor ? m_monitor : g_programMonitor);
    sender.setGeneralConnectionOpen(m_general);
    // The lambda reads m_stop on each call, so requestStop() during confirm() takes effect at the
    // sender's next check.
    sender.setStopRequest([this] { return m_stop; });
    result = sender.confirm(request);

    // The link is freed before any failure is shown, because the failure window may need it.
    link.endOperation();
    m_running = false;

    if (!result.connected) {
        if (link.modemConnection() && !m_commands.callRunning()) {
            // The call window has shown the modem's answer.
            result.connectionMessage = Lang::text(QStringLiteral("F_Asist01_NoCall"));
        } else if (m_showFailure && m_commands.lastFailure().kind != CuFailure::Kind::None) {
            // After the link is given back: the failure window's link opens
            // the CU test, which needs the port.
            ProgramLink::showFailure(m_commands.lastFailure());
        }
    }
    return result;
}
