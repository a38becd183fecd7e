/*
 * Tests of the warning window's sound: soundLimit() maps the sound type text to a tick limit, and
 * any unknown type gets the short limit. A window made with sound on ticks until its count passes
 * that limit.
 */
#include "incidences/ui/F_Incidencias_M.h"

#include <QTest>

// The warning sound of a warning window.
class TestWarningSound : public QObject {
    Q_OBJECT
private slots:
    void soundLimits_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("limit");
        QTest::newRow("short") << "0" << 8;
        QTest::newRow("medium") << "1" << 18;
        QTest::newRow("long") << "2" << 38;
        QTest::newRow("anything else is short") << "7" << 8;
    }

    void soundLimits()
    {
        QFETCH(QString, type);
        QFETCH(int, limit);
        QCOMPARE(TF_Incidencias_M::soundLimit(type), limit);
    }

    // The sound plays every 200 ms until the count passes the short limit.
    void shortSoundStops()
    {
        Warning w;
        w.message = QStringLiteral("m");
        // QTEST_MAIN below provides the GUI application that this window needs.
        TF_Incidencias_M window(w, true, QStringLiteral("0"));
        QVERIFY(window.sounding());
        QTRY_VERIFY_WITH_TIMEOUT(!window.sounding(), 5000);
        // With the short limit of 8, the sound stops after the ninth tick.
        QCOMPARE(window.ticks(), 9);
        TF_Incidencias_M quiet(w, false, QStringLiteral("2"));
        // With sound off, the window is quiet whatever its type.
        QVERIFY(!quiet.sounding());
    }

};

QTEST_MAIN(TestWarningSound)
#include "tst_warning_sound.moc"
