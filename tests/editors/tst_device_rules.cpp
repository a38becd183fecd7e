// The rules of the relay groups, sensor groups and device descriptions, run
// the way `veltrona-cli item` runs them: group numbers and limits, the form
// of relay numbers, the relay a sensor group drives kept in the usage rows,
// and the description tables that never gain or lose a row.
#include "editors/ItemEdit.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

namespace {

// Maps a verb onto the harness: "add" passes only the fields and ignores the key, "set" passes key
// and fields, and every other verb, "delete" included, falls through to remove with the key.
EditorHarness::Outcome run(EditorHarness &h, const QString &table, const QString &verb, const QString &key,
                           const QStringList &fields)
{
    if (verb == QLatin1String("add"))
        return h.add(table, fields);
    if (verb == QLatin1String("set"))
        return h.set(table, key, fields);
    return h.remove(table, key);
}

// Writes count rows straight into the block table whose file the context derives from suffix,
// numbering GRUPO 0 to count-1 and letting fill set the rest before each post; a count of 3 gives
// groups 0, 1 and 2, and a count of 0 writes nothing.
void addGroups(EditorHarness &h, const QString &suffix, int count, const std::function<void(Table &, int)> &fill)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    for (int g = 0; g < count; ++g) {
        t.append();
        t.setInteger(QStringLiteral("GRUPO"), g);
        fill(t, g);
        // Each row is appended, numbered, filled and only then posted, so fill sees the row's
        // GRUPO and every field lands in the same post.
        t.post();
    }
}

// Builds ten lines with one figure 0 to 9 between stem and tail; expanded("01", " 6 2") gives "010
// 6 2" through "019 6 2", the usage rows that a relay written as "01F" expands to.
QStringList expanded(const QString &stem, const QString &tail)
{
    QStringList lines;
    for (int d = 0; d < 10; ++d)
        lines << stem + QString::number(d) + tail;
    return lines;
}

} // namespace

