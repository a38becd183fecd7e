// Incidences of the simulated central units: records queued for pushing,
// and the demonstration traffic.

#include <QSignalSpy>
#include <QTest>

#include "common/FactoryCodes.h"
#include "sim/SimBus.h"
#include "sim/SimCentralUnit.h"
#include "sim/SimFrame.h"
#include "sim/SimIncidenceSource.h"

namespace {

QByteArray pcOn(bool on)
{
    return SimFrameCodec::encode(0, SimFrameCodec::kPcAddress,
                                 QByteArray("N") + char(on ? 1 : 0) + FactoryCodes::kRegistering, true);
}

// The 'H' records in what the bus sent.
QList<QByteArray> incidences(const QList<QList<QVariant>> &sent)
{
    QList<QByteArray> records;
    SimFrameDecoder decoder;
    for (const QList<QVariant> &args : sent)
        for (const SimFrame &f : decoder.feed(args.first().toByteArray()))
            if (f.code() == 'H')
                records << f.params();
    return records;
}

} // namespace

class TestSimIncidences : public QObject {
    Q_OBJECT
private slots:
    // A record queued for pushing leaves only once the PC registers.
    void pushedAfterRegistering()
    {
        SimBus bus;
        SimCentralUnit *unit = bus.addUnit(0);
        QSignalSpy out(&bus, &SimBus::toPc);
        const QByteArray record = QByteArray::fromHex("070806261405" "0102");
        unit->pushIncidence(record);
        QTest::qWait(50);
        QVERIFY(incidences(out).isEmpty());
        QVERIFY(unit->storedIncidences().isEmpty());
        bus.fromPc(pcOn(true));
        QTRY_COMPARE(incidences(out).size(), 1);
        QCOMPARE(incidences(out).first(), record);
    }

    // The demonstration traffic comes only from registered units, in turns,
    // following its round of ten.
    void demonstrationTraffic()
    {
        SimBus bus;
        SimCentralUnit *registered = bus.addUnit(0);
        SimCentralUnit *idle = bus.addUnit(1);
        bus.fromPc(pcOn(true));
        QTRY_VERIFY(registered->pcRegistered());
        registered->setIncidenceRepeatInterval(60000);
        SimIncidenceSource source(&bus);
        source.start(5);
        QTRY_VERIFY(registered->pendingIncidences().size() >= 3);
        source.stop();
        QVERIFY(idle->storedIncidences().isEmpty() && idle->pendingIncidences().isEmpty());
        const QList<QByteArray> records = registered->pendingIncidences();
        QCOMPARE(int(quint8(records[0][0])), 3); // user access
        QCOMPARE(records[0].mid(6), QByteArray::fromHex("0000" "00" "0001"));
        QCOMPARE(int(quint8(records[1][0])), 7); // door opened
        QCOMPARE(int(quint8(records[2][0])), 4); // sensor alarm
        QCOMPARE(int(quint8(SimIncidenceSource::record(5, 1, QDateTime::currentDateTime())[0])), 13); // door forced
    }
};

QTEST_GUILESS_MAIN(TestSimIncidences)
#include "tst_sim_incidences.moc"
