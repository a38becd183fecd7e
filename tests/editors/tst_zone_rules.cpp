// Zones, the zone membership and the areas edited through their rules, as
// the windows and `veltrona-cli item` do: relays, pictures, directions that
// exclude each other across zones, area names and the zones an area holds.
#include "editors/AreaRules.h"
#include "editors/ZoneDrawing.h"
#include "editors/ZoneMembership.h"
#include "frame/Lang.h"
#include "platform/Paths.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QFile>
#include <QImage>
#include <QtTest>

namespace {

using Fields = QMap<QString, QString>;

// Access points 3 and 20 exist; zone 1 "Lobby" (relay 012) and zone 2 "Yard"
// are defined; access point 3 is dual in zone 1, access point 20 an input of
// zone 1 and an output of zone 2; area 0 "Office" holds zone 1.
void seed(EditorHarness &h)
{
    const EditorContext c = h.context();
    {
        // The block ends the Table object's life before refresh and the harness edits run on the
        // same file.
        Table access(c.workFolder, c.tableFile("_Access"));
        access.open();
        for (int n : {3, 20}) {
            access.append();
            access.setInteger("NUMERO", n);
            access.setText("DESCRIPCION", QStringLiteral("Door %1").arg(n));
            access.post();
        }
    }
    // The refresh follows the new access points, so their membership rows are visible before
    // directions are set on them.
    ZoneMembership::refresh(c);
    // RELE=12 is stored zero-filled as 012. Relay usage then holds "012 0 1", the seeded list that
    // refused cases expect to find unchanged.
    QCOMPARE(h.set("Zones", "1", {"DESCRIPCION=Lobby", "RELE=12"}).result, 0);
    QCOMPARE(h.set("Zones", "2", {"DESCRIPCION=Yard"}).result, 0);
    QCOMPARE(h.set("Zones_aux", "1,3", {"E_S_D=D", "PARENT=Self"}).result, 0);
    QCOMPARE(h.set("Zones_aux", "1,20", {"E_S_D=E", "PARENT=Self"}).result, 0);
    QCOMPARE(h.set("Zones_aux", "2,20", {"E_S_D=S"}).result, 0);
    // add takes no key: the area gets the first free number, 0.
    QCOMPARE(h.add("Group_Zones", {"DESCRIPCION=Office", "Z1=true"}).result, 0);
}

// Looks up a message in the loaded language, so expected messages follow the language file instead
// of being written out in the test.
QString text(const char *key) { return Lang::text(QLatin1String(key)); }

} // namespace

