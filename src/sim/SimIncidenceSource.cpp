#include "sim/SimIncidenceSource.h"

#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"

SimIncidenceSource::SimIncidenceSource(SimBus *bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    connect(&m_timer, &QTimer::timeout, this, &SimIncidenceSource::tick);
}

void SimIncidenceSource::start(int intervalMs) { m_timer.start(qMax(1, intervalMs)); }

void SimIncidenceSource::stop() { m_timer.stop(); }

QByteArray SimIncidenceSource::record(int step, int cu, const QDateTime &when)
{
    const int round = step / kRound;
    const auto accessPoint = char(round % 4);
    const auto user = quint16(1 + round % 12);
    const auto sensor = char(1 + round % 3);
    const auto relay = char(round % 3);
    const char block = char(cu);
    QByteArray p;
    quint8 type = 0;
    switch (step % kRound) {
    case 0: // user access: access point, the user's block, the user
        type = 3;
        p = QByteArray() + block + accessPoint + block + char(user >> 8) + char(user & 0xFF);
        break;
    case 1: // door opened
        type = 7;
        p = QByteArray() + block + accessPoint;
        break;
    case 2: // sensor alarm: element A + three digits
        type = 4;
        p = QByteArray() + char(0xA0) + sensor;
        break;
    case 3: // relay activated: element B + three digits
        type = 5;
        p = QByteArray() + char(0xB0) + relay;
        break;
    case 4: // wrong code typed at the keypad
        type = 17;
        p = QByteArray() + block + accessPoint + "123456";
        break;
    case 5: // door forced
        type = 13;
        p = QByteArray() + block + accessPoint;
        break;
    case 6: // relay deactivated
        type = 19;
        p = QByteArray() + char(0xB0) + relay;
        break;
    case 7: // sensor activated from an access point by a user
        type = 10;
        p = QByteArray() + block + accessPoint + char(0xA0) + sensor + char(user >> 8) + char(user & 0xFF);
        break;
    case 8: // access event: door closed
        type = 24;
        p = QByteArray() + block + accessPoint + char(2);
        break;
    default: // a message: element with a figure, then the message number
        type = 4;
        p = QByteArray() + char(0x00) + char(0x01) + char(1);
        break;
    }
    return SimCentralUnit::incidenceRecord(type, when, p);
}

void SimIncidenceSource::tick()
{
    const QVector<int> addresses = m_bus->unitAddresses();
    // The next registered unit after the last one that reported.
    for (int i = 0; i < addresses.size(); ++i) {
        const int at = (m_nextUnit + i) % int(addresses.size());
        SimCentralUnit *unit = m_bus->unit(addresses[at]);
        if (!unit || !unit->pcRegistered() || !unit->incidenceOutput())
            continue;
        unit->addIncidence(record(m_steps[unit->address()]++, unit->address(), QDateTime::currentDateTime()));
        m_nextUnit = at + 1;
        return;
    }
}
