// The ports around a card read: where the reader is listened to during the
// read and how the system port and the monitor's port are left afterwards.
#include "frame/Lang.h"
#include "link/Link.h"
#include "platform/SimulatedPort.h"
#include "sim/SimBus.h"
#include "sim/SimEnrolmentReader.h"
#include "sim/SimFrame.h"
#include "support/TestPaths.h"
#include "transfer/CuBracket.h"
#include "users/EnrolmentPort.h"

#include <QtTest>

#include <memory>

namespace {

// A monitor that is registering on the system port.
class Monitor : public IncidenceMonitorHooks {
public:
  // The Monitor stands in for an incidence monitor. registering() reports the public flag "on",
  // and each close or reopen request is counted before the link's system port is closed or opened.
  explicit Monitor(Link &link) : m_link(link) {}
  bool registering() const override { return on; }
  void closePort() override {
    ++closed;
    m_link.closeSystemPort();
  }
  void reopenPort() override {
    ++reopened;
    m_link.openSystemPort();
  }
  bool on = false;
  int closed = 0;
  int reopened = 0;

private:
  Link &m_link;
};

// A null or closed port maps to "-", so the data table can state "closed" in the same column as a
// path.
QString pathOf(const SerialPort *port) {
  return port && port->isOpen() ? port->path() : QStringLiteral("-");
}

} // namespace

// EnrolmentPort is driven over two simulated buses. For each way of reading it checks which of the
// link's ports are open on which path, whether the link is held, and how the monitor is asked to
// give up and take back its port.
class TestEnrolmentPort : public QObject {
  Q_OBJECT

  // COM1 is the central units' line ("a"), COM2 the reader's ("b").
  std::unique_ptr<SimBus> m_busA;
  std::unique_ptr<SimBus> m_busB;
  std::unique_ptr<Link> m_link;

private slots:
  void initTestCase() {
    QVERIFY(Lang::open(TestPaths::sourceDir() +
                           QStringLiteral("/lang/VELTRONA_LANG.ini"),
                       QStringLiteral("ENGLISH")));
  }

  // Each test function gets new buses and a new link. The factory sends the path "b" to bus B and
  // any other path to bus A, and portPaths names them COM1 and COM2.
  void init() {
    m_busA = std::make_unique<SimBus>();
    m_busB = std::make_unique<SimBus>();
    m_link = std::make_unique<Link>();
    SimBus *a = m_busA.get();
    SimBus *b = m_busB.get();
    m_link->setPortFactory([a, b](const QString &path) {
      return std::make_unique<SimulatedPort>(path == QLatin1String("b") ? b
                                                                         : a);
    });
    m_link->settings().portPaths = {{QStringLiteral("COM1"), QStringLiteral("a")},
                                    {QStringLiteral("COM2"), QStringLiteral("b")}};
  }

  // The link goes first because its simulated ports were built with raw pointers to the buses.
  void cleanup() {
    m_link.reset();
    m_busA.reset();
    m_busB.reset();
  }

  // In single use the reader is heard on the system port, switched to "b", and the port goes back
  // to its old state afterwards. In batch use with another port, a separate proximity port opens
  // on "b" and the system port is not touched. The "com2" row shows that port names match
  // regardless of case.
  void switching_data() {
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("sysPort");
    QTest::addColumn<QString>("proxPort");
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<bool>("registering");
    // paths while reading (system port, proximity port) and afterwards
    QTest::addColumn<QString>("systemDuring");
    QTest::addColumn<QString>("proximityDuring");
    QTest::addColumn<QString>("systemAfter");

    QTest::newRow("single, other port, system open")
        << false << "COM1" << "COM2" << true << false << "b" << "-" << "a";
    QTest::newRow("single, other port, system closed before")
        << false << "COM1" << "COM2" << false << false << "b" << "-" << "-";
    QTest::newRow("single, same port, system open")
        << false << "COM2" << "COM2" << true << false << "b" << "-" << "b";
    QTest::newRow("single, monitor registering lends its port")
        << false << "COM1" << "COM2" << true << true << "b" << "-" << "a";
    QTest::newRow("batch, other port: second port, system untouched")
        << true << "COM1" << "COM2" << true << false << "a" << "b" << "a";
    QTest::newRow("batch, other port, system closed stays closed")
        << true << "COM1" << "COM2" << false << false << "-" << "b" << "-";
    QTest::newRow("batch, same port (names in other case)")
        << true << "com2" << "COM2" << true << false << "b" << "-" << "b";
    QTest::newRow("batch, same port, system closed before")
        << true << "COM2" << "COM2" << false << false << "b" << "-" << "-";
  }

