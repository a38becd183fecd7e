// veltrona-cli item add|set|delete on access points and profiles, through
// the real executable: the stored rows, the usage rows and the exit codes.
#include "store/engine/Table.h"
#include "support/TestPaths.h"

#include <QtTest>

// Runs the command-line executable through TestPaths::runCli against one installation T.axo whose
// block North initTestCase creates once, so both cases share its rows. Each call returns an exit
// code plus its output and error text: 0 is success, 1 a refusal from the editor's own rules, 2
// bad input that changes nothing. The access point case also reads the tab-separated show output
// by header name and the usage rows straight from the block's Who_Item table.
class TestAccessCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    // Path of the installation file, set once in initTestCase and passed to every command.
    QString m_site;

    using Run = CliResult;
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

    // Reads T_North_Who_Item.db directly, one "DEVICE ITEM WHO" string per row, sorted so the
    // comparison ignores table order.
    QStringList usage()
    {
        QStringList rows;
        Table t(m_folders.workDir(), QStringLiteral("T_North_Who_Item.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows << t.text(QStringLiteral("DEVICE")) + QLatin1Char(' ') + t.text(QStringLiteral("ITEM")) + QLatin1Char(' ')
                        + t.text(QStringLiteral("WHO"));
        rows.sort();
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_site = m_folders.workDir() + QStringLiteral("T.axo");
        QCOMPARE(cli({"installation", "create", m_site}).code, 0);
        QCOMPARE(cli({"block", "add", m_site, "North", "--code", "1", "--type", "1"}).code, 0);
    }

    void addSetDeleteAnAccessPoint()
    {
        Run r = cli({"item", "add", m_site, "North", "Access", "NUMERO=05", "DESCRIPCION=Main", "TIPO=Proximity",
                     "ABREPUERTAS_R_NUM=5"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli({"item", "show", m_site, "North", "Access", "5"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList header = r.out.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
        const QStringList row = r.out.section(QLatin1Char('\n'), 1, 1).split(QLatin1Char('\t'));
        // The relay given as "5" is stored padded to "005", and H, never given, is stored as 24.
        QCOMPARE(row.value(header.indexOf(QStringLiteral("ABREPUERTAS_R_NUM"))), QStringLiteral("005"));
        QCOMPARE(row.value(header.indexOf(QStringLiteral("TIPO"))), QStringLiteral("Proximity"));
        QCOMPARE(row.value(header.indexOf(QStringLiteral("H"))), QStringLiteral("24"));
        // Adding the point wrote one usage row: relay 005, item 1, used by access point 5.
        QCOMPARE(usage(), QStringList{"005 1 5"});

        // The same number again: the editor's own message, exit 1.
        r = cli({"item", "add", m_site, "North", "Access", "NUMERO=5", "TIPO=Keypad"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("This access point number already exists.")), qPrintable(r.err));
        // A type that is not one of the fourteen: bad input, nothing changed.
        r = cli({"item", "set", m_site, "North", "Access", "5", "TIPO=Laser"});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("Proximity")));

        r = cli({"item", "delete", m_site, "North", "Access", "5"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(usage(), QStringList{});
        // Delete removes the usage row with the point, and show then exits 1 for the missing
        // number.
        QCOMPARE(cli({"item", "show", m_site, "North", "Access", "5"}).code, 1);
    }

    void profileNamesAreUnique()
    {
        Run r = cli({"item", "add", m_site, "North", "Profiles", "DESCRIPCION=Office"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The name check ignores case, so "OFFICE" is refused after "Office" and only one "Office"
        // row is listed.
        r = cli({"item", "add", m_site, "North", "Profiles", "DESCRIPCION=OFFICE"});
        QCOMPARE(r.code, 1);
        QVERIFY(!r.err.isEmpty());
        r = cli({"item", "list", m_site, "North", "Profiles"});
        QCOMPARE(r.out.count(QStringLiteral("\tOffice\t")), 1);
        QCOMPARE(r.out.count(QLatin1Char('\n')), 6); // header, profile 0, the four system profiles
    }
};

QTEST_MAIN(TestAccessCli)
#include "tst_access_cli.moc"
