#pragma once

#include <QDialog>

class EnrolmentPort;
class Link;

// The small window shown while one card is read from the enrolment reader
// (the User Management window's "Insert by proximity reader"): "waiting for
// a card" and "Stop". The system port is switched over to the reader's port
// for the read and given back afterwards.
class CardReadDialog : public QDialog {
  Q_OBJECT
public:
  explicit CardReadDialog(Link &link, QWidget *parent = nullptr);
  ~CardReadDialog() override;

  // Shows the window and waits for a card: the ten-digit card, or empty
  // when stopped or when the port could not be opened (said through
  // Dialogs).
  QString read();
  void stop();

  // One card read over the program's link (empty without one).
  static QString readCard(QWidget *parent);

protected:
  void reject() override;

private:
  Link &m_link;
  EnrolmentPort *m_port = nullptr;
};
