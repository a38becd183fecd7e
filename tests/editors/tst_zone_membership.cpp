// The zone membership follows the access points, and areas lose the zones
// that are no longer defined.
#include "editors/ZoneMembership.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

class TestZoneMembership : public QObject {
    Q_OBJECT

    static void setAux(Table &aux, int zone, int access, const QString &esd, bool visible, const QString &parent)
    {
        // Moves an existing membership row away from its rest values, so a later refresh has to
        // restore E_S_D, PARENT, T and L to be seen working. A failing QVERIFY here returns only
        // from this helper; the calling test still records the failure and goes on.
        QVERIFY(aux.locate({"N_ZONA", "ACCESO"}, {zone, access}));
        aux.edit();
        aux.setText("E_S_D", esd);
        aux.setBoolean("ACCESO_VISIBLE", visible);
        aux.setText("PARENT", parent);
        aux.setInteger("T", 100);
        aux.setInteger("L", 200);
        aux.post();
    }

private slots:
    // Access points 3 and 20 are added, and some of their zone rows get directions and picture
    // places. Deleting 20 must then put every zone row of 20 back at rest, while 3's row in zone 1
    // keeps what was set.
    void deletedAccessPointGoesBackToThePalette()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const EditorContext c = h.context();
        Table access(c.workFolder, c.tableFile("_Access"));
        access.open();
        for (int n : {3, 20}) {
            access.append();
            access.setInteger("NUMERO", n);
            access.setText("DESCRIPCION", QStringLiteral("Door %1").arg(n));
            access.post();
        }
        QVERIFY(!ZoneMembership::refresh(c)); // only shown, nothing hidden

        Table aux(c.workFolder, c.tableFile("_Zones_aux"));
        aux.open();
        // The row for zone 0 and access 3 already exists and is visible before any edit, so the
        // first refresh has already shown the new access points.
        QVERIFY(aux.locate({"N_ZONA", "ACCESO"}, {0, 3}));
        QVERIFY(aux.boolean("ACCESO_VISIBLE"));
        setAux(aux, 1, 20, "E", true, "Self");
        setAux(aux, 2, 20, "D", true, "Self");
        setAux(aux, 1, 3, "S", true, "Self");

        QVERIFY(access.locate({"NUMERO"}, {20}));
        access.deleteRecord();
        // Deleting access 20 is a change the refresh has to undo, so it reports true this time.
        QVERIFY(ZoneMembership::refresh(c));

        aux.refresh();
        // Zones 1 and 2 were edited; 0 and 31 were never touched. The reset must therefore reach
        // every zone row of the deleted access point, not just the edited ones.
        for (int zone : {0, 1, 2, 31}) {
            QVERIFY(aux.locate({"N_ZONA", "ACCESO"}, {zone, 20}));
            QCOMPARE(aux.text("E_S_D"), QStringLiteral("X"));
            QCOMPARE(aux.boolean("ACCESO_VISIBLE"), false);
            QCOMPARE(aux.text("PARENT"), QStringLiteral("PANEL_CONTENEDOR_ACCESOS"));
            // Top 66 and left 140 are the rest place of access point 20, the same point the window
            // tests see as its palette position (140, 66).
            QCOMPARE(aux.integer("T"), 66);
            QCOMPARE(aux.integer("L"), 140);
        }
        // The access point that still exists keeps its place and direction.
        QVERIFY(aux.locate({"N_ZONA", "ACCESO"}, {1, 3}));
        QCOMPARE(aux.text("E_S_D"), QStringLiteral("S"));
        QCOMPARE(aux.integer("T"), 100);
        QVERIFY(!ZoneMembership::refresh(c)); // a second run changes nothing
    }

    // A zone counts as defined while its DESCRIPCION is not empty. An area holds zone n through
    // its boolean field Zn.
    void undefinedZonesLeaveEveryArea()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const EditorContext c = h.context();
        Table zones(c.workFolder, c.tableFile("_Zones"));
        zones.open();
        for (int n : {1, 2}) {
            // The zone rows already exist in a new installation, so they are located and edited,
            // not appended.
            QVERIFY(zones.locate({"N_ZONA"}, {n}));
            zones.edit();
            zones.setText("DESCRIPCION", QStringLiteral("Zone %1").arg(n));
            zones.post();
        }
        Table areas(c.workFolder, c.tableFile("_Group_Zones"));
        areas.open();
        for (int n : {0, 1}) {
            areas.append();
            areas.setInteger("NUMERO", n);
            areas.setText("DESCRIPCION", QStringLiteral("Area %1").arg(n));
            // Area 0 holds zones 1 and 2; area 1 holds only zone 1.
            areas.setBoolean("Z1", true);
            areas.setBoolean("Z2", n == 0);
            areas.post();
        }
        // Both zones are described, so there is nothing to remove and the call reports false.
        QVERIFY(!ZoneMembership::removeUndefinedZonesFromAreas(c));
        QVERIFY(zones.locate({"N_ZONA"}, {1}));
        zones.edit();
        zones.setText("DESCRIPCION", QString());
        zones.post();
        // Emptying zone 1's description makes it undefined, and the call now reports a change.
        QVERIFY(ZoneMembership::removeUndefinedZonesFromAreas(c));
        areas.refresh();
        for (int n : {0, 1}) {
            QVERIFY(areas.locate({"NUMERO"}, {n}));
            // Z1 is cleared in both areas, while Z2 stays as it was set. Only the flag of the
            // undefined zone is touched.
            QCOMPARE(areas.boolean("Z1"), false);
            QCOMPARE(areas.boolean("Z2"), n == 0);
        }
    }
};

// Runs under a QCoreApplication; these checks need no widgets.
QTEST_GUILESS_MAIN(TestZoneMembership)
#include "tst_zone_membership.moc"
