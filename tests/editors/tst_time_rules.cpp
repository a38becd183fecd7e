// The rules of the time editors (timetables, scheduler plans, holidays,
// trades) as the command line and the windows run them on a fresh block.
#include "editors/EditorCatalog.h"
#include "editors/HolidayRules.h"
#include "editors/SchedulerRules.h"
#include "editors/TradeRules.h"
#include "frame/Lang.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "support/EditorHarness.h"
#include "support/ScriptedDialogs.h"

#include <QtTest>

namespace {

using Values = QList<QPair<QString, QVariant>>;

// Sets the fields of the row whose key field has `key`, adding the row when
// there is none.
void put(const EditorHarness &h, const QString &suffix, const QString &keyField, const QVariant &key,
         const Values &values)
{
    Table t(h.workDir(), h.context().tableFile(suffix));
    t.open();
    // An empty keyField skips the lookup, so every such call appends a new row. This is how usage
    // rows and users are seeded.
    if (!keyField.isEmpty() && t.locate({keyField}, {key})) {
        t.edit();
    } else {
        // The key is written only on a fresh row; a located row already holds it.
        t.append();
        if (!keyField.isEmpty())
            t.setValue(keyField, key);
    }
    for (const auto &[field, value] : values)
        t.setValue(field, value);
    // No EditorRules are attached to this table, so seeded rows are written directly, without the
    // editor's checks or its usage bookkeeping.
    t.post();
}

// The chosen fields of a stored row as "FIELD=value".
QStringList fieldsOf(const EditorHarness &h, const QString &table, const QString &key, const QStringList &fields)
{
    const QMap<QString, QString> row = h.row(table, key);
    // The "<no row>" marker lets the expected lists state that a row is absent. An empty map would
    // compare equal to a row whose fields are all blank.
    if (row.isEmpty())
        return {QStringLiteral("<no row>")};
    QStringList out;
    for (const QString &f : fields)
        out << f + QLatin1Char('=') + row.value(f);
    return out;
}

// The timetable rows and the scheduler rows expect the same refusal text for a bad time.
const QString kBadTime = QStringLiteral("Invalid time. Type hours 00 to 23 and minutes 00 to 59");

} // namespace

// Each test builds its own EditorHarness, so no rows carry over between data rows. The
// command-line path runs through h.add/set/remove. The window path attaches catalog rules to a
// Table opened with an interactive context.
class TestTimeRules : public QObject {
    Q_OBJECT

