#pragma once

#include "users/EnrolmentReader.h"

#include <QString>

#include <functional>

class IncidenceMonitorHooks;
class Link;

// The port work around card reads from the enrolment reader on `Prox_Port`.
//
// A single read (the new-user wizard, "Insert by proximity reader") always
// switches the system port over to `Prox_Port`; batch enrolment switches it
// over only when `Sys_Port` and `Prox_Port` name the same port, and
// otherwise opens the link's second (proximity) port on `Prox_Port`, leaving
// the system port alone. While the system port is switched over, the read
// holds the link as any operation on the central units does, and the
// incidence monitor's port is lent to it (on a direct line). Afterwards the
// system port is back on `Sys_Port`, open only when it was open before, and
// the monitor has its port again.
class EnrolmentPort {
public:
  enum class Use { Single, Batch };

  // Without a monitor of its own the port work borrows the program's
  // incidence monitor (the one every central-unit operation borrows).
  explicit EnrolmentPort(Link &link, IncidenceMonitorHooks *monitor = nullptr);
  ~EnrolmentPort();
  EnrolmentPort(const EnrolmentPort &) = delete;
  EnrolmentPort &operator=(const EnrolmentPort &) = delete;

  // Switches the ports for `use` and has the reader listen. False with the
  // reason when the port cannot be opened or the link is held by another
  // operation; the ports are then as they were.
  bool begin(Use use, QString *error);
  // Gives the ports back; nothing when not begun.
  void end();
  bool active() const { return m_active; }
  // The read goes through the system port (switched over).
  bool onSystemPort() const { return m_onSystem; }

  EnrolmentReader &reader() { return m_reader; }

  // One card for a single read: begin, wait until a card comes, the read
  // is stopped (reader().stop()) or `timeoutMs` passes, end. Empty with
  // *error set when the port could not be opened; empty alone when stopped.
  QString readOne(QString *error, int timeoutMs = -1);

  // Names of the same port: compared without regard to case.
  static bool samePort(const QString &a, const QString &b);

  // Told when a read starts listening (true) and when it ends (false); the
  // demonstration presents its cards then.
  static void setListeningHook(std::function<void(bool listening)> hook);

private:
  Link &m_link;
  IncidenceMonitorHooks *m_monitor;
  EnrolmentReader m_reader;
  bool m_active = false;
  bool m_onSystem = false;
  bool m_systemWasOpen = false;
  bool m_monitorLent = false;
};
