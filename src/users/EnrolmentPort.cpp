/*
 * The port switching around enrolment card reads. begin picks the route and notes what it changed:
 * m_onSystem, m_systemWasOpen and m_monitorLent. end undoes exactly those changes, and m_active
 * keeps end from running twice. readOne wraps begin and end around one wait. A process-wide hook
 * is told each time listening starts and stops.
 */
#include "users/EnrolmentPort.h"

#include "frame/Lang.h"
#include "link/Link.h"
#include "platform/SerialPort.h"
#include "transfer/CuBracket.h"

namespace {

// A function-local static, so one hook serves the whole program. It is empty until
// setListeningHook sets it.
std::function<void(bool)> &listeningHook() {
  static std::function<void(bool)> hook;
  return hook;
}

void tellListening(bool listening) {
  if (listeningHook())
    listeningHook()(listening);
}

} // namespace

EnrolmentPort::EnrolmentPort(Link &link, IncidenceMonitorHooks *monitor)
    : m_link(link),
      m_monitor(monitor ? monitor : CuBracket::defaultMonitor()),
      m_reader(link) {}

EnrolmentPort::~EnrolmentPort() { end(); }

void EnrolmentPort::setListeningHook(std::function<void(bool)> hook) {
  listeningHook() = std::move(hook);
}

bool EnrolmentPort::samePort(const QString &a, const QString &b) {
  return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Calling end() first makes a second begin undo the first instead of stacking on top of it.
bool EnrolmentPort::begin(Use use, QString *error) {
  end();
  const LinkSettings &settings = m_link.settings();
  // A single read always uses the system port. A batch read uses it only when the names match:
  // "COM3" and " com3 " compare as the same port.
  m_onSystem = use == Use::Single ||
               samePort(settings.Sys_Port, settings.Prox_Port);
  QString why;
  // On the separate proximity port the link is not held and the system port is left alone.
  if (!m_onSystem) {
    if (!m_reader.open(settings.Prox_Port, &why)) {
      if (error)
        *error = Lang::text(QStringLiteral("F_User4_New2_PORT_FAILED"),
                            QStringLiteral("The port could not be opened:")) +
                 QLatin1Char(' ') + settings.Prox_Port + QStringLiteral(": ") +
                 why;
      return false;
    }
    m_active = true;
    tellListening(true);
    return true;
  }

  // The system port is switched over: no other operation may use it
  // meanwhile.
  if (!m_link.beginOperation(Lang::text(QStringLiteral("F_User4_New2_READING"),
                                        QStringLiteral("Card reading")))) {
    if (error)
      *error = Lang::text(QStringLiteral("F_User4_New2_LINK_BUSY"),
                          QStringLiteral("The link is busy with: %1"))
                   .arg(m_link.operationUnderWay() ? m_link.operation()
                                                   : m_link.lastRefusal());
    return false;
  }
  // Records whether the system port was open, so end() can restore that state.
  const SerialPort *system = m_link.systemPort();
  m_systemWasOpen = system && system->isOpen();
  // The monitor's port is borrowed only while it is registering and the link is not a modem
  // connection.
  m_monitorLent = m_monitor && m_monitor->registering() &&
                  !m_link.modemConnection();
  if (m_monitorLent)
    m_monitor->closePort();
  // m_active is set before the port is opened, so the end() on failure releases the held operation
  // and gives back the monitor's port.
  m_active = true;
  if (!m_link.openSystemPort(settings.Prox_Port, &why)) {
    end();
    if (error)
      *error = Lang::text(QStringLiteral("F_User4_New2_PORT_FAILED"),
                          QStringLiteral("The port could not be opened:")) +
               QLatin1Char(' ') + settings.Prox_Port + QStringLiteral(": ") +
               why;
    return false;
  }
  m_reader.listenOnSystemPort();
  tellListening(true);
  return true;
}

void EnrolmentPort::end() {
  if (!m_active)
    return;
  m_active = false;
  m_reader.stop();
  m_reader.close();
  tellListening(false);
  if (!m_onSystem)
    return;
  // Back to Sys_Port: left open only when it was open before (a port
  // already on Sys_Port's device is kept as it is).
  const LinkSettings &settings = m_link.settings();
  const SerialPort *system = m_link.systemPort();
  const bool onSysPort = system && system->isOpen() &&
                         system->path() == settings.devicePath(settings.Sys_Port);
  // When the port was open before and is still on Sys_Port's device, it is kept as it is.
  // Otherwise it is closed, and reopened on Sys_Port only if it had been open.
  if (!(m_systemWasOpen && onSysPort)) {
    m_link.closeSystemPort();
    if (m_systemWasOpen)
      m_link.openSystemPort(settings.Sys_Port); // a failure shows at the next use
  }
  if (m_monitorLent)
    m_monitor->reopenPort();
  m_monitorLent = false;
  m_onSystem = false;
  // The link is released last, after the ports are back.
  m_link.endOperation();
}

// A single read always takes the system port route. An empty result without *error set means the
// read was stopped or timed out.
QString EnrolmentPort::readOne(QString *error, int timeoutMs) {
  if (!begin(Use::Single, error))
    return QString();
  const QString card = m_reader.waitForCard(timeoutMs);
  end();
  return card;
}
