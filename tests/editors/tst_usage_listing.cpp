// Who uses each relay and sensor: the listing and map marks read from the
// usage rows the editors write, and the automatic descriptions made from them.
#include "editors/DeviceDescriptions.h"
#include "editors/UsageListing.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"

#include <QtTest>

using namespace UsageListing;

namespace {

// Adds a group row to a side's group table; the listing treats only groups that have such a row as
// defined.
void addGroup(EditorHarness &h, const QString &suffix, int group)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    t.append();
    t.setInteger(QStringLiteral("GRUPO"), group);
    if (suffix == QLatin1String("_Sensor"))
        t.setInteger(QStringLiteral("TIPO"), 5);
    t.post();
}

// "DEVICE KIND WHO" rows recorded on a side.
void record(EditorHarness &h, const QString &side, const QStringList &rows)
{
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char(' '));
        // The harness prefix keeps these rows in the harness's own installation tables.
        SharedTables::recordDeviceUsage(h.workDir(), h.context().prefix(), side, p[0], p[1], p[2]);
    }
}

// A listing as lines, "!" before a red one, the undefined lines after "--".
QStringList flat(const Listing &listing)
{
    // Only the ends of each line are trimmed, so the spacing between the device and the kind text
    // stays part of the comparison.
    QStringList lines;
    for (const Line &l : listing.defined)
        lines << (l.red ? QStringLiteral("!") : QString()) + l.text.trimmed();
    lines << QStringLiteral("--");
    for (const Line &l : listing.undefined)
        lines << (l.red ? QStringLiteral("!") : QString()) + l.text.trimmed();
    return lines;
}

} // namespace

class TestUsageListing : public QObject {
    Q_OBJECT

private slots:
    void listing_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QStringList>("usage"); // DEVICE KIND WHO, in the order written
        QTest::addColumn<bool>("byDevice");
        QTest::addColumn<QStringList>("lines");