// Each _data function lists cases and its test runs one verb on a fresh harness. In the data,
// result 0 is a done change, 1 a refusal by a rule or the key, and 2 bad input whose message names
// the field.
class TestDeviceRules : public QObject {
    Q_OBJECT

private slots:
    // Relay groups 0, 1 and 2 exist (or all ten with "full").
    void relayGroups_data()
    {
        QTest::addColumn<int>("seeded");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("rows"); // empty: as seeded

        // Rows of seeded groups 0 to 2 as rows() lists them: GRUPO, DESCRIPCION, ESTADO, TIEMPO,
        // VALIDO. They are the values that relayGroups' fill writes.
        const QStringList three{"0\tG0\tOn\t5\ttrue", "1\tG1\tOn\t5\ttrue", "2\tG2\tOn\t5\ttrue"};
        // Groups 0 to 2 are taken, so the add gets 3 and keeps the typed fields as given.
        QTest::newRow("a new group takes the lowest free number")
            << 3 << "add" << "" << QStringList{"DESCRIPCION=Gates", "ESTADO=Off", "TIEMPO=12", "VALIDO=false"} << 0 << ""
            << (three + QStringList{"3\tGates\tOff\t12\tfalse"});
        // Seeding ten fills 0 to 9, so the add is refused with 1 before any field is checked.
        QTest::newRow("an eleventh group is refused") << 10 << "add" << "" << QStringList{"DESCRIPCION=x"} << 1
                                                      << "There are already 10 groups" << QStringList{};
        QTest::newRow("a group beyond 9 is bad input") << 3 << "add" << "" << QStringList{"GRUPO=10"} << 2
                                                       << "GRUPO: The group is a number from 0 to 9" << QStringList{};
        QTest::newRow("a negative group is bad input") << 3 << "add" << "" << QStringList{"GRUPO=-1"} << 2
                                                       << "GRUPO: The group is a number from 0 to 9" << QStringList{};
        // The state check keeps case: "on" is bad input while the seeded "On" is accepted.
        QTest::newRow("the state is On or Off") << 3 << "set" << "1" << QStringList{"ESTADO=on"} << 2
                                                << "ESTADO: The initial state is On or Off" << QStringList{};
        // 256 is the first value past 255, the top of the allowed range.
        QTest::newRow("a time that does not fit the unit's byte") << 3 << "set" << "1" << QStringList{"TIEMPO=256"} << 2
                                                                  << "TIEMPO: The time is a number from 0 to 255"
                                                                  << QStringList{};
        // A message of "*" is not compared, so this case checks only result 1 and that the rows
        // stay as seeded.
        QTest::newRow("a repeated group is refused by the key")
            << 3 << "add" << "" << QStringList{"GRUPO=1", "DESCRIPCION=x"} << 1 << "*" << QStringList{};
        // Changing the key of an existing group is a refusal (1), not bad input (2), unlike an
        // out-of-range GRUPO on add.
        QTest::newRow("a group keeps its number") << 3 << "set" << "1" << QStringList{"GRUPO=5"} << 1
                                                  << "The number of a group cannot be changed" << QStringList{};
        // An empty value empties TIEMPO, shown by the two adjacent tabs, while the other fields of
        // group 2 keep their seeded values.
        QTest::newRow("set") << 3 << "set" << "2" << QStringList{"ESTADO=Off", "TIEMPO="} << 0 << ""
                             << QStringList{three[0], three[1], "2\tG2\tOff\t\ttrue"};
        // Deleting group 1 leaves 0 and 2 with their numbers; nothing is renumbered.
        QTest::newRow("delete") << 3 << "delete" << "1" << QStringList{} << 0 << "" << QStringList{three[0], three[2]};
    }
    // Seeds, takes a snapshot, runs the verb and compares. An empty rows column means the table
    // must equal the snapshot, so every refused case also proves nothing was written.
    void relayGroups()
    {
        QFETCH(int, seeded);
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QStringList, rows);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // Group g gets description "G" followed by g, state On, time 5 and valid true, the values
        // spelled out in `three`.
        addGroups(h, QStringLiteral("_Rele"), seeded, [](Table &t, int g) {
            t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("G%1").arg(g));
            t.setText(QStringLiteral("ESTADO"), QStringLiteral("On"));
            t.setInteger(QStringLiteral("TIEMPO"), 5);
            t.setBoolean(QStringLiteral("VALIDO"), true);
        });
        // The snapshot is taken after seeding and before the verb, so it holds exactly the seeded
        // rows.
        const QStringList before = h.rows(QStringLiteral("Rele"));
        const EditorHarness::Outcome got = run(h, QStringLiteral("Rele"), verb, key, fields);
        if (message != QLatin1String("*"))
            QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        QCOMPARE(h.rows(QStringLiteral("Rele")), rows.isEmpty() ? before : rows);
    }

    // Group 0 is a type 2 group driving relay 100 (recorded as kind "6" of
    // group 0), group 1 a type 5 group; access point 4 uses relay 100 too.
    void sensorGroups_data()
    {
        QTest::addColumn<int>("seeded"); // 2: groups 0 and 1; 10: all ten, type 5
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("row");       // the row of `key` (or of group 2 after an add), "" when none
        QTest::addColumn<QStringList>("usage"); // relay side

        // Side B usage as usage() lists it, device then kind then user: access point 4 of kind 1
        // and sensor group 0 of kind 6, both on relay 100.
        const QStringList seededUsage{"100 1 4", "100 6 0"};
        // Columns of a sensor row as rows() lists them: GRUPO, DESCRIPCION, TIPO, TIEMPO, MINUTOS,
        // N1, N2, N3. The TIPO 5 add case below shows TIEMPO and MINUTOS in the fourth and fifth
        // places.
        const QString group0 = "0\tHall\t2\t\t\tA\t100\t03";
        // Groups 0 and 1 exist, so the new group is 2. N2 "5" is stored as "005", and the usage
        // row "005 6 2" names group 2 as kind 6.
        QTest::newRow("a toggle group after types 2 and 5 gets 2; its relay is zero-filled and recorded")
            << 2 << "add" << "2" << QStringList{"TIPO=7", "N2=5", "DESCRIPCION=Lamp"} << 0 << ""
            << "2\tLamp\t7\t\t\t\t005\t" << QStringList{"005 6 2", "100 1 4", "100 6 0"};
        // A type 7 group with no relay is refused, not bad input, and the usage is left as seeded.
        QTest::newRow("a toggle group without a relay") << 2 << "add" << "2" << QStringList{"TIPO=7"} << 1
                                                        << "Select Device" << "" << seededUsage;
        // N1 "a" is stored as "A", N2 12 as "012" and N3 7 as the two figures "07".
        QTest::newRow("a message group with relay 12 records 012")
            << 2 << "add" << "2" << QStringList{"TIPO=2", "N2=12", "N1=a", "N3=7"} << 0 << ""
            << "2\t\t2\t\t\tA\t012\t07" << QStringList{"012 6 2", "100 1 4", "100 6 0"};
        // "1f" becomes "01F", and its usage is the ten rows "010 6 2" to "019 6 2", which the list
        // puts ahead of the seeded rows.
        QTest::newRow("F stands for every figure of its position")
            << 2 << "add" << "2" << QStringList{"TIPO=9", "N2=1f"} << 0 << "" << "2\t\t9\t\t\t\t01F\t"
            << (expanded("01", " 6 2") + seededUsage);
        // "12a" has the allowed length, but 'a' is neither a figure nor F, so the relay rule
        // rejects it.
        QTest::newRow("a relay number with a letter is bad input")
            << 2 << "add" << "2" << QStringList{"TIPO=2", "N2=12a"} << 2
            << "N2: A relay or sensor number is three characters, each a figure or F" << "" << seededUsage;
        // Four characters fail the generic length check first, so the message is not the
        // relay-number one.
        QTest::newRow("a relay number longer than three is bad input")
            << 2 << "add" << "2" << QStringList{"TIPO=2", "N2=1234"} << 2 << "N2 takes at most 3 characters" << ""
            << seededUsage;
        QTest::newRow("a group beyond 9 is bad input") << 2 << "add" << "2" << QStringList{"TIPO=2", "GRUPO=10"} << 2
                                                       << "GRUPO: The group is a number from 0 to 9" << ""
                                                       << seededUsage;
        // With ten seeded there is no usage seeding, so side B stays empty.
        QTest::newRow("an eleventh group is refused") << 10 << "add" << "10" << QStringList{"TIPO=5"} << 1
                                                      << "There are already 10 groups" << "" << QStringList{};
        QTest::newRow("an unknown type is bad input") << 2 << "add" << "2" << QStringList{"TIPO=3"} << 2
                                                      << "TIPO: The sensor type is 1, 2, 4, 5, 6, 7 or 9" << ""
                                                      << seededUsage;
        // A missing type is a refusal at save (1) with no field prefix, while a wrong type value
        // is bad input (2).
        QTest::newRow("a group needs a type") << 2 << "add" << "2" << QStringList{"DESCRIPCION=x"} << 1
                                              << "The sensor type is 1, 2, 4, 5, 6, 7 or 9" << "" << seededUsage;
        QTest::newRow("a message beyond 15 is bad input") << 2 << "set" << "0" << QStringList{"N3=16"} << 2
                                                          << "N3: The message is a number from 00 to 15" << group0
                                                          << seededUsage;
        // An N1 of 4 with type 4 is refused at save (1), not rejected as bad input.
        QTest::newRow("a dialer calls telephone groups 0 to 3")
            << 2 << "add" << "2" << QStringList{"TIPO=4", "N1=4"} << 1 << "The telephone group is a number from 0 to 3"
            << "" << seededUsage;
        QTest::newRow("a time beyond 255 is bad input") << 2 << "set" << "0" << QStringList{"TIEMPO=300"} << 2
                                                        << "TIEMPO: The time is a number from 0 to 255" << group0
                                                        << seededUsage;
        // Type 5 leaves N1, N2 and N3 empty and adds no usage row.
        QTest::newRow("an incidence-only group drives no relay")
            << 2 << "add" << "2" << QStringList{"TIPO=5", "TIEMPO=10", "MINUTOS=true"} << 0 << ""
            << "2\t\t5\t10\ttrue\t\t\t" << seededUsage;
        // Group 0's "100 6 0" is replaced by "007 6 0", while "100 1 4" stays because it belongs
        // to access point 4, not to the group.
        QTest::newRow("a new relay replaces the group's use, not the access point's")
            << 2 << "set" << "0" << QStringList{"N2=7"} << 0 << "" << "0\tHall\t2\t\t\tA\t007\t03"
            << QStringList{"007 6 0", "100 1 4"};
        QTest::newRow("emptying the relay releases it") << 2 << "set" << "0" << QStringList{"N2="} << 0 << ""
                                                        << "0\tHall\t2\t\t\tA\t\t03" << QStringList{"100 1 4"};
        // The row still holds N2 "100", yet its usage row goes. Release follows the type, not only
        // the N2 field.
        QTest::newRow("a type without a relay releases it")
            << 2 << "set" << "0" << QStringList{"TIPO=5"} << 0 << "" << "0\tHall\t5\t\t\tA\t100\t03" << QStringList{"100 1 4"};
        // After a refused set, both the row and the usage rows stay as seeded.
        QTest::newRow("a refused save keeps the use") << 2 << "set" << "0" << QStringList{"GRUPO=4"} << 1
                                                      << "The number of a group cannot be changed" << group0
                                                      << seededUsage;
        // Row "" means group 0 is gone; only the access point's use of 100 is left.
        QTest::newRow("delete releases the relay") << 2 << "delete" << "0" << QStringList{} << 0 << "" << ""
                                                   << QStringList{"100 1 4"};
    }
    void sensorGroups()
    {
        QFETCH(int, seeded);
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, row);
        QFETCH(QStringList, usage);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // Only group 0 of the two-group seed is the type 2 "Hall" group with N1 A, relay 100 and
        // message 03; every other seeded group is type 5 with no relay fields.
        addGroups(h, QStringLiteral("_Sensor"), seeded, [seeded](Table &t, int g) {
            const bool hall = seeded == 2 && g == 0;
            t.setInteger(QStringLiteral("TIPO"), hall ? 2 : 5);
            if (hall) {
                t.setText(QStringLiteral("DESCRIPCION"), QStringLiteral("Hall"));
                t.setText(QStringLiteral("N1"), QStringLiteral("A"));
                t.setText(QStringLiteral("N2"), QStringLiteral("100"));
                t.setText(QStringLiteral("N3"), QStringLiteral("03"));
            }
        });
        // Usage is written directly rather than through the editor, so both users of relay 100
        // exist before the case runs.
        if (seeded == 2) {
            const QString folder = h.workDir(), prefix = h.context().prefix();
            SharedTables::recordDeviceUsage(folder, prefix, QStringLiteral("B"), QStringLiteral("100"), QStringLiteral("6"),
                                            QStringLiteral("0"));
            SharedTables::recordDeviceUsage(folder, prefix, QStringLiteral("B"), QStringLiteral("100"), QStringLiteral("1"),
                                            QStringLiteral("4"));
        }
        const int before = int(h.rows(QStringLiteral("Sensor")).size());
        const EditorHarness::Outcome got = run(h, QStringLiteral("Sensor"), verb, key, fields);
        QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        // The row is found by "key, tab" at the start; value(0) gives "" when no row matches,
        // which is what refused adds, key "10" and a delete expect.
        QCOMPARE(h.rows(QStringLiteral("Sensor")).filter(QRegularExpression("^" + key + "\t")).value(0), row);
        // The count grows by one only for a done add and shrinks by one only for a done delete;
        // for example, two seeded plus a successful add expects 3.
        const int expectedCount = before + (result == 0 && verb == "add" ? 1 : 0) - (result == 0 && verb == "delete" ? 1 : 0);
        QCOMPARE(int(h.rows(QStringLiteral("Sensor")).size()), expectedCount);
        QCOMPARE(h.usage(QStringLiteral("B")), usage);
        // Side A usage stays empty in every case, so the sensor editor writes usage only on side
        // B.
        QVERIFY(h.usage(QStringLiteral("A")).isEmpty());
    }

    // The description tables hold one row per number from the block's
    // creation; the key tables of no editor take only relay numbers.
    void fixedRows_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("row"); // key's row after the case

        // One message serves every refused add and delete on the two description tables.
        const QString fixed = "There is a description for every number: rows are neither added nor deleted";
        // A fresh block's relay description table has 1000 rows, and key 005 exists in it from the
        // start.
        QTest::newRow("relay description") << "Rele_Descripcion" << "set" << "005" << QStringList{"DESCRIPCION=Gate"} << 0
                                           << "" << 1000 << "005\tGate";
        // The refused add leaves row 005 with its empty description.
        QTest::newRow("no new relay description") << "Rele_Descripcion" << "add" << "005" << QStringList{"DESCRIPCION=x"}
                                                  << 1 << fixed << 1000 << "005\t";
        QTest::newRow("no relay description deleted") << "Rele_Descripcion" << "delete" << "005" << QStringList{} << 1
                                                      << fixed << 1000 << "005\t";
        // Changing RELE here is bad input (2), while changing a group's number is a refusal (1).
        QTest::newRow("a description keeps its number")
            << "Rele_Descripcion" << "set" << "005" << QStringList{"RELE=006"} << 2
            << "RELE: The number of a description cannot be changed" << 1000 << "005\t";
        QTest::newRow("sensor description") << "Sensor_Desc" << "set" << "999" << QStringList{"DESCRIPCION=Roof"} << 0
                                            << "" << 1000 << "999\tRoof";
        QTest::newRow("no sensor description deleted") << "Sensor_Desc" << "delete" << "999" << QStringList{} << 1
                                                       << fixed << 1000 << "999\t";
        // Rele_Valor starts empty; RELE 5 is stored as "005", and the key column is used only to
        // find that row afterwards.
        QTest::newRow("a relay value is zero-filled") << "Rele_Valor" << "add" << "005" << QStringList{"RELE=5", "VALOR=1"}
                                                      << 0 << "" << 1 << "005\t1";
        // F is not allowed here, unlike in sensor-group relays, so the table stays empty and the
        // lookup gives "".
        QTest::newRow("a relay value takes figures only") << "Rele_Valor" << "add" << "F05" << QStringList{"RELE=F05"} << 2
                                                          << "RELE: The number is one to three figures" << 0 << "";
        // The key is empty, so fixedRows checks only the count and skips the row lookup.
        QTest::newRow("usage rows are only listed") << "Who_Item" << "add" << "" << QStringList{"DEVICE=001"} << 2
                                                    << "Who_Item is only listed and shown" << 0 << "";
    }
    // Runs on an unseeded harness, so rows counts what a fresh block holds plus the case's own
    // effect.
    void fixedRows()
    {
        QFETCH(QString, table);
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(int, rows);
        QFETCH(QString, row);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const EditorHarness::Outcome got = run(h, table, verb, key, fields);
        QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        const QStringList all = h.rows(table);
        QCOMPARE(int(all.size()), rows);
        if (!key.isEmpty())
            QCOMPARE(all.filter(QRegularExpression("^" + key + "\t")).value(0), row);
    }
};

QTEST_GUILESS_MAIN(TestDeviceRules)
#include "tst_device_rules.moc"
