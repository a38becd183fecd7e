/*
 * Keeps a connection to one central unit open across several operations, made either through a
 * CuBracket or through a direct login, and shares a connection-open flag with other holders.
 * connect() or login() opens the connection, hold() sets the flag, and release(), which the
 * destructor also runs, undoes what this object did. When the flag is already set for the current
 * CU, the object only records reuse, and release() then leaves both the link and the flag alone.
 */
#include "control_panel/PanelHeldConnection.h"

#include "control_panel/PanelCommands.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "transfer/CuBracket.h"

PanelHeldConnection::PanelHeldConnection(CuCommands &commands, bool *connectionOpen, IncidenceMonitorHooks *monitor)
    : m_commands(commands), m_flag(connectionOpen ? connectionOpen : &m_ownFlag), m_monitor(monitor)
{
}

PanelHeldConnection::~PanelHeldConnection() { release(); }

PanelHeldConnection::Outcome PanelHeldConnection::connect(const QString &installation, int cu, const QList<int> &installationCus)
{
    // A set flag means another holder owns the link, so only the same current CU can be shared.
    if (*m_flag) {
        if (m_commands.link().currentCu() != cu)
            return Outcome::OtherUnit;
        m_reused = true;
        m_held = true;
        m_cu = cu;
        return Outcome::Reused;
    }
    // Any earlier connection of this object is let go before a new one is made.
    release();
    m_failure.clear();
    m_bracket = std::make_unique<CuBracket>(m_commands, m_monitor);
    m_cu = cu;
    // On failure the bracket's text is kept before the bracket is destroyed, and m_cu is reset so
    // that release() has nothing to undo.
    if (!m_bracket->open(installation, cu, installationCus)) {
        m_failure = m_bracket->failureText();
        m_bracket.reset();
        m_cu = -1;
        return Outcome::Failed;
    }
    return Outcome::Opened;
}

PanelHeldConnection::Outcome PanelHeldConnection::login(int cu, const QString &code)
{
    if (*m_flag) {
        if (m_commands.link().currentCu() != cu)
            return Outcome::OtherUnit;
        m_reused = true;
        m_held = true;
        m_cu = cu;
        return Outcome::Reused;
    }
    release();
    m_failure.clear();
    Link &link = m_commands.link();
    m_savedCu = link.currentCu();
    // The monitor's port is closed only when it registers on a direct line; m_monitorClosed
    // records this so that release() reopens only what was closed here.
    m_monitorClosed = m_monitor && m_monitor->registering() && !link.modemConnection();
    if (m_monitorClosed)
        m_monitor->closePort();
    m_cu = cu;
    link.setCurrentCu(uint8_t(cu));
    m_commands.cu(cu).selected = true;
    link.setStopFlag(false);
    QString error;
    if (!link.modemConnection() && !link.systemPort() && !link.openSystemPort(link.settings().Sys_Port, &error)) {
        m_failure = error;
    } else if (!m_commands.Cu_Login(code)) {
        m_failure = QStringLiteral("login refused");
    } else {
        m_loggedIn = true;
        link.Pause_Ms(PanelCommands::kLoginPauseMs);
        return Outcome::Opened;
    }
    // A failed port open or login is undone by release(): m_loggedIn is still false, so no logout
    // is sent, but the port, the selection, the CU and the monitor are restored.
    release();
    return Outcome::Failed;
}

void PanelHeldConnection::hold()
{
    m_held = true;
    *m_flag = true;
}

void PanelHeldConnection::release()
{
    // A reused connection belongs to its first holder, so only this object's own state is cleared.
    if (m_reused) {
        m_reused = false;
        m_held = false;
        m_cu = -1;
        return;
    }
    Link &link = m_commands.link();
    if (m_bracket) {
        m_bracket->close();
        m_bracket.reset();
    } else if (m_cu >= 0) {
        if (m_loggedIn)
            m_commands.Cu_Logout();
        if (!link.modemConnection())
            link.closeSystemPort();
        m_commands.cu(m_cu).selected = false;
        link.setCurrentCu(m_savedCu);
        if (m_monitorClosed)
            m_monitor->reopenPort();
    }
    // The shared flag is cleared only if this object set it through hold().
    if (m_held)
        *m_flag = false;
    m_held = false;
    m_loggedIn = false;
    m_monitorClosed = false;
    m_cu = -1;
}
