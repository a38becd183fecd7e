/*
 * Runs one piece of work against each central unit in a list and collects one result per unit, in
 * order. run() saves the current CU and, while the monitor registers on a direct line, closes the
 * monitor's port. It then selects each target in turn, opens the system port if needed and calls
 * the work. At the end it restores the port, the CU and the monitor. PanelTarget and PanelResult
 * give the text of each row.
 */
#include "control_panel/PanelFrame.h"

#include "link/CuCommands.h"
#include "link/Link.h"
#include "transfer/CuBracket.h"

QString PanelTarget::text() const
{
    // The CU number is padded to two figures: cu 5 in block North gives '05 North'.
    return QStringLiteral("%1 %2").arg(cu, 2, 10, QLatin1Char('0')).arg(block);
}

QString PanelResult::line() const
{
    QString text = target.text();
    if (!value.isEmpty())
        text += QLatin1Char(' ') + value;
    return ok ? text + QStringLiteral(" ok") : text + QStringLiteral(" failed: ") + reason;
}

PanelFrame::PanelFrame(CuCommands &commands, IncidenceMonitorHooks *monitor) : m_commands(commands), m_monitor(monitor) {}

QList<PanelResult> PanelFrame::run(const QList<PanelTarget> &targets, const Work &work)
{
    Link &link = m_commands.link();
    const bool registering = m_monitor && m_monitor->registering();
    const uint8_t savedCu = link.currentCu();
    if (registering && !link.modemConnection())
        m_monitor->closePort();

    QList<PanelResult> results;
    for (const PanelTarget &t : targets) {
        PanelResult r;
        r.target = t;
        // An out-of-range unit gets a result holding only a reason, so there is still one result
        // per target, in order.
        if (t.cu < 0 || t.cu >= CuCommands::kCuCount) {
            r.reason = QStringLiteral("central unit number outside 0 to 63");
            results.append(r);
            continue;
        }
        link.setCurrentCu(uint8_t(t.cu));
        // The logout is sent only to a CU known on the line.
        m_commands.cu(t.cu).selected = true;
        if (m_progress)
            m_progress(t);
        // The stop flag is cleared before each unit's work.
        link.setStopFlag(false);
        QString error;
        // On a modem connection, or with the port already open, nothing is opened; a failed open
        // puts its error in the result and the work is skipped.
        if (!link.modemConnection() && !link.systemPort() && !link.openSystemPort(link.settings().Sys_Port, &error)) {
            r.reason = error;
        } else {
            work(m_commands, r);
        }
        m_commands.cu(t.cu).selected = false;
        results.append(r);
    }

    // The port is closed once, after all targets, not after each unit.
    if (!link.modemConnection())
        link.closeSystemPort();
    link.setCurrentCu(savedCu);
    if (registering && !link.modemConnection())
        m_monitor->reopenPort();
    return results;
}
