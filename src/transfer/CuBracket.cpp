/*
 * Opens and closes the bracket around a programming operation on one central unit. open() saves
 * the link's current CU address and whether the monitor was registering, closes the monitor's port
 * on a direct line, selects the block's CU and logs in unless a general connection is already
 * open. close() undoes those steps. A file-level pointer holds the default monitor; the
 * constructor reads it once, so setting it later does not change brackets already built.
 */
#include "transfer/CuBracket.h"

#include "link/CuCommands.h"
#include "link/Link.h"

namespace {
IncidenceMonitorHooks *g_defaultMonitor = nullptr;
} // namespace

void CuBracket::setDefaultMonitor(IncidenceMonitorHooks *monitor) { g_defaultMonitor = monitor; }

IncidenceMonitorHooks *CuBracket::defaultMonitor() { return g_defaultMonitor; }

CuBracket::CuBracket(CuCommands &commands, IncidenceMonitorHooks *monitor)
    : m_commands(commands), m_monitor(monitor ? monitor : g_defaultMonitor)
{
}

CuBracket::~CuBracket() { close(); }

bool CuBracket::open(const QString &installation, int cu, const QList<int> &installationCus, bool generalConnectionOpen)
{
    // Ending any earlier bracket first means the saved address and monitor state below are taken
    // from the line as the previous operation left it, not from the CU this bracket selected.
    close();
    Link &link = m_commands.link();
    m_opened = true;
    m_general = generalConnectionOpen;
    m_savedCu = link.currentCu();
    m_monitorWasRegistering = m_monitor && m_monitor->registering();
    if (m_monitorWasRegistering && !link.modemConnection())
        m_monitor->closePort();
    // Numbers outside 0..63 become address 0; for example, cu = 70 or cu = -1 selects CU 0.
    link.setCurrentCu(uint8_t(cu < 0 || cu > 63 ? 0 : cu));
    m_failure.clear();
    // With a general connection the login already exists, so open() succeeds at once and close()
    // will not log out.
    if (m_general) {
        m_connected = true;
        return true;
    }
    m_connected = m_commands.Cu_Connect(installation, QString(), installationCus);
    if (!m_connected) {
        QStringList lines = m_commands.lastFailure().reasonLines();
        // When CuCommands gives no reason, the text names the CU in two digits, so cu 7 reads
        // "07".
        if (lines.isEmpty())
            lines << QStringLiteral("The central unit %1 is not one of the installation's central units.")
                         .arg(cu, 2, 10, QLatin1Char('0'));
        m_failure = lines.join(QLatin1Char(' '));
    }
    return m_connected;
}

void CuBracket::close()
{
    // close() does nothing a second time, so an explicit close() followed by the destructor is
    // harmless.
    if (!m_opened)
        return;
    m_opened = false;
    Link &link = m_commands.link();
    if (!m_general) {
        // Logged in or not, the line is left as it was found: logout ends a
        // half-made login and closes the port on a direct line.
        if (m_connected)
            m_commands.Cu_Logout();
        else if (!link.modemConnection())
            link.closeSystemPort();
    }
    m_connected = false;
    // Both branches restore the saved address; only a monitor that was registering at open() gets
    // its port reopened, and only on a direct line.
    if (m_monitorWasRegistering) {
        link.setCurrentCu(m_savedCu);
        if (!link.modemConnection())
            m_monitor->reopenPort();
    } else {
        link.setCurrentCu(m_savedCu);
    }
}