        // Relay 012 is used by kind 1 (WHO 4) and kind 6 (WHO 1). 530 lies in group 5, which has
        // no row, because only groups 0 and 1 are added; in these rows the first digit of the
        // device is its group.
        const QStringList twice{"012 1 4", "530 0 3", "012 6 1"};
        // By device, 012's uses are sorted by WHO: SENSOR GROUP 1 comes first and stays plain, and
        // DOOR LOCK ACCESS 4 is red. The undefined 530 is always red.
        QTest::newRow("a relay used twice is red the second time (by WHO); an undefined group is red")
            << "B" << twice << true
            << QStringList{"012   SENSOR GROUP Number :1", "!012   DOOR LOCK ACCESS Number :4", "--",
                           "!530   ZONE Number :3"};
        QTest::newRow("by component nothing repeats")
            << "B" << twice << false
            << QStringList{"012   DOOR LOCK ACCESS Number :4", "012   SENSOR GROUP Number :1", "--", "!530   ZONE Number :3"};
        // Device 100 has two uses; WHO 2 (ZONE) sorts first and stays plain, and WHO 7 (DOOR
        // CONTROL ACCESS) is red.
        QTest::newRow("each repeat of a device is red, the first use is not")
            << "B" << QStringList{"099 3 1", "100 0 2", "100 2 7"} << true
            << QStringList{"099   SCHEDULER Number :1", "100   ZONE Number :2", "!100   DOOR CONTROL ACCESS Number :7", "--"};
        // Kind 9 gets no text, which leaves the gap before "Number".
        QTest::newRow("an unknown usage kind shows no text")
            << "B" << QStringList{"005 9 1"} << true << QStringList{"005    Number :1", "--"};
        // Side "A" reads sensor usage; 001 and 101 fall in the defined groups 0 and 1 and are
        // listed by device, not in the order written.
        QTest::newRow("sensors are read from their own rows")
            << "A" << QStringList{"101 4 25", "001 3 2"} << true
            << QStringList{"001   SCHEDULER Number :2", "101   USER Number :25", "--"};
        QTest::newRow("nothing used") << "B" << QStringList{} << true << QStringList{"--"};
    }
    void listing()
    {
        QFETCH(QString, side);
        QFETCH(QStringList, usage);
        QFETCH(bool, byDevice);
        QFETCH(QStringList, lines);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // The same letter is passed on to recordDeviceUsage, so "B" means relay rows and "A"
        // sensor rows.
        const Side s = side == "B" ? Side::Relays : Side::Sensors;
        const QString groups = s == Side::Relays ? QStringLiteral("_Rele") : QStringLiteral("_Sensor");
        addGroup(h, groups, 0);
        addGroup(h, groups, 1);
        record(h, side, usage);
        const Order order = byDevice ? Order::Device : Order::Component;
        const QString folder = h.workDir(), prefix = h.context().prefix();
        // The pipeline reads the usage rows in the chosen order, takes the defined groups for the
        // side, and builds them into defined and undefined lines with the red marks.
        QCOMPARE(flat(build(read(folder, prefix, s, order), definedGroups(folder, prefix, s), order)), lines);
    }

    void mapMarks_data()
    {
        QTest::addColumn<QStringList>("usage");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("marked");

        // Marks hold the two digits after the group digit: 012 in group 0 marks "12".
        QTest::newRow("one relay of the group") << QStringList{"012 1 4", "012 6 1", "530 0 3"} << "0"
                                                << QStringList{"12"};
        QTest::newRow("another group's relays are not marked") << QStringList{"012 1 4", "530 0 3"} << "5"
                                                               << QStringList{"30"};
        // Per this row, a trailing F in "30F" covers the last digit, so group 3 gets 00 to 09
        // marked.
        QTest::newRow("a wildcard marks every relay it covers")
            << QStringList{"30F 1 2"} << "3" << QStringList{"00", "01", "02", "03", "04", "05", "06", "07", "08", "09"};
        QTest::newRow("an unused group") << QStringList{"012 1 4"} << "7" << QStringList{};
    }
    void mapMarks()
    {
        QFETCH(QStringList, usage);
        QFETCH(QString, group);
        QFETCH(QStringList, marked);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // No group rows are added: the marks come from the usage rows alone.
        record(h, QStringLiteral("B"), usage);
        QStringList got = usedInGroup(h.workDir(), h.context().prefix(), Side::Relays, group).values();
        // Sorted so the comparison does not depend on the order values() returns.
        got.sort();
        QCOMPARE(got, marked);
    }

    // The listing follows the editors: a sensor group's relay changed through
    // its rules moves in the listing, beside another item's use.
    void followsTheEditors()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        addGroup(h, QStringLiteral("_Rele"), 0);
        record(h, QStringLiteral("B"), {"007 1 4"});
        // A sensor with TIPO 2 and N2 7 makes sensor group 0 a user of relay 007; its WHO 0 sorts
        // before WHO 4, so the earlier door lock use turns red.
        QCOMPARE(h.add(QStringLiteral("Sensor"), {"TIPO=2", "N2=7"}).result, 0);
        const QString folder = h.workDir(), prefix = h.context().prefix();
        // Rereads the tables on each call, so every check sees what the harness last wrote.
        const auto lines = [&] {
            return flat(build(read(folder, prefix, Side::Relays, Order::Device),
                              definedGroups(folder, prefix, Side::Relays), Order::Device));
        };
        QCOMPARE(lines(), (QStringList{"007   SENSOR GROUP Number :0", "!007   DOOR LOCK ACCESS Number :4", "--"}));
        // Moving N2 to 8 moves the usage row from 007 to 008, so 007 has a single use again and is
        // no longer red.
        QCOMPARE(h.set(QStringLiteral("Sensor"), QStringLiteral("0"), {"N2=8"}).result, 0);
        QCOMPARE(lines(), (QStringList{"007   DOOR LOCK ACCESS Number :4", "008   SENSOR GROUP Number :0", "--"}));
        QCOMPARE(h.remove(QStringLiteral("Sensor"), QStringLiteral("0")).result, 0);
        QCOMPARE(lines(), (QStringList{"007   DOOR LOCK ACCESS Number :4", "--"}));
        // After the sensor is removed, only the door lock use of 007 is left.
        QCOMPARE(usersOf(folder, prefix, Side::Relays, QStringLiteral("007")).size(), 1);
    }

    void autoDescription_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QStringList>("usage");
        QTest::addColumn<QStringList>("expected"); // NUMBER=DESCRIPTION after the run; 010 described "Boiler" before
        QTest::addColumn<int>("written");

        // 020 is used twice: kind 3 WHO 1 first, then kind 5 WHO 6.
        const QStringList usage{"004 1 4", "010 0 2", "020 3 1", "020 5 6"};
        // With keep, the described 010 stays "Boiler" and 020 takes its first use, so two devices
        // are written. The description text has a space after the colon, unlike the listing's
        // "Number :".
        QTest::newRow("keep existing descriptions")
            << "B" << true << usage
            << QStringList{"004=DOOR LOCK ACCESS Number : 4", "010=Boiler", "020=SCHEDULER Number : 1", "021="} << 2;
        // Without keep, all three used devices are written, 010's Boiler is replaced, and 020
        // takes the last use, LIFT 6.
        QTest::newRow("new assign: the last use of a device decides")
            << "B" << false << usage
            << QStringList{"004=DOOR LOCK ACCESS Number : 4", "010=ZONE Number : 2", "020=LIFT Number : 6", "021="} << 3;
        // Sensor usage writes only the sensor table, so 004 and 020 stay empty there.
        QTest::newRow("sensors") << "A" << true << QStringList{"021 4 17"}
                                 << QStringList{"004=", "010=Boiler", "020=", "021=USER Number : 17"} << 1;
    }
    void autoDescription()
    {
        QFETCH(QString, side);
        QFETCH(bool, keep);
        QFETCH(QStringList, usage);
        QFETCH(QStringList, expected);
        QFETCH(int, written);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        const Side s = side == "B" ? Side::Relays : Side::Sensors;
        // Drops the first character, which gives the form that h.set and h.row take, like
        // "Rele_Descripcion" beside the file suffix "_Rele_Descripcion" used in descriptionSearch.
        const QString table = DeviceDescriptions::tableSuffix(s).mid(1);
        QCOMPARE(h.set(table, QStringLiteral("010"), {"DESCRIPCION=Boiler"}).result, 0);
        record(h, side, usage);
        QCOMPARE(DeviceDescriptions::autoDescribe(h.workDir(), h.context().prefix(), s, keep), written);
        QStringList got;
        for (const char *number : {"004", "010", "020", "021"})
            got << QLatin1String(number) + QLatin1Char('=') + h.row(table, QLatin1String(number)).value(QStringLiteral("DESCRIPCION"));
        QCOMPARE(got, expected);
        // The run adds and removes no rows: the table keeps its 1000 numbered rows, up to 999.
        QCOMPARE(h.rows(table).size(), 1000);
    }

    void descriptionSearch_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("how"); // next, prior, or find:TEXT / findback:TEXT
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("at");

        // Only 010 "Boiler room" and 250 "Second boiler" are described, so next from 000 stops at
        // 010 and prior from 500 stops at 250.
        QTest::newRow("next described") << "000" << "next" << true << "010";
        QTest::newRow("prior described") << "500" << "prior" << true << "250";
        // A failed forward move still leaves the table on its last row, 999.
        QTest::newRow("no more described forward ends on the last row") << "251" << "next" << false << "999";
        // The search begins after the current row, so starting on 010 skips its own "Boiler room"
        // and lands on 250. Matching ignores case, as "boil" and "BOILER" show.
        QTest::newRow("find starts after the current row") << "010" << "find:boil" << true << "250";
        QTest::newRow("find matches the number too") << "000" << "find:77" << true << "077";
        QTest::newRow("find backwards") << "999" << "findback:BOILER" << true << "250";
        // Searching forward from 300 finds nothing, because 250 lies behind; the position is kept.
        QTest::newRow("nothing found stays") << "300" << "find:boiler" << false << "300";
    }
    void descriptionSearch()
    {
        QFETCH(QString, start);
        QFETCH(QString, how);
        QFETCH(bool, found);
        QFETCH(QString, at);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        QCOMPARE(h.set(QStringLiteral("Rele_Descripcion"), QStringLiteral("010"), {"DESCRIPCION=Boiler room"}).result, 0);
        QCOMPARE(h.set(QStringLiteral("Rele_Descripcion"), QStringLiteral("250"), {"DESCRIPCION=Second boiler"}).result, 0);
        Table t(h.workDir(), h.context().tableFile(QStringLiteral("_Rele_Descripcion")));
        t.open();
        QVERIFY(t.locate({QStringLiteral("RELE")}, {start}));
        bool got = false;
        if (how == "next" || how == "prior")
            got = DeviceDescriptions::moveToDescribed(t, how == "next");
        else
            got = DeviceDescriptions::find(t, QStringLiteral("RELE"), how.section(':', 1), how.startsWith("find:"));
        QCOMPARE(got, found);
        QCOMPARE(t.text(QStringLiteral("RELE")), at);
    }
};

QTEST_GUILESS_MAIN(TestUsageListing)
#include "tst_usage_listing.moc"
