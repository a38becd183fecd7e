#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

class SimBus;

// Traffic for the demonstration: every interval, one of the units of the
// bus that the PC registered with reports an incidence, taking turns. The
// incidences follow a round of ten: a user access, a door opened, a sensor
// alarm, a relay activated, a wrong code, a door forced, a relay
// deactivated, a sensor activated by a user, an access event and a message.
// They name access points 0 to 3, users 1 to 12, sensors 1 to 3 and relays 0
// to 2 of the reporting unit's block.
class SimIncidenceSource : public QObject {
    Q_OBJECT
public:
    static constexpr int kRound = 10;

    explicit SimIncidenceSource(SimBus *bus, QObject *parent = nullptr);

    void start(int intervalMs);
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // The record of step `step` (any number; the round repeats) for unit `cu`.
    static QByteArray record(int step, int cu, const QDateTime &when);

private:
    void tick();

    SimBus *m_bus;
    QTimer m_timer;
    QHash<int, int> m_steps; // by unit: its next step
    int m_nextUnit = 0;
};