// Each data row runs against a freshly seeded harness, so cases cannot affect each other. m_files
// holds the picture files shared by all cases.
class TestZoneRules : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    // Runs once before all cases. English is loaded so text() and the harness messages agree, and
    // the three picture files are written for the picture cases.
    void initTestCase()
    {
        QVERIFY(Lang::open(Paths::shippedLangFile(), QStringLiteral("ENGLISH")));
        QVERIFY(m_files.isValid());
        // A text file that only claims to be a JPEG, and a real one.
        QFile fake(m_files.filePath("plan.jpg"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("ground floor plan, to be drawn\n");
        fake.close();
        // A real 40 by 30 JPEG written by Qt: the picture the zone must accept.
        QImage real(40, 30, QImage::Format_RGB888);
        real.fill(Qt::darkCyan);
        QVERIFY(real.save(m_files.filePath("hall.jpg"), "JPEG"));
        // A JPEG cut short is no picture either.
        QFile whole(m_files.filePath("hall.jpg"));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QFile cut(m_files.filePath("cut.jpg"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // The first half of hall.jpg's bytes. whole and cut close when this function returns,
        // which flushes the write before any case reads cut.jpg.
        cut.write(whole.readAll().left(int(whole.size() / 2)));
    }

    // Columns: the verb, table, key and fields to apply; the result code (0 when done, 1 when
    // refused with a language message, 2 for bad field input); the exact message; the row read
    // back with the fields expected in it; and the relay usage list afterwards.
    void cases_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("checkTable"); // the row read back afterwards
        QTest::addColumn<QString>("checkKey");
        QTest::addColumn<Fields>("expected");     // fields of that row
        QTest::addColumn<QStringList>("usage");   // relay usage rows afterwards

        // Relay usage right after seed: relay 012 used by zone 1.
        const QStringList seeded{"012 0 1"};
        // The warning that the access point is already dual, followed by the zone where it is
        // dual, in two digits.
        const QString dual = text("F_Zona_MENSA04") + " :01";

        // RELE=7 is zero-filled to 007, and zone 5's usage row is listed before zone 1's seeded
        // one.
        QTest::newRow("zone relay zero-filled and its usage recorded")
            << "set" << "Zones" << "5" << QStringList{"DESCRIPCION=Hall", "RELE=7", "CAPACIDAD=250"} << 0 << ""
            << "Zones" << "5" << Fields{{"RELE", "007"}, {"CAPACIDAD", "250"}} << QStringList{"007 0 5", "012 0 1"};
        // Zone 1 moves from 012 to 009: its old relay is released, not kept beside the new one.
        QTest::newRow("a new relay replaces the zone's usage")
            << "set" << "Zones" << "1" << QStringList{"RELE=9"} << 0 << "" << "Zones" << "1"
            << Fields{{"RELE", "009"}} << QStringList{"009 0 1"};
        QTest::newRow("a cleared relay releases it")
            << "set" << "Zones" << "1" << QStringList{"RELE="} << 0 << "" << "Zones" << "1" << Fields{{"RELE", ""}}
            << QStringList{};
        // Bad input leaves the row as seeded, so RELE stays 012.
        QTest::newRow("relay with letters is bad input")
            << "set" << "Zones" << "1" << QStringList{"RELE=7a"} << 2 << "RELE: takes a relay number of up to 3 digits (F for any)"
            << "Zones" << "1" << Fields{{"RELE", "012"}} << seeded;
        // CAPACIDAD reads back empty because the seeded zone 1 never had one.
        QTest::newRow("capacity beyond five digits is bad input")
            << "set" << "Zones" << "1" << QStringList{"CAPACIDAD=100000"} << 2
            << "CAPACIDAD: takes a number from 0 to 99999" << "Zones" << "1" << Fields{{"CAPACIDAD", ""}} << seeded;
        // The check row for zone 5 exists with N_ZONA 5 even though the add was refused. Zone rows
        // are there from the start and only edited.
        QTest::newRow("no zone can be added") << "add" << "Zones" << "" << QStringList{"N_ZONA=5"} << 1
                                              << text("F_Zona_FIXED") << "Zones" << "5" << Fields{{"N_ZONA", "5"}}
                                              << seeded;
        QTest::newRow("no zone can be deleted and its relay stays used")
            << "delete" << "Zones" << "1" << QStringList{} << 1 << text("F_Zona_FIXED") << "Zones" << "1"
            << Fields{{"DESCRIPCION", "Lobby"}} << seeded;
        // The refused picture fails the whole set, so RELE=9 from the same call is not stored
        // either. The zone keeps the default <system>Zona.bmp.
        QTest::newRow("a text file named .jpg is refused and the zone keeps its picture and relay")
            << "set" << "Zones" << "1" << QStringList{"RELE=9", "SENDA_FOTO=<files>plan.jpg"} << 1
            << text("F_Zona_PIC_BAD") << "Zones" << "1" << Fields{{"RELE", "012"}, {"SENDA_FOTO", "<system>Zona.bmp"}}
            << seeded;
        QTest::newRow("a JPEG cut short is refused")
            << "set" << "Zones" << "1" << QStringList{"SENDA_FOTO=<files>cut.jpg"} << 1 << text("F_Zona_PIC_BAD")
            << "Zones" << "1" << Fields{{"SENDA_FOTO", "<system>Zona.bmp"}} << seeded;
        QTest::newRow("a JPEG picture is taken")
            << "set" << "Zones" << "1" << QStringList{"SENDA_FOTO=<files>hall.jpg"} << 0 << "" << "Zones" << "1"
            << Fields{{"SENDA_FOTO", "<files>hall.jpg"}} << seeded;
        // Clearing a zone's description takes it out of areas within the same set call. Area 0
        // loses Z1 and keeps its name.
        QTest::newRow("a zone whose description is cleared leaves every area")
            << "set" << "Zones" << "1" << QStringList{"DESCRIPCION="} << 0 << "" << "Group_Zones" << "0"
            << Fields{{"Z1", "false"}, {"DESCRIPCION", "Office"}} << seeded;

        // Access 3 is dual in zone 1, so it cannot be an input in zone 2. The row stays X, and one
        // warning names zone 01.
        QTest::newRow("input where the access point is dual elsewhere: one warning, nothing changed")
            << "set" << "Zones_aux" << "2,3" << QStringList{"E_S_D=E"} << 1 << dual << "Zones_aux" << "2,3"
            << Fields{{"E_S_D", "X"}} << seeded;
        // Access 20 is an input in zone 1 and an output in zone 2. Asking for dual in zone 5 draws
        // one F_Zona_MENSA05 line per zone, joined by a newline in zone order.
        QTest::newRow("dual where the access point is input and output elsewhere: one warning per zone")
            << "set" << "Zones_aux" << "5,20" << QStringList{"E_S_D=D"} << 1
            << text("F_Zona_MENSA05") + " :01\n" + text("F_Zona_MENSA05") + " :02" << "Zones_aux" << "5,20"
            << Fields{{"E_S_D", "X"}} << seeded;
        // Zone 5 can take 20 as an input although 20 is already an input in zone 1 and an output
        // in zone 2. Only dual conflicts here, and the lower-case e is stored as E.
        QTest::newRow("input in a third zone, typed in lower case")
            << "set" << "Zones_aux" << "5,20" << QStringList{"E_S_D=e"} << 0 << "" << "Zones_aux" << "5,20"
            << Fields{{"E_S_D", "E"}} << seeded;
        // X also sends the icon back to rest: PARENT becomes the palette, at top 66 and left 140.
        QTest::newRow("not used: the icon goes back to its rest place")
            << "set" << "Zones_aux" << "1,20" << QStringList{"E_S_D=X"} << 0 << "" << "Zones_aux" << "1,20"
            << Fields{{"E_S_D", "X"}, {"PARENT", "PANEL_CONTENEDOR_ACCESOS"}, {"T", "66"}, {"L", "140"}} << seeded;
        // Access 7 does not exist, yet its membership row does, still at X.
        QTest::newRow("an access point that does not exist gets no direction")
            << "set" << "Zones_aux" << "1,7" << QStringList{"E_S_D=S"} << 1 << text("F_Zona_AUX_NOACCESS")
            << "Zones_aux" << "1,7" << Fields{{"E_S_D", "X"}} << seeded;
        QTest::newRow("a direction letter that does not exist is bad input")
            << "set" << "Zones_aux" << "1,3" << QStringList{"E_S_D=Q"} << 2
            << "E_S_D: takes E (input), S (output), D (dual) or X (not used)" << "Zones_aux" << "1,3"
            << Fields{{"E_S_D", "D"}} << seeded;
        QTest::newRow("membership rows are not deleted") << "delete" << "Zones_aux" << "1,3" << QStringList{} << 1
                                                         << text("F_Zona_AUX_FIXED") << "Zones_aux" << "1,3"
                                                         << Fields{{"E_S_D", "D"}} << seeded;

        // Area 0 is taken by the seeded Office, so the first free number is 1.
        QTest::newRow("a new area takes the first free number")
            << "add" << "Group_Zones" << "" << QStringList{"DESCRIPCION=Hall", "Z2=true"} << 0 << "" << "Group_Zones"
            << "1" << Fields{{"DESCRIPCION", "Hall"}, {"Z2", "true"}} << seeded;
        // The name check ignores case. Area 1 reads back empty, which shows nothing was added.
        QTest::newRow("an area name in use, in other case, is refused")
            << "add" << "Group_Zones" << "" << QStringList{"DESCRIPCION=OFFICE"} << 1
            << text("F_Area2_MEN00") + "\n" + text("F_Area2_MEN01") << "Group_Zones" << "1" << Fields{} << seeded;
        QTest::newRow("an area keeps its own name in other case")
            << "set" << "Group_Zones" << "0" << QStringList{"DESCRIPCION=OFFICE"} << 0 << "" << "Group_Zones" << "0"
            << Fields{{"DESCRIPCION", "OFFICE"}} << seeded;
        // é and - each become x while digits are kept: Café-2 is stored as Cafxx2.
        QTest::newRow("characters other than letters, digits and spaces become x")
            << "add" << "Group_Zones" << "" << QStringList{"DESCRIPCION=Café-2"} << 0 << "" << "Group_Zones" << "1"
            << Fields{{"DESCRIPCION", "Cafxx2"}} << seeded;
        QTest::newRow("an area needs a description") << "add" << "Group_Zones" << "" << QStringList{"Z1=true"} << 1
                                                     << text("F_GZ2_NO_NAME") << "Group_Zones" << "1" << Fields{}
                                                     << seeded;
        // Zone 7 has no description. The message ends with the zone as :07, and Z7 reads back
        // empty.
        QTest::newRow("an undefined zone is not put in an area")
            << "set" << "Group_Zones" << "0" << QStringList{"Z7=true"} << 1 << text("F_GZ2_UNDEFINED") + " :07"
            << "Group_Zones" << "0" << Fields{{"Z7", ""}} << seeded;
        // NUMERO is range-checked as input (result 2) before any free-number search.
        QTest::newRow("area numbers end at 31") << "add" << "Group_Zones" << "" << QStringList{"NUMERO=32", "DESCRIPCION=Far"}
                                                << 2 << "NUMERO: takes a number from 0 to 31" << "Group_Zones" << "32"
                                                << Fields{} << seeded;
    }

    void cases()
    {
        QFETCH(QString, verb);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, checkTable);
        QFETCH(QString, checkKey);
        QFETCH(Fields, expected);
        QFETCH(QStringList, usage);

        QVERIFY(!message.contains(QStringLiteral("¿?")));
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        // Replaces <files> with the temporary folder plus a slash, and <system> with the harness
        // system folder. It is applied to input fields and expected values alike, since both paths
        // differ on each run.
        const auto place = [&](QString s) {
            return s.replace("<files>", m_files.path() + '/').replace("<system>", h.context().systemFolder);
        };
        for (QString &f : fields)
            f = place(f);
        // Any verb other than add or set is treated as a delete.
        const EditorHarness::Outcome got = verb == "add"   ? h.add(table, fields)
                                           : verb == "set" ? h.set(table, key, fields)
                                                           : h.remove(table, key);
        // Picture refusals add the reason after a newline. The reason text is not fixed, so only
        // the prefix is compared.
        if (result == 1 && message == text("F_Zona_PIC_BAD"))
            QVERIFY2(got.message.startsWith(message + '\n'), qPrintable(got.message)); // followed by the reason
        else
            QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        const Fields row = h.row(checkTable, checkKey);
        // An empty expected map means the check row must not exist at all.
        if (expected.isEmpty())
            QVERIFY(row.isEmpty());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(row.value(it.key()), place(it.value()));
        // Relay usage is compared in every case, so refused edits must leave it untouched too.
        QCOMPARE(h.usage("B"), usage);
    }

    // Taking the dual access point out of zone 1 lets it become an input of
    // zone 2; the window's path (setDirection) runs the same rules.
    void directionFreedInOneZoneIsTakenInAnother()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        const EditorContext c = h.context();
        // Refused at first, because access 3 is dual in zone 1.
        QVERIFY(!ZoneDrawing::setDirection(c, 2, 3, "E"));
        QVERIFY(ZoneDrawing::setDirection(c, 1, 3, "X"));
        QVERIFY(ZoneDrawing::setDirection(c, 2, 3, "E"));
        QCOMPARE(h.row("Zones_aux", "2,3").value("E_S_D"), QStringLiteral("E"));
        // ... and dual is now refused in zone 1, in the way of zone 2.
        QVERIFY(!ZoneDrawing::setDirection(c, 1, 3, "D"));
        QCOMPARE(h.row("Zones_aux", "1,3").value("E_S_D"), QStringLiteral("X"));
    }

    // resetZone puts back one zone's rows: position, size, direction and visibility for access 20
    // in zone 1, while zone 2's row keeps S.
    void resetsReturnTheRestState()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        const EditorContext c = h.context();
        ZoneDrawing::resetZone(c, 1);
        const Fields rest{{"E_S_D", "X"}, {"ACCESO_VISIBLE", "false"}, {"PARENT", "PANEL_CONTENEDOR_ACCESOS"},
                          {"T", "66"}, {"L", "140"}, {"W", "24"}, {"H", "47"}};
        for (auto it = rest.cbegin(); it != rest.cend(); ++it)
            QCOMPARE(h.row("Zones_aux", "1,20").value(it.key()), it.value());
        QCOMPARE(h.row("Zones_aux", "2,20").value("E_S_D"), QStringLiteral("S")); // other zones untouched
        ZoneDrawing::resetAllZones(c);
        const QStringList rows = h.rows("Zones_aux");
        // resetAllZones rewrites every row of the table, 1024 in all. The filter relies on rows()
        // joining fields with tabs, with E_S_D, ACCESO_VISIBLE and PARENT next to each other, so
        // each row must be at X, hidden and on the palette, including the rows of access points 3
        // and 20.
        QCOMPARE(rows.size(), 1024);
        QCOMPARE(rows.filter("\tX\tfalse\tPANEL_CONTENEDOR_ACCESOS\t").size(), 1024);
    }

    // Thirty-two adds take the numbers 0 to 31 in order. The thirty-third is refused with
    // F_GZ2_NO_FREE, and no row is written.
    void theAreaNumbersRunOut()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        for (int n = 0; n < 32; ++n)
            QCOMPARE(h.add("Group_Zones", {QStringLiteral("DESCRIPCION=Area %1").arg(n)}).result, 0);
        QCOMPARE(h.row("Group_Zones", "31").value("DESCRIPCION"), QStringLiteral("Area 31"));
        const EditorHarness::Outcome full = h.add("Group_Zones", {"DESCRIPCION=One more"});
        QCOMPARE(full.result, 1);
        QCOMPARE(full.message, text("F_GZ2_NO_FREE"));
        QCOMPARE(h.rows("Group_Zones").size(), 32);
    }

    void areaTreeAndMembershipReport()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seed(h);
        const EditorContext c = h.context();
        const QList<Areas::AreaNode> areas = Areas::tree(c);
        QCOMPARE(areas.size(), 1);
        // nodeText pads the area number to two digits: 0 and Office give "00 Office".
        QCOMPARE(Areas::nodeText(areas[0].number, areas[0].description), QStringLiteral("00 Office"));
        QCOMPARE(areas[0].zones.size(), 1);
        QStringList accesses;
        for (const Areas::AccessNode &a : areas[0].zones[0].accesses)
            accesses << Areas::accessText(a);
        // Access texts pad the number to two digits and show the direction as a letter in
        // parentheses: dual becomes (D) and input E becomes (I).
        QCOMPARE(accesses, (QStringList{"03 Door 3(D)", "20 Door 20(I)"}));
        // zonesToAdd lists defined zones not yet in the area: only Yard here, and nothing once it
        // is added.
        QCOMPARE(Areas::zonesToAdd(c, 0).size(), 1); // Yard
        QVERIFY(Areas::addZones(c, 0, {2}));
        QVERIFY(Areas::zonesToAdd(c, 0).isEmpty());
        QVERIFY(Areas::quitZone(c, 0, 1));
        QCOMPARE(h.row("Group_Zones", "0").value("Z1"), QStringLiteral("false"));

        QStringList report;
        for (const ZoneDrawing::Use &u : ZoneDrawing::uses(c))
            report << QStringLiteral("%1 %2 %3 %4 %5").arg(u.access).arg(u.accessDescription).arg(u.zone).arg(u.zoneDescription, ZoneDrawing::modeText(u.direction));
        // modeText pads each direction to six characters ("DUAL  ", "INPUT ", "OUTPUT"). The uses
        // come ordered by access, then zone, and still include zone 1 after it has left area 0,
        // because they come from the membership rows, not from the areas.
        QCOMPARE(report, (QStringList{"3 Door 3 1 Lobby DUAL  ", "20 Door 20 1 Lobby INPUT ", "20 Door 20 2 Yard OUTPUT"}));
        QVERIFY(Areas::deleteArea(c, 0));
        QVERIFY(Areas::tree(c).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZoneRules)
#include "tst_zone_rules.moc"
