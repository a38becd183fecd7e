// veltrona-cli item on the time editors' tables: the same rules as the
// windows, the refusals on stderr with their exit codes.
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QtTest>

// Every slot shares one installation file made in initTestCase, and the data rows of steps run in
// order against it, so a later row sees the rows that earlier ones stored or left unchanged.
class TestTimeCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    QString m_site;

    using Run = CliResult;
    // Hands the arguments to TestPaths::runCli together with the test folders and returns its exit
    // code, stdout and stderr unchanged.
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

    QStringList usage(const char *table)
    {
        QStringList lines;
        // Reads a usage table straight from the block's file, named after site "Site" and block
        // "North", and returns each row as "DEVICE ITEM WHO"; for example, the plan from the first
        // step gives "007 3 0".
        Table t(m_folders.workDir(), QStringLiteral("Site_North_%1.db").arg(QLatin1String(table)));
        t.open();
        for (t.first(); !t.eof(); t.next())
            lines << QStringList{t.text(QStringLiteral("DEVICE")), t.text(QStringLiteral("ITEM")),
                                 t.text(QStringLiteral("WHO"))}
                         .join(QLatin1Char(' '));
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_site = m_folders.workDir() + QStringLiteral("Site.axo");
        QCOMPARE(cli({"installation", "create", m_site}).code, 0);
        // Both setup commands must exit with 0, or every step below would run against an
        // installation that is missing.
        QCOMPARE(cli({"block", "add", m_site, "North", "--code", "1", "--type", "1"}).code, 0);
    }

    // Each step runs on what the steps before it left.
    void steps_data()
    {
        QTest::addColumn<QStringList>("args"); // after "item VERB SITE North"
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");      // a part of stderr
        QTest::addColumn<QString>("out");      // the whole of stdout

        // " 730" has a leading blank that is stored as 0730, and relay 7 is filled to 007, as the
        // next row's stdout shows.
        QTest::newRow("plan with relay 7 is saved as 007")
            << QStringList{"add", "Scheduler", "DESCRIPCION=Lights", "TIPO_DISPOSITIVO=REL", "DISPOSITIVO=7", "START= 730",
                           "END=1900", "LU=true"}
            << 0 << "" << "";
        QTest::newRow("the plan as stored")
            << QStringList{"show", "Scheduler", "0"} << 0 << ""
            << "NUMERO\tTIPO_DISPOSITIVO\tDISPOSITIVO\tSTART\tEND\tLU\tMA\tMI\tJU\tVI\tSA\tDO\tHOLIDAYS\tSINCRO\tDESCRIPCION\n"
               "0\tRelays\t007\t0730\t1900\ttrue\t\t\t\t\t\t\t\t\tLights\n";
        // Exit code 1 is a refusal by the editor's rules, while the rows with code 2 are input the
        // command line rejects before any rule runs.
        QTest::newRow("a time that is no time") << QStringList{"set", "Scheduler", "0", "END=2400"} << 1
                                                << "Invalid time. Type hours 00 to 23 and minutes 00 to 59" << "";
        QTest::newRow("a kind that is neither relay nor sensor")
            << QStringList{"add", "Scheduler", "TIPO_DISPOSITIVO=Lamp", "DISPOSITIVO=100"} << 2
            << "the device type is Relays or Sensors" << "";
        QTest::newRow("a timetable without a name")
            << QStringList{"add", "Timetables", "HORA_INI1=0800"} << 1 << "Description/Name must have a value" << "";
        QTest::newRow("a holiday on the 32nd") << QStringList{"add", "Hday", "DIA=3212"} << 2
                                               << "a day is four figures, day then month" << "";
    }
    void steps()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err);
        QFETCH(QString, out);
        // The verb is taken off the front of the row so that it lands after "item". For example,
        // {"show","Scheduler","0"} becomes "item show <site> North Scheduler 0".
        QStringList full{QStringLiteral("item"), args.takeFirst(), m_site, QStringLiteral("North")};
        full += args;
        const Run r = cli(full);
        QVERIFY2(r.code == code, qPrintable(r.err));
        // An empty expected err is contained in any stderr, so the rows that succeed check only
        // the code and stdout.
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // stdout is compared whole, so the refused steps must print nothing at all.
        QCOMPARE(r.out, out);
    }

    void usageAfterTheSteps()
    {
        // Only the accepted relay plan left a usage row; the refused steps wrote nothing, and no
        // sensor plan was ever stored.
        QCOMPARE(usage("Who_Item"), QStringList{"007 3 0"});
        QCOMPARE(usage("Who_ItemS"), QStringList{});
    }
};

QTEST_MAIN(TestTimeCli)
#include "tst_time_cli.moc"
