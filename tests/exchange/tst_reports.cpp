// The installation's reports: their columns and cells on a filled block,
// the formatting rules, the operator levels, and a missing table.
#include "exchange/Reports.h"
#include "store/engine/EngineError.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QFile>
#include <QtTest>

using TransferFixture::Values;

// North is filled with 30 users. South is added with a few hand-set rows for the edge cases.
// missingTableStopsWithEngineError deletes South's licence table, so slots after it in declaration
// order must not need that table.
class TestReports : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    QString m_work;
    // Table prefix of the South block. Each table file is this prefix + suffix + ".db".
    const QString m_south = TransferFixture::kInstallation + QStringLiteral("_South");

    // Sets fields of the rows of a South table that `match` picks, or appends a row.
    void setSouth(const QString &suffix, const Values &values, const std::function<bool(const Table &)> &match = {})
    {
        // Edits through a Table on the South block's file for the given suffix.
        Table t(m_work, m_south + suffix + QStringLiteral(".db"));
        t.open();
        // Without a predicate a new row is appended.
        if (!match) {
            t.append();
        } else {
            // Stops at the first row the predicate accepts. Only that row is edited.
            for (t.first(); !t.eof() && !match(t); t.next()) {
            }
            // Failing here records the failure and returns from this helper only, so initTestCase
            // goes on with the next row.
            QVERIFY(!t.eof());
            t.edit();
        }
        // Only the given fields are set. post() writes the appended or edited row.
        for (const auto &[field, value] : values)
            t.setValue(field, value);
        t.post();
    }

    static std::function<bool(const Table &)> where(const QString &field, const QVariant &value)
    {
        // Compares the field as a QVariant, so the type of `value` has to compare equal to the
        // stored one.
        return [field, value](const Table &t) { return t.value(field) == value; };
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_work = m_folders.workDir();
        TransferFixture::createBlock(m_work);
        TransferFixture::fillBlock(m_work, 30);
        // A second, nearly empty block for the edge cases.
        InstallationStore::NewBlock south;
        // Code 6 with every component on. addBlock must succeed before any South table is written.
        south.name = QStringLiteral("South");
        south.code = 6;
        south.components.fill(true);
        QVERIFY(InstallationStore::addBlock(m_work, TransferFixture::kInstallation, south).ok);
        // Times of 4, 3, 4 and 2 characters. Only four-character values format, so RES3 shows
        // "08:30" and "12:00" and leaves the others empty.
        setSouth(QStringLiteral("_Timetables"), {{"NUMERO", 1}, {"NOMBRE", "Morning"}, {"HORA_INI1", "0830"},
                                                 {"HORA_FIN1", "800"}, {"HORA_INI2", "1200"}, {"HORA_FIN2", "12"}});
        // TIEMPO 0, unset and 15 give three different REL1 cells: the 0 text, an empty cell, and
        // "15".
        setSouth(QStringLiteral("_Rele"), {{"GRUPO", 1}, {"DESCRIPCION", "Timed 0"}, {"TIEMPO", 0}});
        setSouth(QStringLiteral("_Rele"), {{"GRUPO", 2}, {"DESCRIPCION", "Untimed"}});
        setSouth(QStringLiteral("_Rele"), {{"GRUPO", 3}, {"DESCRIPCION", "Timed"}, {"TIEMPO", 15}});
        setSouth(QStringLiteral("_Access"), {{"NUMERO", 2}, {"DESCRIPCION", "Gate"}});
        const auto layout = [](int zone, int access) {
            return [zone, access](const Table &t) {
                return t.integer(QStringLiteral("N_ZONA")) == zone && t.integer(QStringLiteral("ACCESO")) == access;
            };
        };
        // Edits existing layout rows. The x mode and the row of access 9, which has no access
        // record, must not appear in ACC2. Lower-case "e" must appear. The output is ordered by
        // zone (0 before 5), although zone 5 is written first.
        setSouth(QStringLiteral("_Zones_aux"), {{"E_S_D", "D"}}, layout(5, 2));
        setSouth(QStringLiteral("_Zones_aux"), {{"E_S_D", "e"}}, layout(0, 2));
        setSouth(QStringLiteral("_Zones_aux"), {{"E_S_D", "x"}}, layout(1, 2));
        setSouth(QStringLiteral("_Zones_aux"), {{"E_S_D", "E"}}, layout(3, 9)); // access 9 does not exist
        // Sensor groups with one type each, some with N1 given. SEN1's expected rows show how each
        // type and N1 are rendered.
        setSouth(QStringLiteral("_Sensor"), {{"GRUPO", 0}, {"DESCRIPCION", "Main"}, {"TIPO", 1}, {"N1", "0"}, {"TIEMPO", 0},
                                             {"MINUTOS", false}});
        setSouth(QStringLiteral("_Sensor"), {{"GRUPO", 1}, {"DESCRIPCION", "Panic"}, {"TIPO", 4}, {"N1", "A"}});
        setSouth(QStringLiteral("_Sensor"), {{"GRUPO", 2}, {"DESCRIPCION", "Panic b"}, {"TIPO", 5}, {"N1", "a"}});
        setSouth(QStringLiteral("_Sensor"), {{"GRUPO", 3}, {"DESCRIPCION", "Simult."}, {"TIPO", 6}});
        setSouth(QStringLiteral("_Sensor"), {{"GRUPO", 4}, {"DESCRIPCION", "Sync"}, {"TIPO", 9}, {"N1", "7"}});
        // Appended out of order, so SEN3 has to sort them. The expected order is listed in
        // edgeCases_data.
        setSouth(QStringLiteral("_Who_ItemS"), {{"DEVICE", "201"}, {"ITEM", "6"}, {"WHO", "9"}});
        setSouth(QStringLiteral("_Who_ItemS"), {{"DEVICE", "101"}, {"ITEM", "4"}, {"WHO", "3"}});
        setSouth(QStringLiteral("_Who_ItemS"), {{"DEVICE", "200"}, {"ITEM", "0"}, {"WHO", "1"}});
        setSouth(QStringLiteral("_Who_ItemS"), {{"DEVICE", "101"}, {"ITEM", "5"}, {"WHO", "0"}});
        // Zone 4 alone gets a description. RES5 for South lists only that zone, since zones
        // without a description are left out.
        setSouth(QStringLiteral("_Zones"), {{"DESCRIPCION", "Hall"}, {"CAPACIDAD", 50}}, where(QStringLiteral("N_ZONA"), 4));
        // Accesses 00, 05 and 31 are set and 06 is cleared. ACC3 lists the set ones, each followed
        // by a space.
        setSouth(QStringLiteral("_Lift"), {{"DESCRIPCION", "Main lift"}, {"A00", true}, {"A05", true}, {"A31", true},
                                           {"A06", false}});
        // A three-character day, which dateText turns into an empty cell.
        setSouth(QStringLiteral("_Hday"), {{"DIA", "123"}, {"DESCRIPCION", "Odd"}});
    }

    void groupsAndLevels()
    {
        // 22 reports spread over 7 groups. Each must be a known report with at least one column.
        QCOMPARE(Reports::keys().size(), 22); // the seven groups hold 22 reports
        QCOMPARE(Reports::groups().size(), 7);
        for (const QString &key : Reports::keys())
            QVERIFY2(Reports::isReport(key) && !Reports::columns(key).isEmpty(), qPrintable(key));
        const QList<Reports::Group> level2 = Reports::groupsForLevel(2);
        QCOMPARE(level2.size(), 1);
        QCOMPARE(level2[0].key, QStringLiteral("RSX"));
        QCOMPARE(level2[0].reports, QStringList{QStringLiteral("RES1")});
        QCOMPARE(Reports::groupsForLevel(1).size(), 7);
    }

    // Each report on the filled block: its size and one telling cell.
    void filledBlock_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("ACC1 times and flags") << "ACC1" << 18 << 32 << 3
                                              << QStringList{"3", "Door 3", "", "", "003", "5", "101", "30", "True", "False",
                                                             "07:00", "22:00", "09:00", "12:00", "False", "3", "True", "True"};
        // Zone layout rows of access 0: every zone whose mode is E, S or D (zones 3, 7, ... are X).
        QTest::newRow("ACC2 zones of an access") << "ACC2" << 4 << 32 * 24 << 3 << QStringList{"0", "Door 0", "4", "E"};
        QTest::newRow("AUD1 apartments") << "AUD1" << 3 << 30 << 2 << QStringList{"USER 1018", "02", "0002"};
        QTest::newRow("SEN1 types and guard units") << "SEN1" << 8 << 10 << 1
                                                    << QStringList{"1", "Sensor 1", "Msg to Gu./Act. RELAY", "Additional guard unit 1",
                                                                   "12", "5", "30", "True"};
        // 1000 rows, and the last, row 999, has an empty description.
        QTest::newRow("SEN2 descriptions") << "SEN2" << 2 << 1000 << 999 << QStringList{"999", ""};
        QTest::newRow("REL1 relay groups") << "REL1" << 5 << 10 << 2 << QStringList{"2", "Relays 2", "True", "Off", "7"};
        QTest::newRow("SCH1 scheduler") << "SCH1" << 15 << 32 << 0
                                        << QStringList{"0", "Plan 0", "Sensors", "000", "08:00", "18:00", "", "True", "", "", "", "True",
                                                       "", "True", "True"};
        QTest::newRow("LIF1 licences") << "LIF1" << 7 << 15 << 4 << QStringList{"4", "Licence 4", "14", "11", "", "", ""};
        // User 2: profile 2 and licence 2 by their descriptions.
        QTest::newRow("RES1 users") << "RES1" << 18 << 30 << 1
                                    << QStringList{"00002", "USER 1019", "100007", "", "Profile 1", "Licence 1", "01", "0001", "",
                                                   "", "False", "", "", "", "", "", "", ""};
        QTest::newRow("RES1 system profile, no licence") << "RES1" << 18 << 30 << 0
                                                         << QStringList{"00001", "USER 1020", "100000", "", "No restrictions", "",
                                                                        "00", "0000", "Relays", "012", "True", "", "", "", "", "",
                                                                        "", ""};
        QTest::newRow("RES2 profiles") << "RES2" << 8 << 68 << 2 << QStringList{"2", "Profile 2", "2", "3", "4", "", "", ""};
        QTest::newRow("RES3 timetables") << "RES3" << 13 << 32 << 1
                                         << QStringList{"1", "Timetable 1", "False", "True", "", "", "", "True", "", "08:00", "13:30",
                                                        "", ""};
        QTest::newRow("RES5 zones") << "RES5" << 4 << 32 << 7 << QStringList{"7", "Zone 7", "107", "105"};
        QTest::newRow("RES6 holiday days") << "RES6" << 2 << 20 << 12 << QStringList{"", "13/01"};
        QTest::newRow("RES7 holiday periods") << "RES7" << 3 << 2 << 1 << QStringList{"", "01/08", "15/08"};
    }
    void filledBlock()
    {
        QFETCH(QString, key);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        // Built on the filled North block. The column count, row count and one whole row are
        // checked.
        const Reports::Report r = Reports::build(key, m_work, TransferFixture::prefix());
        QCOMPARE(r.columns.size(), columns);
        QCOMPARE(r.rows.size(), rows);
        QCOMPARE(r.rows[row], cells);
    }

    void areaColumns()
    {
        const Reports::Report r = Reports::build(QStringLiteral("RES4"), m_work, TransferFixture::prefix());
        // Two leading columns plus Zone00 to Zone31: 2 + 32 = 34.
        QCOMPARE(r.columns.size(), 34);
        QCOMPARE(r.columns[2].title, QStringLiteral("Zone00"));
        QCOMPARE(r.columns[33].title, QStringLiteral("Zone31"));
        // Area 1 holds the zones z with (z + 1) % 3 == 0.
        QCOMPARE(r.rows[1].mid(2, 4), (QStringList{"False", "False", "True", "False"}));
    }

    // The formatting and selection rules, each on its own rows of the South block.
    void edgeCases_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected"); // every row, cells joined by '|'
        QTest::newRow("timetable times of four and three characters") << "RES3" << QStringList{
            "1|Morning||||||||08:30||12:00|"};
        QTest::newRow("relay group times") << "REL1" << QStringList{"1|Timed 0|||Neither timed or timed from CU", "2|Untimed|||",
                                                                    "3|Timed|||15"};
        QTest::newRow("zone layout modes in any case") << "ACC2" << QStringList{"2|Gate|0|e", "2|Gate|5|D"};
        QTest::newRow("sensor types and guard units")
            << "SEN1" << QStringList{"0|Main|Call to extra guard|Main Guard unit|||0|False",
                                     "1|Panic|Dialer|Guard unit for receiving panic calls||||",
                                     "2|Panic b|Activate Regist Only|Guard unit for receiving panic calls||||",
                                     "3|Simult.||||||", "4|Sync|Msg to Gu./Act. RELAY sincro|Additional guard unit 7||||"};
        QTest::newRow("device usage by device, then item") << "SEN3" << QStringList{"101|LIFT|0", "101|USER|3", "200|ZONE|1",
                                                                                    "201|SENSOR GROUP|9"};
        QTest::newRow("zones without description") << "RES5" << QStringList{"4|Hall|50|"};
        QTest::newRow("lift accesses") << "ACC3" << QStringList{"Main lift|00 05 31 "};
        QTest::newRow("holiday day of another length") << "RES6" << QStringList{"Odd|"};
    }
    void edgeCases()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        // Built on the South prefix, so only the rows written in initTestCase appear.
        const Reports::Report r = Reports::build(key, m_work, m_south);
        QStringList rows;
        for (const QStringList &row : r.rows)
            rows << row.join(QLatin1Char('|'));
        QCOMPARE(rows, expected);
    }

    void missingTableStopsWithEngineError()
    {
        // Removing South's licence file makes RES1 for South throw from fill().
        QVERIFY(QFile::remove(m_work + m_south + QStringLiteral("_License.db")));
        Reports::Report r;
        try {
            // fill() takes the report by reference, so what it set before the throw remains
            // visible afterwards.
            Reports::fill(QStringLiteral("RES1"), m_work, m_south, r);
            QFAIL("a missing licence table went unnoticed");
        } catch (const EngineError &e) {
            QCOMPARE(e.code(), int(EngineError::FileNotFound));
        }
        // The 18 columns were set before the missing table was reached.
        QCOMPARE(r.columns.size(), 18);
        // Other reports of the block go on working.
        QCOMPARE(Reports::build(QStringLiteral("RES2"), m_work, m_south).rows.size(), 4);
    }

    void formatting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("date");
        // Only values of exactly four characters are formatted: "0830" becomes "08:30" as a time
        // and "08/30" as a date. Values of 3, 5 or 0 characters give an empty string.
        QTest::newRow("four characters") << "0830" << "08:30" << "08/30";
        QTest::newRow("three characters") << "830" << "" << "";
        QTest::newRow("five characters") << "08300" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
    }
    void formatting()
    {
        QFETCH(QString, value);
        QFETCH(QString, time);
        QFETCH(QString, date);
        QCOMPARE(Reports::timeText(value), time);
        QCOMPARE(Reports::dateText(value), date);
    }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
