/*
 * Adapts the SerialPort interface to a SimBus. open() subscribes to the bus's toPc and lineCut
 * signals, write() hands bytes to fromPc, and received bytes wait in m_rx until read() drains
 * them. Line settings are kept locally; only parity and a DTR drop reach the bus or its modem.
 * transmitEmpty is posted through the event loop, once for each run of writes made before the loop
 * next runs.
 */
#include "platform/SimulatedPort.h"

#include "sim/SimBus.h"
#include "sim/SimModem.h"

#include <QCoreApplication>

SimulatedPort::SimulatedPort(SimBus *bus, QObject *parent) : SerialPort(parent), m_bus(bus ? bus : sharedBus()) {}

SimulatedPort::~SimulatedPort() { close(); }

SimBus *SimulatedPort::sharedBus()
{
    // QPointer clears itself when the application object deletes the bus, so a later call creates
    // a new bus instead of returning a dangling pointer.
    static QPointer<SimBus> bus;
    if (!bus)
        bus = new SimBus(QCoreApplication::instance());
    return bus;
}

bool SimulatedPort::open(const QString &path)
{
    // Reopening first drops the old connections and buffered bytes, so the bus signals are never
    // connected twice.
    close();
    if (!m_bus) {
        m_error = QStringLiteral("%1: the simulated bus is gone").arg(path);
        return false;
    }
    m_path = path;
    m_rx.clear();
    m_open = true;
    connect(m_bus, &SimBus::toPc, this, &SimulatedPort::onToPc);
    connect(m_bus, &SimBus::lineCut, this, &SimulatedPort::onLineCut);
    // A parity chosen while the port was closed reaches the bus here.
    m_bus->setLineParity(m_parity == Parity::Even);
    return true;
}

void SimulatedPort::close()
{
    if (!m_open)
        return;
    if (m_bus)
        disconnect(m_bus, nullptr, this, nullptr);
    m_open = false;
    m_rx.clear();
}

bool SimulatedPort::setBaudRate(int baud) { return baud > 0; }
bool SimulatedPort::setDataBits(int bits) { return bits == 8; }
bool SimulatedPort::setStopBits(int bits) { return bits == 1 || bits == 2; }

bool SimulatedPort::setParity(Parity parity)
{
    m_parity = parity;
    if (m_open && m_bus)
        m_bus->setLineParity(parity == Parity::Even);
    return true;
}

bool SimulatedPort::setDtr(bool on)
{
    // A modem in front of the bus hangs up when DTR drops.
    if (m_dtr && !on && m_open && m_bus && m_bus->modemAttached())
        m_bus->modem()->hangUp();
    m_dtr = on;
    return true;
}

bool SimulatedPort::write(const QByteArray &bytes)
{
    if (!m_open || !m_bus) {
        m_error = QStringLiteral("port not open");
        return false;
    }
    m_bus->fromPc(bytes);
    // Writes made before the event loop runs share one queued transmitEmpty. The flag is cleared
    // inside the queued call, and a port closed in the meantime emits nothing.
    if (!m_txEmptyQueued) {
        m_txEmptyQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_txEmptyQueued = false;
            if (m_open)
                emit transmitEmpty();
        }, Qt::QueuedConnection);
    }
    return true;
}

QByteArray SimulatedPort::read(qint64 maxBytes)
{
    // A maxBytes larger than the buffer returns everything buffered and leaves m_rx empty.
    const QByteArray chunk = m_rx.left(maxBytes);
    m_rx.remove(0, chunk.size());
    return chunk;
}

void SimulatedPort::onToPc(const QByteArray &bytes)
{
    if (!m_open)
        return;
    m_rx.append(bytes);
    emit readyRead();
}

void SimulatedPort::onLineCut()
{
    if (!m_open)
        return;
    // close() runs before lost is emitted, so handlers already see isOpen() false and the bus
    // disconnected.
    close();
    m_error = QStringLiteral("%1: the simulated line was cut").arg(m_path);
    emit lost();
}