  void switching() {
    QFETCH(bool, batch);
    QFETCH(QString, sysPort);
    QFETCH(QString, proxPort);
    QFETCH(bool, openBefore);
    QFETCH(bool, registering);
    QFETCH(QString, systemDuring);
    QFETCH(QString, proximityDuring);
    QFETCH(QString, systemAfter);

    m_link->settings().Sys_Port = sysPort;
    m_link->settings().Prox_Port = proxPort;
    // This sets whether the system port is already open on its own path before the read, which
    // decides what it must be after.
    if (openBefore)
      QVERIFY(m_link->openSystemPort());
    Monitor monitor(*m_link);
    monitor.on = registering;
    {
      // The inner scope destroys the EnrolmentPort before the Monitor and the test end.
      EnrolmentPort port(*m_link, &monitor);
      QString error;
      QVERIFY2(port.begin(batch ? EnrolmentPort::Use::Batch
                                : EnrolmentPort::Use::Single,
                          &error),
               qPrintable(error));
      QCOMPARE(pathOf(m_link->systemPort()), systemDuring);
      QCOMPARE(pathOf(m_link->proximityPort()), proximityDuring);
      // The system port is held while it is switched over.
      QCOMPARE(m_link->operationUnderWay(), systemDuring == "b");
      // The monitor is asked to close its port exactly once, and only when it is registering.
      QCOMPARE(monitor.closed, registering ? 1 : 0);

      // The card is presented on bus B after 20 ms, when begin() has already put a listener on "b"
      // in every row.
      QTimer::singleShot(20, m_busB.get(), [this] {
        m_busB->enrolmentReader()->presentCard(QStringLiteral("00A1B2C3D4"));
      });
      QCOMPARE(port.reader().waitForCard(3000), QStringLiteral("00A1B2C3D4"));
      // end() must restore the system port to the state in the table, close any proximity port,
      // release the link, and reopen the monitor's port once if it had closed it.
      port.end();
      QCOMPARE(pathOf(m_link->systemPort()), systemAfter);
      QCOMPARE(pathOf(m_link->proximityPort()), QStringLiteral("-"));
      QVERIFY(!m_link->operationUnderWay());
      QCOMPARE(monitor.reopened, registering ? 1 : 0);
    }
  }

  // A single read on the switched system port: garbage, a half frame, a
  // frame of another address and one of another code make no card; the
  // reader's "busy" frame is acknowledged on that port; then its card.
  void systemPortIgnoresWhatIsNoCard() {
    m_link->settings().Sys_Port = QStringLiteral("COM1");
    m_link->settings().Prox_Port = QStringLiteral("COM2");
    EnrolmentPort port(*m_link);
    QString error;
    QVERIFY2(port.begin(EnrolmentPort::Use::Single, &error), qPrintable(error));
    QSignalSpy cards(&port.reader(), &EnrolmentReader::cardRead);
    const QByteArray card = QByteArray::fromHex("1c0011223344aa");
    // First come bytes that are not a frame, then the first half of a valid card frame.
    m_busB->sendToPc(QByteArray::fromHex("00ff02414243ff03"));
    const QByteArray good = SimFrameCodec::encode(0x81, 0x82, card, true);
    m_busB->sendToPc(good.left(good.size() / 2));
    // Waiting three byte gaps makes the half frame time out instead of joining the next bytes.
    QTest::qWait(m_link->settings().byteGapMs * 3);
    // Each of these two frames differs from the card frame in one byte, and neither may raise
    // cardRead.
    m_busB->sendToPc(SimFrameCodec::encode(0x81, 0x05, card, true));
    m_busB->sendToPc(SimFrameCodec::encode(
        0x81, 0x82, QByteArray::fromHex("1b0011223344aa"), true));
    QTest::qWait(100);
    QCOMPARE(cards.count(), 0);
    // A one-byte 0x01 frame from the reader must be acknowledged on the switched port before its
    // card is taken.
    m_busB->enrolmentReader()->sendFrame(QByteArray(1, 0x01));
    QTRY_COMPARE(m_busB->enrolmentReader()->acksReceived(), 1);
    m_busB->enrolmentReader()->presentCard(QStringLiteral("FFEEDDCCBB"));
    QVERIFY(cards.wait(2000));
    QCOMPARE(cards.first().first().toString(), QStringLiteral("FFEEDDCCBB"));
  }

  // A port that cannot be opened: the reason, and the system port as it was.
  void openFailureLeavesThePorts() {
    m_link->settings().Sys_Port = QStringLiteral("COM1");
    m_link->settings().Prox_Port = QStringLiteral("COM2");
    QVERIFY(m_link->openSystemPort());
    // The new factory returns nullptr for "b", so the reader's port cannot be opened while "a"
    // still works.
    m_link->setPortFactory([a = m_busA.get()](const QString &path)
                               -> std::unique_ptr<SerialPort> {
      if (path == QLatin1String("b"))
        return nullptr;
      return std::make_unique<SimulatedPort>(a);
    });
    EnrolmentPort port(*m_link);
    QString error;
    // readOne gives an empty card and a reason within 100, and the system port stays open on "a"
    // with the link free.
    QCOMPARE(port.readOne(&error, 100), QString());
    QVERIFY(!error.isEmpty());
    QCOMPARE(pathOf(m_link->systemPort()), QStringLiteral("a"));
    QVERIFY(!m_link->operationUnderWay());

    // Another operation holds the link: refused without touching the port.
    QVERIFY(m_link->beginOperation(QStringLiteral("Sending")));
    error.clear();
    QVERIFY(!port.begin(EnrolmentPort::Use::Single, &error));
    QVERIFY2(error.contains(QLatin1String("Sending")), qPrintable(error));
    QCOMPARE(pathOf(m_link->systemPort()), QStringLiteral("a"));
    // The operation is released so the link is not left held after this test.
    m_link->endOperation();
  }
};

QTEST_GUILESS_MAIN(TestEnrolmentPort)
#include "tst_enrolment_port.moc"
