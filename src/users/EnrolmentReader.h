#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class Link;
class SerialPort;

// The proximity enrolment reader: a reader on its own port that speaks the
// central unit frame protocol, sending to the program (0x81) from address
// 0x82. A frame with the answer code 0x1C carries six bytes laid out as
// bytes 20-25 of a user record: when the first is below 0x2A the five
// following are a card number. A frame with the code 0x01 is acknowledged.
// Anything else – other codes, frames from another address, bytes that
// make no frame – is ignored and changes nothing.
//
// The reader listens either on the link's proximity port (the second port),
// opened on the reader's port name or device path, or on the system port
// when that port has been switched over to the reader's port (listen on the
// system port: nothing is opened or closed here then).
class EnrolmentReader : public QObject {
  Q_OBJECT
public:
  explicit EnrolmentReader(Link &link, QObject *parent = nullptr);
  ~EnrolmentReader() override;

  bool open(const QString &portNameOrPath, QString *error);
  // Listens on the system port as it stands (already on the reader's port).
  void listenOnSystemPort();
  void close();
  bool isOpen() const;
  bool onSystemPort() const { return m_onSystem; }

  // The ten upper-case hexadecimal digits of a card frame's six data
  // bytes; empty when they are not a card.
  static QString cardOf(const QByteArray &data);

  // Waits (the event loop running) until a card is read, stop() is called,
  // the port is lost or `timeoutMs` passes (negative: no limit). The card
  // or empty.
  QString waitForCard(int timeoutMs = -1);
  void stop();

  int framesIgnored() const { return m_ignored; }

signals:
  void cardRead(const QString &card);

private:
  void onFrame(uint8_t source, uint8_t code, const QByteArray &params);
  void onSystemFrame(uint8_t code, const QByteArray &params);
  void handle(uint8_t source, uint8_t code, const QByteArray &params);
  SerialPort *port() const;

  Link &m_link;
  bool m_open = false;
  bool m_onSystem = false;
  bool m_stop = false;
  QString m_lastCard;
  int m_ignored = 0;
};