    // Timetables 0, 1 and 3; timetable 1 in profile 4 (P1H) and profile 3
    // (P2H) and in access point 5; timetable 3 only in access point 6.
    static void seedTimetables(const EditorHarness &h)
    {
        // Number 2 is left free on purpose, so a timetable added without a number takes 2, the
        // lowest free number.
        for (const auto &[n, name] : {std::pair{0, "Zero"}, std::pair{1, "One"}, std::pair{3, "Three"}})
            put(h, QStringLiteral("_Timetables"), QStringLiteral("NUMERO"), n,
                {{QStringLiteral("NOMBRE"), QString::fromLatin1(name)}});
        // Profile 4 refers to timetable 1 in P1H and profile 3 in P2H. The refusal to delete names
        // profile 03, the one that uses the P2H field.
        put(h, QStringLiteral("_Profiles"), QStringLiteral("NUMERO_PERFIL"), 4,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Cleaners")}, {QStringLiteral("P1H"), 1}});
        put(h, QStringLiteral("_Profiles"), QStringLiteral("NUMERO_PERFIL"), 3,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Staff")}, {QStringLiteral("P2H"), 1}});
        // Access point 5 also uses timetable 1. Timetable 3 is used only by access point 6, which
        // gives the "access point only" refusal.
        put(h, QStringLiteral("_Access"), QStringLiteral("NUMERO"), 5,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Main")}, {QStringLiteral("HORARIO"), 1}});
        put(h, QStringLiteral("_Access"), QStringLiteral("NUMERO"), 6,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Garage")}, {QStringLiteral("HORARIO"), 3}});
    }

    // Relay group 1 timed 5, valid, initially off; group 2 untimed, not
    // valid, initially on. Plan 2 switches relay 105; access point 9 uses
    // relay 207 as its door lock.
    static void seedScheduler(EditorHarness &h)
    {
        // Group 1 is timed 5, valid and Off. The status rows expect it to read "Timed : 5" and
        // "Group active", with start and end as "Relay activated" and "Relay deactivated".
        put(h, QStringLiteral("_Rele"), QStringLiteral("GRUPO"), 1,
            {{QStringLiteral("TIEMPO"), 5}, {QStringLiteral("VALIDO"), true}, {QStringLiteral("ESTADO"), QStringLiteral("Off")}});
        put(h, QStringLiteral("_Rele"), QStringLiteral("GRUPO"), 2,
            {{QStringLiteral("VALIDO"), false}, {QStringLiteral("ESTADO"), QStringLiteral("On")}});
        // Plan 2 goes through h.add so that the rules write its relay usage row, "105 3 2". An
        // empty message means the add was accepted.
        QCOMPARE(h.add(QStringLiteral("Scheduler"), {"NUMERO=2", "DISPOSITIVO=105", "TIPO_DISPOSITIVO=Relays"}).message,
                 QString());
        // This usage row has no plan behind it: h.usage reads it back as "207 1 9", and status
        // reports relay 207 as Used.
        put(h, QStringLiteral("_Who_Item"), QString(), {},
            {{QStringLiteral("WHO"), QStringLiteral("9")}, {QStringLiteral("ITEM"), QStringLiteral("1")},
             {QStringLiteral("DEVICE"), QStringLiteral("207")}});
    }

    static void fillTable(const EditorHarness &h, const QString &suffix, int rows)
    {
        // Hday rows get distinct days 0101, 0102 and so on from 101 + i padded to four figures; i
        // = 19 gives "0120". Every other table gets the same period, 0108 to 3108.
        for (int i = 0; i < rows; ++i)
            put(h, suffix, QString(), {},
                suffix == QLatin1String("_Hday")
                    ? Values{{QStringLiteral("DIA"), QStringLiteral("%1").arg(101 + i, 4, 10, QLatin1Char('0'))}}
                    : Values{{QStringLiteral("START"), QStringLiteral("0108")}, {QStringLiteral("END"), QStringLiteral("3108")}});
    }

private slots:
    void initTestCase()
    {
        // English texts are loaded so that the messages below can be compared word for word.
        QVERIFY(Lang::open(TestPaths::sourceDir() + QStringLiteral("/lang/VELTRONA_LANG.ini"), QStringLiteral("ENGLISH")));
    }

    void timetables_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("checkKey");
        QTest::addColumn<QStringList>("stored"); // NUMERO NOMBRE HORA_INI1 HORA_FIN1 HORA_INI2

        // The refusal is this line, a newline, and then the user that is named.
        const QString inUse = QStringLiteral("The timetable cannot be deleted, it is in use.\n");
        // The leading blank of " 830" reads as 0, giving 0830. Number 2 is taken because 0, 1 and
        // 3 are seeded.
        QTest::newRow("new timetable takes the lowest free number; a blank reads as 0")
            << "add" << "" << QStringList{"NOMBRE=Late", "HORA_INI1= 830", "HORA_FIN1=2359", "HORA_INI2=0000"} << 0
            << "" << "2" << QStringList{"NUMERO=2", "NOMBRE=Late", "HORA_INI1=0830", "HORA_FIN1=2359", "HORA_INI2=0000"};
        // checkKey "2" shows that the refused add stored nothing under the number it would have
        // taken.
        QTest::newRow("hour 24 is no time") << "add" << "" << QStringList{"NOMBRE=Late", "HORA_FIN1=2400"} << 1 << kBadTime
                                            << "2" << QStringList{"<no row>"};
        // A refused set leaves timetable 1 exactly as it was seeded, with its times still blank.
        QTest::newRow("minute 60 is no time") << "set" << "1" << QStringList{"HORA_INI2=1260"} << 1 << kBadTime << "1"
                                              << QStringList{"NUMERO=1", "NOMBRE=One", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        QTest::newRow("letters are no time") << "set" << "1" << QStringList{"HORA_FIN2=8a30"} << 1 << kBadTime << "1"
                                             << QStringList{"NUMERO=1", "NOMBRE=One", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        QTest::newRow("a name is needed") << "add" << "" << QStringList{"HORA_INI1=0800"} << 1
                                          << "Description/Name must have a value" << "2" << QStringList{"<no row>"};
        QTest::newRow("a blank name is no name") << "set" << "0" << QStringList{"NOMBRE=  "} << 1
                                                 << "Description/Name must have a value" << "0"
                                                 << QStringList{"NUMERO=0", "NOMBRE=Zero", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        QTest::newRow("a repeated number shows the editor's text")
            << "add" << "" << QStringList{"NUMERO=3", "NOMBRE=Again"} << 1 << "There is already a timetable with this number"
            << "3" << QStringList{"NUMERO=3", "NOMBRE=Three", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        // Result 2 marks input rejected before the rules run. Its message starts with the field
        // name and then the allowed range, 0 to 31.
        QTest::newRow("number 32 is bad input") << "add" << "" << QStringList{"NUMERO=32", "NOMBRE=x"} << 2
                                                << "NUMERO: a timetable number runs from 0 to 31" << "32"
                                                << QStringList{"<no row>"};
        QTest::newRow("used by two profiles and an access point: the later profile field names it")
            << "delete" << "1" << QStringList{} << 1 << inUse + "Used by the profile : 03 Staff" << "1"
            << QStringList{"NUMERO=1", "NOMBRE=One", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        QTest::newRow("used by an access point only")
            << "delete" << "3" << QStringList{} << 1 << inUse + "Used by the access point : 06 Garage" << "3"
            << QStringList{"NUMERO=3", "NOMBRE=Three", "HORA_INI1=", "HORA_FIN1=", "HORA_INI2="};
        QTest::newRow("unused timetable is deleted") << "delete" << "0" << QStringList{} << 0 << "" << "0"
                                                     << QStringList{"<no row>"};
    }
    void timetables()
    {
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, checkKey);
        QFETCH(QStringList, stored);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seedTimetables(h);
        const QString table = QStringLiteral("Timetables");
        // Any verb other than add or set falls through to remove.
        const EditorHarness::Outcome got =
            verb == "add" ? h.add(table, fields) : verb == "set" ? h.set(table, key, fields) : h.remove(table, key);
        QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        QCOMPARE(fieldsOf(h, table, checkKey, {"NUMERO", "NOMBRE", "HORA_INI1", "HORA_FIN1", "HORA_INI2"}), stored);
    }

    // In the window a delete is asked first; No keeps the timetable.
    void timetableDeleteAsksInTheWindow()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seedTimetables(h);
        ScriptedDialogs dialogs;
        // The context is copied and set to interactive, so the rules ask through dialogs.
        // ScriptedDialogs records these dialogs and answers them from its queue.
        EditorContext c = h.context();
        c.interactive = true;
        const std::unique_ptr<EditorRules> rules = EditorCatalog::find(QStringLiteral("Timetables"))->rules(c);
        Table t(h.workDir(), c.tableFile(QStringLiteral("_Timetables")));
        t.open();
        // attach hooks the rules into this table's record operations. detach is called before the
        // table goes out of scope.
        rules->attach(t);
        QVERIFY(t.locate({QStringLiteral("NUMERO")}, {0}));
        // The queued No makes deleteRecord throw Abort, and timetable 0 stays. The first recorded
        // dialog is that question.
        dialogs.queueConfirm(false);
        QVERIFY_THROWS_EXCEPTION(Abort, t.deleteRecord());
        QCOMPARE(dialogs.calls().value(0).text, QStringLiteral("Timetables 0 will be deleted. Are you sure?"));
        dialogs.queueConfirm(true);
        // With Yes queued, the same delete goes through, and the row is then absent from the
        // harness's view.
        t.deleteRecord();
        rules->detach(t);
        QCOMPARE(h.row(QStringLiteral("Timetables"), QStringLiteral("0")).size(), 0);
    }

    void scheduler_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("checkKey");
        QTest::addColumn<QStringList>("stored"); // TIPO_DISPOSITIVO DISPOSITIVO START END
        QTest::addColumn<QStringList>("relays");  // _Who_Item afterwards
        QTest::addColumn<QStringList>("sensors"); // _Who_ItemS afterwards

        // seededRelays are the two usage rows from seedScheduler. Rows that leave the relay side
        // untouched expect exactly these.
        const QStringList seededRelays{"105 3 2", "207 1 9"};
        const QStringList plan2{"TIPO_DISPOSITIVO=Relays", "DISPOSITIVO=105", "START=", "END="};
        const QStringList none{"<no row>"};
        // The new plan takes number 0, and its padded relay 007 gets usage row "007 3 0" beside
        // the seeded rows.
        QTest::newRow("relay typed as 7 is filled to 007 and saved on the command line")
            << "add" << "" << QStringList{"DISPOSITIVO=7", "TIPO_DISPOSITIVO=Relays"} << 0 << "" << "0"
            << QStringList{"TIPO_DISPOSITIVO=Relays", "DISPOSITIVO=007", "START=", "END="}
            << QStringList{"007 3 0", "105 3 2", "207 1 9"} << QStringList{};
        // "sen" matches Sensors regardless of case, so the usage row goes to the sensor side and
        // the relay rows stay as seeded.
        QTest::newRow("the kind given by its key in any case is stored as the word in use")
            << "add" << "" << QStringList{"NUMERO=4", "DISPOSITIVO=300", "TIPO_DISPOSITIVO=sen", "START= 715", "END=1900"}
            << 0 << "" << "4" << QStringList{"TIPO_DISPOSITIVO=Sensors", "DISPOSITIVO=300", "START=0715", "END=1900"}
            << seededRelays << QStringList{"300 3 4"};
        // "1F" is padded to "01F" and expands to one sensor usage row for each of 010 to 019, all
        // under plan 5.
        QTest::newRow("a sensor with F stands for the ten sensors of its position")
            << "add" << "" << QStringList{"NUMERO=5", "DISPOSITIVO=1F", "TIPO_DISPOSITIVO=SENSORS"} << 0 << "" << "5"
            << QStringList{"TIPO_DISPOSITIVO=Sensors", "DISPOSITIVO=01F", "START=", "END="} << seededRelays
            << QStringList{"010 3 5", "011 3 5", "012 3 5", "013 3 5", "014 3 5", "015 3 5", "016 3 5", "017 3 5",
                           "018 3 5", "019 3 5"};
        QTest::newRow("no number") << "add" << "" << QStringList{"NUMERO=", "DISPOSITIVO=100", "TIPO_DISPOSITIVO=Relays"} << 1
                                   << "Type the number of the plan" << "0" << none << seededRelays << QStringList{};
        QTest::newRow("no device") << "add" << "" << QStringList{"TIPO_DISPOSITIVO=Relays"} << 1
                                   << "Type the device of the plan" << "0" << none << seededRelays << QStringList{};
        QTest::newRow("no device kind") << "add" << "" << QStringList{"DISPOSITIVO=100"} << 1
                                        << "Choose the device type: relay or sensor" << "0" << none << seededRelays
                                        << QStringList{};
        QTest::newRow("a kind that is neither is bad input")
            << "add" << "" << QStringList{"DISPOSITIVO=100", "TIPO_DISPOSITIVO=Lamp"} << 2
            << "TIPO_DISPOSITIVO: the device type is Relays or Sensors" << "0" << none << seededRelays << QStringList{};
        QTest::newRow("a device with other letters is bad input")
            << "add" << "" << QStringList{"DISPOSITIVO=1A", "TIPO_DISPOSITIVO=Relays"} << 2
            << "DISPOSITIVO: a device takes figures (and F for a sensor): 1A" << "0" << none << seededRelays
            << QStringList{};
        // A refused set neither changes plan 2 nor touches its usage row.
        QTest::newRow("a bad end time keeps the plan and its usage rows")
            << "set" << "2" << QStringList{"END=2460"} << 1 << kBadTime << "2" << plan2 << seededRelays << QStringList{};
        // Changing the kind removes "105 3 2" from the relay side and writes "106 3 2" on the
        // sensor side.
        QTest::newRow("a relay plan turned to a sensor moves its usage to the sensor side")
            << "set" << "2" << QStringList{"TIPO_DISPOSITIVO=Sensors", "DISPOSITIVO=106"} << 0 << "" << "2"
            << QStringList{"TIPO_DISPOSITIVO=Sensors", "DISPOSITIVO=106", "START=", "END="} << QStringList{"207 1 9"}
            << QStringList{"106 3 2"};
        // Renumbering rewrites the usage row's WHO from 2 to 8. The unrelated access point row
        // keeps 9.
        QTest::newRow("a plan saved under another number takes its usage along")
            << "set" << "2" << QStringList{"NUMERO=8"} << 0 << "" << "8" << plan2 << QStringList{"105 3 8", "207 1 9"}
            << QStringList{};
        QTest::newRow("a deleted plan leaves no usage") << "delete" << "2" << QStringList{} << 0 << "" << "2" << none
                                                        << QStringList{"207 1 9"} << QStringList{};
    }
    void scheduler()
    {
        QFETCH(QString, verb);
        QFETCH(QString, key);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, checkKey);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, relays);
        QFETCH(QStringList, sensors);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seedScheduler(h);
        const QString table = QStringLiteral("Scheduler");
        const EditorHarness::Outcome got =
            verb == "add" ? h.add(table, fields) : verb == "set" ? h.set(table, key, fields) : h.remove(table, key);
        QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        QCOMPARE(fieldsOf(h, table, checkKey, {"TIPO_DISPOSITIVO", "DISPOSITIVO", "START", "END"}), stored);
        // The expected relays list is compared with usage("B"), and the sensors list with
        // usage("A").
        QCOMPARE(h.usage(QStringLiteral("B")), relays);
        QCOMPARE(h.usage(QStringLiteral("A")), sensors);
    }

    // In the window a device typed as 7 is filled to 007 and shown: the save
    // is held, and the second save stores it with its usage row.
    void schedulerDeviceNeedsASecondSaveInTheWindow()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        ScriptedDialogs dialogs;
        EditorContext c = h.context();
        c.interactive = true;
        const std::unique_ptr<EditorRules> rules = EditorCatalog::find(QStringLiteral("Scheduler"))->rules(c);
        Table t(h.workDir(), c.tableFile(QStringLiteral("_Scheduler")));
        t.open();
        rules->attach(t);
        // The table is in Insert state, with the kind and the unpadded device typed as a user
        // would type them.
        t.append();
        t.setText(QStringLiteral("TIPO_DISPOSITIVO"), QStringLiteral("Relays"));
        t.setText(QStringLiteral("DISPOSITIVO"), QStringLiteral("7"));
        // The first post pads the device to 007 and throws Abort, so the user sees the changed
        // value. The row stays in Insert and nothing is stored.
        QVERIFY_THROWS_EXCEPTION(Abort, t.post());
        QCOMPARE(t.state(), Table::State::Insert);
        QCOMPARE(t.text(QStringLiteral("DISPOSITIVO")), QStringLiteral("007"));
        QVERIFY(h.rows(QStringLiteral("Scheduler")).isEmpty());
        // The second post stores the plan and its usage row with no dialog, as the zero call count
        // confirms.
        t.post();
        rules->detach(t);
        QCOMPARE(h.usage(QStringLiteral("B")), QStringList{"007 3 0"});
        QCOMPARE(h.usage(QStringLiteral("A")), QStringList{});
        QCOMPARE(dialogs.calls().size(), 0);
    }

    void schedulerStatus_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("lines"); // used, timed, group, start, end
        QTest::addColumn<bool>("timedWarning");

        // The device's first figure picks the relay group: 105 reads group 1 and 207 group 2,
        // while 905 names a group 9 that was never seeded. Status is asked for plan 2, which holds
        // relay 105 in the seeded usage, and that relay reads Free.
        QTest::newRow("timed group, relay free")
            << 2 << "Relays" << "105" << QStringList{"Free", "Timed : 5", "Group active", "Relay activated", "Relay deactivated"}
            << true;
        // The lowercase kind is accepted. Group 2 is not valid and initially on, so start and end
        // read the reverse of the first row.
        QTest::newRow("group initially on, relay used by an access point")
            << 2 << "relays" << "207" << QStringList{"Used", "Timed", "Group not active", "Relay deactivated", "Relay activated"}
            << false;
        QTest::newRow("no such group") << 2 << "Relays" << "905"
                                       << QStringList{"", "", "Group not defined", "Not defined", "Not defined"} << false;
        QTest::newRow("F stands for a whole group") << 2 << "Relays" << "F05"
                                                    << QStringList{"", "", "Unknown", "Undetermined", "Undetermined"} << false;
        QTest::newRow("a sensor plan shows nothing") << 2 << "Sensors" << "105" << QStringList{"", "", "", "", ""} << false;
        // With no kind, the prompt to choose one appears in the group line, and the other lines
        // stay blank.
        QTest::newRow("no kind chosen") << 2 << "" << "105"
                                        << QStringList{"", "", "Choose the device type: relay or sensor", "", ""} << false;
    }
    void schedulerStatus()
    {
        QFETCH(int, number);
        QFETCH(QString, kind);
        QFETCH(QString, device);
        QFETCH(QStringList, lines);
        QFETCH(bool, timedWarning);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        seedScheduler(h);
        const SchedulerRules::Status s = SchedulerRules::status(h.context(), number, kind, device, false);
        // The five texts are compared in the order the lines column names: used, timed, group,
        // start and end.
        QCOMPARE((QStringList{s.used.text, s.timed.text, s.group.text, s.start.text, s.end.text}), lines);
        QCOMPARE(s.timedWarning, timedWarning);
    }

    void holidays_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("before");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("after");

        // Starting from 19 days, the 20th is accepted and the 21st is refused with result 1;
        // periods stop at 2 the same way.
        QTest::newRow("the 20th day") << "Hday" << 19 << QStringList{"DIA=2512", "DESCRIPCION=Christmas"} << 0 << "" << 20;
        QTest::newRow("no 21st day") << "Hday" << 20 << QStringList{"DIA=2612"} << 1
                                     << "a block holds at most 20 holiday days" << 20;
        QTest::newRow("the 2nd period") << "Hper" << 1 << QStringList{"START=2412", "END=0601"} << 0 << "" << 2;
        QTest::newRow("no 3rd period") << "Hper" << 2 << QStringList{"START=0104", "END=0904"} << 1
                                       << "a block holds at most 2 holiday periods" << 2;
        // Bad days are refused as input with result 2. The message gives the field, a sample day
        // and the value typed.
        QTest::newRow("month 13 is no day") << "Hday" << 0 << QStringList{"DIA=0113"} << 2
                                            << "DIA: a day is four figures, day then month (2512): 0113" << 0;
        QTest::newRow("day 32 is no day") << "Hper" << 0 << QStringList{"START=3201", "END=0102"} << 2
                                          << "START: a day is four figures, day then month (2512): 3201" << 0;
        QTest::newRow("a day needs four figures") << "Hday" << 0 << QStringList{"DIA=251"} << 2
                                                  << "DIA: a day is four figures, day then month (2512): 251" << 0;
    }
    void holidays()
    {
        QFETCH(QString, table);
        QFETCH(int, before);
        QFETCH(QStringList, fields);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(int, after);

        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        {
            // The table is emptied first so that fillTable's count is exact. This Table's scope
            // ends before fillTable opens the file again.
            Table t(h.workDir(), h.context().tableFile(QLatin1Char('_') + table));
            t.open();
            t.emptyTable();
        }
        fillTable(h, QLatin1Char('_') + table, before);
        const EditorHarness::Outcome got = h.add(table, fields);
        QCOMPARE(got.message, message);
        QCOMPARE(got.result, result);
        QCOMPARE(h.rows(table).size(), after);
    }

