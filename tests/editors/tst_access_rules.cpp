// The access point rules on a fresh block, as `veltrona-cli item` runs them:
// the derived fields of the type, zero-filled relays and their usage rows,
// the refusals, and what closing the editor cleans.
#include "editors/AccessRules.h"
#include "frame/Lang.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

using Fields = QList<QPair<QString, QVariant>>;

// Exercises AccessRules through EditorHarness on a new block for each data row. put and change
// write rows straight into the block's tables, and picked reduces a stored row to the fields a
// case names. The harness's add, set and remove return a result code and a message, and its usage
// call returns the relay usage rows. editing seeds access point 3 and timetable 2, applies one
// verb and checks the result, message, row and usage. relayStatus checks the status lines of a
// relay field, closingCleansZonesAndLifts the cleanup after deleting point 7, and testView the
// test view's lines.
void put(const EditorHarness &h, const QString &suffix, const Fields &fields)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    t.append();
    for (const auto &[name, value] : fields)
        t.setValue(name, value);
    t.post();
}

// Edits the row found by the key values; a failed locate makes QVERIFY return from change alone,
// but QTest still records the failure for the running test.
void change(const EditorHarness &h, const QString &suffix, const QStringList &key, const QVariantList &values,
            const Fields &fields)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    QVERIFY(t.locate(key, values));
    t.edit();
    for (const auto &[name, value] : fields)
        t.setValue(name, value);
    t.post();
}

// "FIELD=value" of the stored row, for the fields a case names.
QStringList picked(const QMap<QString, QString> &row, const QStringList &expected)
{
    // A missing field or row reads as "<no row>", so an expected {"NUMERO=<no row>"} asserts the
    // row is gone; an expected "H=24" yields "H=" plus the stored text of H.
    QStringList got;
    for (const QString &line : expected) {
        const QString field = line.section(QLatin1Char('='), 0, 0);
        got << field + QLatin1Char('=') + row.value(field, QStringLiteral("<no row>"));
    }
    return got;
}

} // namespace

class TestAccessRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The shipped texts, whatever the folders of each case.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
    }

    // Each case starts from access point 03 (Keypad, door lock relay 006,
    // door alarm relay 007) and timetable 2.
    void editing_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("rowKey");
        QTest::addColumn<QStringList>("row");   // FIELD=value of the row afterwards
        QTest::addColumn<QStringList>("usage"); // relay usage rows afterwards

        // Point 3's usage rows as "DEVICE ITEM WHO": relay 006 as item 1, the door lock, and 007
        // as item 2, the door alarm.
        const QStringList seeded{"006 1 3", "007 2 3"};
        // The editor's message for a number already in use.
        const QString mErr = Lang::text(QStringLiteral("F_Accesos_MErr"));

        // "5" is stored as "005" and adds the usage row "005 1 5"; H and W default to 24.
        QTest::newRow("door lock relay 5 is stored 005 and used as door lock")
            << "add" << "" << QStringList{"NUMERO=05", "DESCRIPCION=Main", "TIPO=Proximity", "ABREPUERTAS_R_NUM=5"} << 0
            << "" << "5"
            << QStringList{"ABREPUERTAS_R_NUM=005", "LECTOR_SECUNDARIO=", "H=24", "W=24", "DESCRIPCION=Main"}
            << QStringList{"005 1 5", "006 1 3", "007 2 3"};
        // This type brings a second reader, filled as "Proximity" without being typed, and an icon
        // height of 62.
        QTest::newRow("a type with a second reader fills it and the icon height")
            << "add" << "" << QStringList{"NUMERO=6", "TIPO=Audio + Video + Proximity"} << 0 << "" << "6"
            << QStringList{"LECTOR_SECUNDARIO=Proximity", "H=62", "W=24"} << seeded;
        // Alarm relay "F" is stored "00F" and expands to ten item-2 rows 000 to 009 for point 8,
        // listed among the seeded rows in string order.
        QTest::newRow("a door alarm relay F covers ten relays")
            << "add" << "" << QStringList{"NUMERO=8", "TIPO=Keypad", "SENSOR_PUERTA_ABIERTA_REL=F"} << 0 << "" << "8"
            << QStringList{"SENSOR_PUERTA_ABIERTA_REL=00F"}
            << QStringList{"000 2 8", "001 2 8", "002 2 8", "003 2 8", "004 2 8", "005 2 8", "006 1 3", "006 2 8",
                           "007 2 3", "007 2 8", "008 2 8", "009 2 8"};
        // Without a type nothing is written: no row 9 and the seeded usage unchanged.
        QTest::newRow("no type: refused, nothing written")
            << "add" << "" << QStringList{"NUMERO=9", "ABREPUERTAS_R_NUM=12"} << 1
            << Lang::text(QStringLiteral("F_Accesos_MBeforeP1")) << "9" << QStringList{"NUMERO=<no row>"} << seeded;
        // rowKey "3" only checks that point 3 still has its type after the refused add.
        QTest::newRow("no number: refused")
            << "add" << "" << QStringList{"TIPO=Keypad"} << 1 << Lang::text(QStringLiteral("F_Accesos_MBeforeP2")) << "3"
            << QStringList{"TIPO=Keypad"} << seeded;
        // The existing point 3 keeps its type Keypad and relay 006; the attempted relay 44 is not
        // written.
        QTest::newRow("a number in use: the editor's message, the first row kept")
            << "add" << "" << QStringList{"NUMERO=3", "TIPO=Proximity", "ABREPUERTAS_R_NUM=44"} << 1 << mErr << "3"
            << QStringList{"TIPO=Keypad", "ABREPUERTAS_R_NUM=006"} << seeded;
        // Only the door lock usage row moves, "006 1 3" becoming "007 1 3"; the alarm row is
        // untouched.
        QTest::newRow("changing the door lock relay rewrites its usage only")
            << "set" << "3" << QStringList{"ABREPUERTAS_R_NUM=7"} << 0 << "" << "3" << QStringList{"ABREPUERTAS_R_NUM=007"}
            << QStringList{"007 1 3", "007 2 3"};
        // Clearing the alarm relay drops "007 2 3" and leaves the door lock row.
        QTest::newRow("clearing a relay releases it")
            << "set" << "3" << QStringList{"SENSOR_PUERTA_ABIERTA_REL="} << 0 << "" << "3"
            << QStringList{"SENSOR_PUERTA_ABIERTA_REL="} << QStringList{"006 1 3"};
        // Renumbering rewrites WHO in both usage rows, from 3 to 4.
        QTest::newRow("a new number moves the relays with it")
            << "set" << "3" << QStringList{"NUMERO=4"} << 0 << "" << "4" << QStringList{"NUMERO=4"}
            << QStringList{"006 1 4", "007 2 4"};
        // "Proximidad" is not in the block's type list, so the set is bad input (2) and TIPO stays
        // Keypad.
        QTest::newRow("a type of the block's list, another type refused")
            << "set" << "3" << QStringList{"TIPO=Proximidad"} << 2 << "" << "3" << QStringList{"TIPO=Keypad"} << seeded;
        QTest::newRow("delete releases both relays") << "delete" << "3" << QStringList{} << 0 << "" << "3"
                                                     << QStringList{"NUMERO=<no row>"} << QStringList{};

        // From here the rows expect code 2; an empty row list means picked checks nothing, leaving
        // only the result and the unchanged usage.
        QTest::newRow("number above 31") << "add" << "" << QStringList{"NUMERO=32", "TIPO=Keypad"} << 2 << "" << "3"
                                         << QStringList{} << seeded;
        QTest::newRow("door lock kind") << "set" << "3" << QStringList{"ABREPUERTAS=Door"} << 2 << "" << "3"
                                        << QStringList{} << seeded;
        // Letters in a relay number are refused and the relay stays 006.
        QTest::newRow("relay of letters") << "set" << "3" << QStringList{"ABREPUERTAS_R_NUM=5x"} << 2 << "" << "3"
                                          << QStringList{"ABREPUERTAS_R_NUM=006"} << seeded;
        // "2460" is refused as a time of day, so the field stays empty.
        QTest::newRow("time of day") << "set" << "3" << QStringList{"CODIGO_PIN_DE=2460"} << 2 << "" << "3"
                                     << QStringList{"CODIGO_PIN_DE="} << seeded;
        // Timetable 9 has no row, so the set fails; timetable 2 was seeded by editing and is
        // accepted with TRADE_START.
        QTest::newRow("timetable that does not exist")
            << "set" << "3" << QStringList{"HORARIO=9"} << 2 << "" << "3" << QStringList{"HORARIO="} << seeded;
        QTest::newRow("timetable that exists") << "set" << "3" << QStringList{"HORARIO=2", "TRADE_START=0730"} << 0 << ""
                                               << "3" << QStringList{"HORARIO=2", "TRADE_START=0730"} << seeded;
        // The second reader only follows the type, so setting it directly is bad input.
        QTest::newRow("the secondary reader is never typed")
            << "set" << "3" << QStringList{"LECTOR_SECUNDARIO=Keypad"} << 2 << "" << "3" << QStringList{} << seeded;
    }

    void editing()
    {
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, rowKey);
        QFETCH(QStringList, row);
        QFETCH(QStringList, usage);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        put(h, QStringLiteral("_Timetables"), {{"NUMERO", 2}, {"NOMBRE", "Day"}});
        QCOMPARE(h.add(QStringLiteral("Access"), {"NUMERO=3", "DESCRIPCION=Back", "TIPO=Keypad", "ABREPUERTAS_R_NUM=6",
                                                  "SENSOR_PUERTA_ABIERTA_REL=7"})
                     .result,
                 0);

        // Any verb other than add and set goes to remove, which takes only the key.
        const EditorHarness::Outcome got = verb == "add"   ? h.add(QStringLiteral("Access"), fields)
                                           : verb == "set" ? h.set(QStringLiteral("Access"), key, fields)
                                                           : h.remove(QStringLiteral("Access"), key);
        QCOMPARE(got.result, result);
        // Messages of bad-input results are not compared, so the wording of code-2 errors is not
        // pinned.
        if (result != 2)
            QCOMPARE(got.message, message);
        QCOMPARE(picked(h.row(QStringLiteral("Access"), rowKey), row), row);
        // Usage rows of device kind "B", the relay rows listed in each data row.
        QCOMPARE(h.usage(QStringLiteral("B")), usage);
    }

    // The status lines beside a relay field, for access point 3 whose door
    // lock relay is 006.
    void relayStatus_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty field") << "" << "3" << "1" << QStringList{"", "", "", ""};
        // The device's first character picks the relay group: "006" is group 0, "104" group 1,
        // "905" a group with no row, and "F05" gives "Undeterminate".
        QTest::newRow("F: undetermined") << "F05" << "3" << "2" << QStringList{"", "", "", "Undeterminate"};
        QTest::newRow("no group 9") << "905" << "3" << "1" << QStringList{"", "", "", "NOT Defined"};
        QTest::newRow("own door lock relay") << "006" << "3" << "1" << QStringList{"Doors", "", "On  T=5", "Active Group"};
        // The second line reads "USED" when the relay is held under another item or point: 006 as
        // kind 2 for point 3, or "6" for point 4, which also shows an unpadded number is accepted.
        QTest::newRow("the same relay as door alarm is used")
            << "006" << "3" << "2" << QStringList{"Doors", "USED", "On  T=5", "Active Group"};
        QTest::newRow("another access point") << "6" << "4" << "1" << QStringList{"Doors", "USED", "On  T=5", "Active Group"};
        // Group 1 has no TIEMPO, shown as "T=0", and VALIDO false gives "NOT Active Group".
        QTest::newRow("inactive group, no time") << "104" << "3" << "1" << QStringList{"Lights", "", "Off  T=0", "NOT Active Group"};
    }
    void relayStatus()
    {
        QFETCH(QString, device);
        QFETCH(QString, who);
        QFETCH(QString, kind);
        QFETCH(QStringList, lines);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        put(h, QStringLiteral("_Rele"), {{"GRUPO", 0}, {"DESCRIPCION", "Doors"}, {"ESTADO", "On"}, {"TIEMPO", 5}, {"VALIDO", true}});
        // Group 0 is valid with state On and time 5; group 1 is invalid with state Off and no
        // time.
        put(h, QStringLiteral("_Rele"), {{"GRUPO", 1}, {"DESCRIPCION", "Lights"}, {"ESTADO", "Off"}, {"VALIDO", false}});
        QCOMPARE(h.add(QStringLiteral("Access"), {"NUMERO=3", "TIPO=Keypad", "ABREPUERTAS_R_NUM=6"}).result, 0);
        QCOMPARE(AccessRules::relayStatus(h.context(), device, who, kind).lines(), lines);
    }

    // Deleting access point 7: closing puts its zone rows back at rest, takes
    // it out of every lift, and drops undefined zones from the areas.
    void closingCleansZonesAndLifts()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        for (const char *n : {"3", "7"})
            QCOMPARE(h.add(QStringLiteral("Access"), {QStringLiteral("NUMERO=") + QLatin1String(n), "TIPO=Keypad"}).result, 0);
        // Zone 1 is named so it counts as defined; zone 2 has no description and stays undefined.
        change(h, QStringLiteral("_Zones"), {"N_ZONA"}, {1}, {{"DESCRIPCION", "Hall"}});
        for (int access : {3, 7})
            change(h, QStringLiteral("_Zones_aux"), {"N_ZONA", "ACCESO"}, {1, access},
                   {{"E_S_D", "E"}, {"PARENT", "Self"}, {"T", 100}, {"L", 200}});
        put(h, QStringLiteral("_Group_Zones"), {{"NUMERO", 0}, {"DESCRIPCION", "All"}, {"Z1", true}, {"Z2", true}});
        put(h, QStringLiteral("_Lift"), {{"DESCRIPCION", "Main lift"}, {"A03", true}, {"A07", true}});

        // Deleting point 7 runs the closing cleanup checked below.
        QCOMPARE(h.remove(QStringLiteral("Access"), QStringLiteral("7")).result, 0);

        const QMap<QString, QString> gone = h.row(QStringLiteral("Zones_aux"), QStringLiteral("1,7"));
        // Point 7's zone row is put back at rest: direction "X", not visible, parent
        // PANEL_CONTENEDOR_ACCESOS, position 2 by 233.
        QCOMPARE(QStringList({gone["E_S_D"], gone["ACCESO_VISIBLE"], gone["PARENT"], gone["T"], gone["L"]}),
                 QStringList({"X", "false", "PANEL_CONTENEDOR_ACCESOS", "2", "233"}));
        const QMap<QString, QString> kept = h.row(QStringLiteral("Zones_aux"), QStringLiteral("1,3"));
        // Point 3's row in the same zone keeps its values.
        QCOMPARE(QStringList({kept["E_S_D"], kept["ACCESO_VISIBLE"], kept["PARENT"]}), QStringList({"E", "true", "Self"}));
        const QStringList lift = h.rows(QStringLiteral("Lift")).value(0).split(QLatin1Char('\t'));
        // Eight tab-separated cells of the first lift row from column 5: one mark stays "true" and
        // the other reads "false", the point-7 mark cleared.
        QCOMPARE(lift.mid(5, 8), QStringList({"", "", "", "true", "", "", "", "false"}));
        const QMap<QString, QString> area = h.row(QStringLiteral("Group_Zones"), QStringLiteral("0"));
        // Z1, named "Hall", stays in area 0; Z2, never named, is dropped.
        QCOMPARE(QStringList({area["Z1"], area["Z2"]}), QStringList({"true", "false"}));
    }

    void testView()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const EditorContext c = h.context();
        QCOMPARE(h.add(QStringLiteral("Access"), {"NUMERO=3", "DESCRIPCION=Door", "TIPO=Keypad"}).result, 0);
        // Without zone or lift rows, point 3's test view is the single MUsado3 text.
        QCOMPARE(AccessRules::testLines(c, 3, true), QStringList{Lang::text(QStringLiteral("F_Accesos_MUsado3"))});
        change(h, QStringLiteral("_Zones"), {"N_ZONA"}, {1}, {{"DESCRIPCION", "Hall"}});
        change(h, QStringLiteral("_Zones_aux"), {"N_ZONA", "ACCESO"}, {1, 3}, {{"E_S_D", "D"}});
        change(h, QStringLiteral("_Zones_aux"), {"N_ZONA", "ACCESO"}, {4, 3}, {{"E_S_D", "S"}});
        change(h, QStringLiteral("_Access"), {"NUMERO"}, {3}, {{"LIFT_GRUPO", "010"}, {"LIFT_USR", true}});
        put(h, QStringLiteral("_Lift"), {{"DESCRIPCION", "East"}, {"A03", true}});
        // Direction "D" shows as DUAL and "S" as OUTPUT; zone 4 has no name so only its number
        // shows; with the lift flag on, the last line gives offset 010 and lift "East".
        QCOMPARE(AccessRules::testLines(c, 3, true),
                 QStringList({"Access : = 03 Door Zone = 01 Hall Direction = DUAL  ",
                              "Access : = 03 Door Zone = 04  Direction = OUTPUT",
                              "Access : = 03 Door OFFSET=010 UX ----> East"}));
        // All access points, zones only (the modal editor's view).
        QCOMPARE(AccessRules::testLines(c, std::nullopt, false).size(), 2);
        // Point 5 does not exist and also gets the single MUsado3 text.
        QCOMPARE(AccessRules::testLines(c, 5, false), QStringList{Lang::text(QStringLiteral("F_Accesos_MUsado3"))});
    }
};

QTEST_GUILESS_MAIN(TestAccessRules)
#include "tst_access_rules.moc"
