/*
 * Turns frames from the enrolment reader into card numbers. Link delivers frames on two signals:
 * proximity frames when the reader has its own port, and system reader frames when it listens on
 * the system port. m_onSystem picks which of the two is honoured. handle answers busy frames,
 * decodes card frames, counts everything else as ignored and emits cardRead. waitForCard runs a
 * local event loop until a card comes, stop() is called, the time runs out or the port closes.
 */
#include "users/EnrolmentReader.h"

#include "link/FrameCodec.h"
#include "link/Link.h"
#include "platform/SerialPort.h"

#include <QEventLoop>
#include <QTimer>

namespace {
constexpr uint8_t kCardCode = 0x1C;
constexpr uint8_t kBusyCode = 0x01;
constexpr char kAck = 0x06;
constexpr int kCardBytes = 6;
constexpr uint8_t kFirstNonCard = 0x2A;
} // namespace

EnrolmentReader::EnrolmentReader(Link &link, QObject *parent)
    : QObject(parent), m_link(link) {
  connect(&m_link, &Link::proximityFrame, this, &EnrolmentReader::onFrame);
  connect(&m_link, &Link::systemReaderFrame, this,
          &EnrolmentReader::onSystemFrame);
}

EnrolmentReader::~EnrolmentReader() { close(); }

bool EnrolmentReader::open(const QString &portNameOrPath, QString *error) {
  close();
  m_open = m_link.openProximityPort(portNameOrPath, error);
  return m_open;
}

void EnrolmentReader::listenOnSystemPort() {
  // Any proximity port opened before is closed before switching to the system port.
  close();
  m_onSystem = true;
}

void EnrolmentReader::close() {
  // On the system port, close only forgets the route. The port belongs to the link, and
  // EnrolmentPort puts it back.
  if (m_onSystem) {
    m_onSystem = false;
    return;
  }
  if (!m_open)
    return;
  m_open = false;
  m_link.closeProximityPort();
}

SerialPort *EnrolmentReader::port() const {
  return m_onSystem ? m_link.systemPort() : m_link.proximityPort();
}

bool EnrolmentReader::isOpen() const {
  const SerialPort *p = port();
  // Open needs both the reader's own flag and the underlying port to be open.
  return (m_open || m_onSystem) && p != nullptr && p->isOpen();
}

void EnrolmentReader::onSystemFrame(uint8_t code, const QByteArray &params) {
  if (m_onSystem)
    handle(FrameCodec::kEnrolmentReader, code, params);
}

// A card needs at least six bytes and a first byte below kFirstNonCard. Bytes 1 to 5 become ten
// uppercase hex characters: 00 12 AB 34 CD 56 gives "12AB34CD56".
QString EnrolmentReader::cardOf(const QByteArray &data) {
  if (data.size() < kCardBytes || uint8_t(data[0]) >= kFirstNonCard)
    return QString();
  return QString::fromLatin1(data.mid(1, 5).toHex()).toUpper();
}

void EnrolmentReader::onFrame(uint8_t source, uint8_t code,
                              const QByteArray &params) {
  if (!m_onSystem)
    handle(source, code, params);
}

void EnrolmentReader::handle(uint8_t source, uint8_t code,
                             const QByteArray &params) {
  // Frames from any other source are only counted.
  if (source != FrameCodec::kEnrolmentReader) {
    ++m_ignored;
    return;
  }
  // A busy frame is answered with a single ACK byte addressed from the PC to the reader, on
  // whichever port is in use.
  if (code == kBusyCode) {
    if (SerialPort *p = port())
      p->write(FrameCodec::encode(FrameCodec::kEnrolmentReader,
                                     FrameCodec::kPcAddress,
                                     QByteArray(1, kAck), true));
    return;
  }
  // Frames with any other code, and card frames too short to decode, are counted as ignored.
  const QString card = code == kCardCode ? cardOf(params) : QString();
  if (card.isEmpty()) {
    ++m_ignored;
    return;
  }
  m_lastCard = card;
  emit cardRead(card);
}

void EnrolmentReader::stop() { m_stop = true; }

// Clearing the stop flag and the last card keeps an earlier result or stop from ending this wait.
QString EnrolmentReader::waitForCard(int timeoutMs) {
  m_stop = false;
  m_lastCard.clear();
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(10);
  // The 10 ms poll catches stop(), the timeout (which only sets m_stop) and a closed port, since
  // none of these quits the loop by itself.
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!m_lastCard.isEmpty() || m_stop || !isOpen())
      loop.quit();
  });
  QTimer limit;
  limit.setSingleShot(true);
  // A negative timeout waits with no limit.
  if (timeoutMs >= 0) {
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] { m_stop = true; });
    limit.start(timeoutMs);
  }
  // A card ends the wait at once, without waiting for the next poll.
  const QMetaObject::Connection got =
      connect(this, &EnrolmentReader::cardRead, &loop, &QEventLoop::quit);
  poll.start();
  if (m_lastCard.isEmpty())
    loop.exec();
  disconnect(got);
  // The result is empty when the wait was stopped, timed out or the port closed.
  return m_lastCard;
}
