// veltrona-cli item list | show on a block's access-model tables.
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QtTest>

// Builds one installation with block North and a single timetable row, then runs item list and
// item show against it and checks the refusals of malformed or unmatched requests.
class TestItemCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    // Path of the installation created in initTestCase; every item command passes it as its third
    // argument.
    QString m_site;

    using Run = CliResult;
    // Runs the command line with the test folders; the result carries the exit code and the text
    // written to standard output and to standard error.
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_site = m_folders.workDir() + QStringLiteral("Site.axo");
        QCOMPARE(cli({"installation", "create", m_site}).code, 0);
        QCOMPARE(cli({"block", "add", m_site, "North", "--code", "1", "--type", "1"}).code, 0);
        // The row is written straight into the block's table file, named
        // installation_block_suffix, so the listing has data without going through item add.
        Table t(m_folders.workDir(), QStringLiteral("Site_North_Timetables.db"));
        t.open();
        t.append();
        t.setInteger(QStringLiteral("NUMERO"), 3);
        t.setText(QStringLiteral("NOMBRE"), QStringLiteral("Day"));
        t.setBoolean(QStringLiteral("D1"), true);
        t.setText(QStringLiteral("HORA_INI1"), QStringLiteral("0800"));
        t.post();
    }

    void listAndShow()
    {
        // Output is tab separated: a header of every column, then one line per row, where unset
        // booleans and texts print as empty, so row 3 fills only its number, name, D1 and
        // HORA_INI1 of the 13 columns.
        const QString header = QStringLiteral("NUMERO\tNOMBRE\tD0\tD1\tD2\tD3\tD4\tD5\tD6\tHORA_INI1\tHORA_FIN1\tHORA_INI2\tHORA_FIN2\n");
        const QString row = QStringLiteral("3\tDay\t\ttrue\t\t\t\t\t\t0800\t\t\t\n");
        Run r = cli({"item", "list", m_site, "North", "Timetables"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, header + row);
        // Show takes the row's key and prints the same header with just that row.
        r = cli({"item", "show", m_site, "North", "Timetables", "3"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, header + row);
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Code 2 marks a malformed request (unknown table, bad, extra or missing key); code 1
        // marks a well-formed one naming a row or block that does not exist.
        QTest::newRow("unknown table") << QStringList{"list", "North", "Visitors"} << 2;
        QTest::newRow("key that is not a number") << QStringList{"show", "North", "Timetables", "x"} << 2;
        QTest::newRow("key with too many parts") << QStringList{"show", "North", "Timetables", "3,4"} << 2;
        QTest::newRow("missing key") << QStringList{"show", "North", "Timetables"} << 2;
        QTest::newRow("no such row") << QStringList{"show", "North", "Timetables", "9"} << 1;
        QTest::newRow("no such block") << QStringList{"list", "South", "Timetables"} << 1;
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // takeFirst removes the verb so the installation path lands right after it: {"list",
        // "North", "Visitors"} becomes item list <site> North Visitors.
        QStringList full{QStringLiteral("item"), args.takeFirst(), m_site};
        full += args;
        const Run r = cli(full);
        QCOMPARE(r.code, code);
        // A refusal prints nothing on standard output and explains itself on standard error.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_MAIN(TestItemCli)
#include "tst_item_cli.moc"