    // The window refuses the 21st day and the 3rd period without a word.
    void holidayLimitsAreSilentInTheWindow()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        // Both tables are filled to their limits, 20 days and 2 periods, before the window rules
        // are attached.
        fillTable(h, QStringLiteral("_Hday"), 20);
        fillTable(h, QStringLiteral("_Hper"), 2);
        ScriptedDialogs dialogs;
        EditorContext c = h.context();
        c.interactive = true;
        for (const char *name : {"Hday", "Hper"}) {
            const EditorCatalog::Entry *entry = EditorCatalog::find(QLatin1String(name));
            const std::unique_ptr<EditorRules> rules = entry->rules(c);
            Table t(h.workDir(), c.tableFile(entry->suffix()));
            t.open();
            rules->attach(t);
            // In the window the refusal comes at append itself. The table stays in Browse state,
            // and no dialog is recorded.
            QVERIFY_THROWS_EXCEPTION(Abort, t.append());
            QCOMPARE(t.state(), Table::State::Browse);
            rules->detach(t);
        }
        QCOMPARE(dialogs.calls().size(), 0);
    }

    void trades()
    {
        EditorHarness h;
        QVERIFY2(h.isValid(), qPrintable(h.error()));
        put(h, QStringLiteral("_Access"), QStringLiteral("NUMERO"), 5,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Main")}, {QStringLiteral("TRADE_START"), QStringLiteral("0800")},
             {QStringLiteral("TRADE_END"), QStringLiteral("930")}});
        put(h, QStringLiteral("_Profiles"), QStringLiteral("NUMERO_PERFIL"), 3,
            {{QStringLiteral("DESCRIPCION"), QStringLiteral("Staff")}});
        // Bob's profile 126 has no seeded row yet reads as "Superusers!". Dee's profile 50 has
        // neither, so its name is blank. Cid's null DESB reads as no tick.
        const QList<std::tuple<const char *, int, QVariant>> people{
            {"Ann", 3, true}, {"Bob", 126, false}, {"Cid", 3, QVariant()}, {"Dee", 50, true}};
        for (const auto &[name, profile, desb] : people)
            put(h, QStringLiteral("_Users"), QString(), {},
                {{QStringLiteral("NOMBRE"), QString::fromLatin1(name)}, {QStringLiteral("PERFIL"), profile},
                 {QStringLiteral("DESB"), desb}});

        const TradeRules trades(h.context());
        const QList<TradeRules::AccessPoint> points = trades.accessPoints();
        QCOMPARE(points.size(), 1);
        QCOMPARE((QStringList{points[0].number, points[0].description, points[0].start, points[0].end}),
                 (QStringList{"05", "Main", "08:00", "00:00"}));

        auto names = [](const QList<TradeRules::User> &users) {
            QStringList out;
            for (const TradeRules::User &u : users)
                out << u.name + (u.trades ? "+" : "-") + "/" + u.profile + (u.systemProfile ? "!" : "");
            return out;
        };
        // users(false) lists only the ticked users, and users(true) lists every user.
        QCOMPARE(names(trades.users(false)), (QStringList{"Ann+/Staff", "Dee+/"}));
        const QList<TradeRules::User> all = trades.users(true);
        QCOMPARE(names(all), (QStringList{"Ann+/Staff", "Bob-/Superusers!", "Cid-/Staff", "Dee+/"}));

        // "All users" shown, only Cid ticked: the others lose their tick.
        QHash<qint64, bool> ticks;
        for (const TradeRules::User &u : all)
            ticks.insert(u.autoPk, u.name == QLatin1String("Cid"));
        // Save counts only changed rows: Ann and Dee lose their tick and Cid gains one, making 3.
        // Bob was already unticked.
        QCOMPARE(trades.save(ticks), 3); // Bob is unchanged
        QCOMPARE(names(trades.users(false)), QStringList{"Cid+/Staff"});
        QCOMPARE(names(trades.users(true)), (QStringList{"Ann-/Staff", "Bob-/Superusers!", "Cid+/Staff", "Dee-/"}));
    }
};

// The test runs under a QCoreApplication; it creates no widgets.
QTEST_GUILESS_MAIN(TestTimeRules)
#include "tst_time_rules.moc"
