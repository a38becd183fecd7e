#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class Link;

// The proximity enrolment reader: a reader on its own port that speaks the
// central unit frame protocol, sending to the program (0x81) from address
// 0x82. A frame with the answer code 0x1C carries six bytes laid out as
// bytes 20-25 of a user record: when the first is below 0x2A the five
// following are a card number. A frame with the code 0x01 is acknowledged.
// Anything else – other codes, frames from another address, bytes that
// make no frame – is ignored and changes nothing.
//
// The reader listens on the link's proximity port (the second port), opened
// on the reader's port name or device path.
class EnrolmentReader : public QObject {
  Q_OBJECT
public:
  explicit EnrolmentReader(Link &link, QObject *parent = nullptr);
  ~EnrolmentReader() override;

  bool open(const QString &portNameOrPath, QString *error);
  void close();
  bool isOpen() const;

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

  Link &m_link;
  bool m_open = false;
  bool m_stop = false;
  QString m_lastCard;
  int m_ignored = 0;
};
