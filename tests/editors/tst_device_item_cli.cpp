// veltrona-cli item on the lift, licence, lift time, phone, message, indoor
// panel and guard unit tables: the editors' rules from the command line,
// the exit codes and the rows and usage left behind.
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QtTest>

// One installation is shared by every slot; Qt runs the slots in the order they are declared, so
// floorRelaysRecorded checks what all the steps rows left behind.
class TestDeviceItemCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    QString m_site;

    using Run = CliResult;
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

    // Reads Site_North_Who_Item.db straight from disk (the site file's name plus the block) and
    // returns each row as "DEVICE ITEM WHO", sorted.
    QStringList liftRelays()
    {
        QStringList lines;
        Table t(m_folders.workDir(), QStringLiteral("Site_North_Who_Item.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            lines << t.text(QStringLiteral("DEVICE")) + QLatin1Char(' ') + t.text(QStringLiteral("ITEM")) + QLatin1Char(' ')
                    + t.text(QStringLiteral("WHO"));
        lines.sort();
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_site = m_folders.workDir() + QStringLiteral("Site.axo");
        QCOMPARE(cli({"installation", "create", m_site}).code, 0);
        QCOMPARE(cli({"block", "add", m_site, "North", "--code", "1", "--type", "1"}).code, 0);
    }

    // Run in order on one installation: each step sees the ones before.
    void steps_data()
    {
        QTest::addColumn<QStringList>("args");  // after "item", with the installation put after the verb
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");       // the whole of stdout
        QTest::addColumn<QString>("err");       // a part of stderr

        // A lift at offset 5 over floors 0 to 2; its three floor relays are checked after all the
        // steps.
        QTest::newRow("lift") << QStringList{"add", "North", "Lift", "DESCRIPCION=Main", "OFFSET=5", "PLANTA_START=0", "PLANTA_END=2"}
                              << 0 << "" << "";
        // Offset 999 is refused with exit 1 and leaves no rows, since the final check expects only
        // the first lift's three.
        QTest::newRow("lift beyond relay 999") << QStringList{"add", "North", "Lift", "DESCRIPCION=Top", "OFFSET=999", "PLANTA_START=0", "PLANTA_END=1"}
                                               << 1 << "" << "999";
        QTest::newRow("licence without description") << QStringList{"add", "North", "License", "PL_NR1=3"} << 1 << ""
                                                     << "Insert description.";
        QTest::newRow("licence") << QStringList{"add", "North", "License", "DESCRIPCION=Garage", "PL_NR1=3"} << 0 << "" << "";
        // show prints the header and then the row: PL_NR1 given as 3 comes back as 03, and unset
        // columns are empty between tabs.
        QTest::newRow("licence read back")
            << QStringList{"show", "North", "License", "0"} << 0
            << "NUMERO\tDESCRIPCION\tPL_NR1\tPL_NR2\tPL_NR3\tPL_NR4\tPL_NR5\n0\tGarage\t03\t\t\t\t\n" << "";
        // T_VISITOR=9 is refused with exit 2, while the next row's T_VISITOR=2 is accepted and
        // read back.
        QTest::newRow("visitors time too long") << QStringList{"set", "North", "Lift_Time", "1", "T_VISITOR=9"} << 2 << ""
                                                << "4 minutes";
        QTest::newRow("lift times") << QStringList{"set", "North", "Lift_Time", "1", "T_USER=40", "T_VISITOR=2"} << 0 << "" << "";
        QTest::newRow("lift times read back") << QStringList{"show", "North", "Lift_Time", "1"} << 0
                                              << "T_USER\tT_VISITOR\n40\t2\n" << "";
        QTest::newRow("a message is not deleted") << QStringList{"delete", "North", "Msgs", "05"} << 1 << "" << "deleted";
        QTest::newRow("phone group") << QStringList{"set", "North", "Phones", "2", "PHONE2=600100200"} << 0 << "" << "";
        QTest::newRow("guard unit code 40") << QStringList{"add", "North", "GUnits", "CODIGO=40"} << 2 << "" << "00 to 31";
        QTest::newRow("indoor panel") << QStringList{"add", "North", "Indoor", "CODIGO=12", "DESCRIPCION=Hall"} << 0 << "" << "";
        // CODIGO 12 is stored and listed as 012.
        QTest::newRow("indoor panel read back") << QStringList{"list", "North", "Indoor"} << 0
                                                << "CODIGO\tDESCRIPCION\n012\tHall\n" << "";
    }
    void steps()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // takeFirst removes the verb from this row's copy of args, so the full command is "item
        // <verb> <site> <rest>"; for example item add Site.axo North Lift DESCRIPCION=Main.
        QStringList full{QStringLiteral("item"), args.takeFirst(), m_site};
        full += args;
        const Run r = cli(full);
        // Every string contains the empty string, so rows with an empty err do not check stderr;
        // stderr is checked before the exit code so that a failure prints it.
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QCOMPARE(r.code, code);
        // stdout is compared whole, so an accepted add or set must print nothing at all.
        QCOMPARE(r.out, out);
    }

    // What the steps left for the central unit: the lift's floor relays.
    void floorRelaysRecorded() { QCOMPARE(liftRelays(), (QStringList{"005 5 1", "006 5 1", "007 5 1"})); }
};

QTEST_MAIN(TestDeviceItemCli)
#include "tst_device_item_cli.moc"
