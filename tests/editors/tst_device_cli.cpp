// veltrona-cli item on the relay and sensor tables, through the real
// executable: each step's exit code and what the tables hold after it, so a
// refused step is seen to leave nothing behind.
#include "support/TestPaths.h"

#include <QtTest>

// Holds the temporary folders and the installation path made once in initTestCase; every row of
// steps works on that same installation file, so each row's expected listing depends on the rows
// run before it.
class TestDeviceCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    // Path of the .axo file under the work folder; it is empty until initTestCase sets it, and
    // every item call passes it.
    QString m_site;

    using Run = CliResult;
    // Every call goes through TestPaths::runCli with the same folders, so each run of the
    // executable sees the files the earlier runs left.
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args); }

    // Builds "item <verb> <site> North <table> <rest...>", fixing the block to North; for example
    // item("list", "Rele") runs item list <site> North Rele.
    Run item(const QString &verb, const QString &table, const QStringList &rest = {})
    {
        return cli(QStringList{QStringLiteral("item"), verb, m_site, QStringLiteral("North"), table} + rest);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        m_site = m_folders.workDir() + QStringLiteral("Site.axo");
        // The installation and then the block must both be created with exit 0; without them every
        // step would fail for a reason unrelated to its row.
        QCOMPARE(cli({"installation", "create", m_site}).code, 0);
        QCOMPARE(cli({"block", "add", m_site, "North", "--code", "1", "--type", "1"}).code, 0);
    }

    // Steps run in order on one block.
    void steps_data()
    {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("rest");
        // The expected exit code: the rows use 0 for an accepted step and 1 or 2 for refused ones.
        QTest::addColumn<int>("code");
        // A substring that must appear in stderr; an empty value skips the stderr check.
        QTest::addColumn<QString>("errorHas");
        QTest::addColumn<QString>("listTable"); // listed after the step
        QTest::addColumn<QString>("listed");    // its rows after the header

        QTest::newRow("relay group") << "add" << "Rele" << QStringList{"DESCRIPCION=Doors", "ESTADO=On", "TIEMPO=5", "VALIDO=true"}
                                     << 0 << "" << "Rele" << "0\tDoors\tOn\t5\ttrue\n";
        // This refused row and the next expect the very listing the first row produced, which is
        // how a refusal is shown to have changed nothing.
        QTest::newRow("group beyond 9") << "add" << "Rele" << QStringList{"GRUPO=10"} << 2 << "0 to 9" << "Rele"
                                        << "0\tDoors\tOn\t5\ttrue\n";
        QTest::newRow("bad state") << "set" << "Rele" << QStringList{"0", "ESTADO=Yes"} << 2 << "On or Off" << "Rele"
                                   << "0\tDoors\tOn\t5\ttrue\n";
        // The check lists Who_Item rather than Sensor, so what is compared is the usage row the
        // add produced: N2=12 appears as 012.
        QTest::newRow("sensor group driving relay 12")
            << "add" << "Sensor" << QStringList{"TIPO=2", "N2=12", "N1=0", "N3=3"} << 0 << "" << "Who_Item" << "0\t6\t012\n";
        QTest::newRow("relay number with a letter") << "set" << "Sensor" << QStringList{"0", "N2=1x3"} << 2
                                                    << "three characters" << "Who_Item" << "0\t6\t012\n";
        // Exits 1 rather than 2 and lists the Sensor table itself, whose stored row still carries
        // the earlier add's values (012 and 03 among them).
        QTest::newRow("toggle group without relay") << "add" << "Sensor" << QStringList{"TIPO=7"} << 1 << "Select Device"
                                                    << "Sensor" << "0\t\t2\t\t\t0\t012\t03\n";
        // The set rewrites the usage row in place: N2=7 now appears as 007.
        QTest::newRow("relay changed") << "set" << "Sensor" << QStringList{"0", "N2=7"} << 0 << "" << "Who_Item"
                                       << "0\t6\t007\n";
        QTest::newRow("no new relay description") << "add" << "Rele_Descripcion" << QStringList{"DESCRIPCION=x"} << 1
                                                  << "neither added nor deleted" << "Who_Item" << "0\t6\t007\n";
        // Who_Item can be listed, but a delete on it exits 2 and its row stays.
        QTest::newRow("usage rows are list-only") << "delete" << "Who_Item" << QStringList{"007"} << 2
                                                  << "only listed" << "Who_Item" << "0\t6\t007\n";
        // Deleting the sensor group also removes its usage row, so nothing follows the header.
        QTest::newRow("sensor group deleted") << "delete" << "Sensor" << QStringList{"0"} << 0 << "" << "Who_Item" << "";
    }
    void steps()
    {
        QFETCH(QString, verb);
        QFETCH(QString, table);
        QFETCH(QStringList, rest);
        QFETCH(int, code);
        QFETCH(QString, errorHas);
        QFETCH(QString, listTable);
        QFETCH(QString, listed);

        const Run r = item(verb, table, rest);
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        if (!errorHas.isEmpty())
            QVERIFY2(r.err.contains(errorHas), qPrintable(r.err));
        // The list runs after every step, refused or not, so a refusal is checked for what it left
        // in the table and not only for its exit code.
        const Run list = item(QStringLiteral("list"), listTable);
        QVERIFY2(list.code == 0, qPrintable(list.err));
        // section(..., 1) drops the header line and keeps the rest with its trailing newline:
        // "HDR\n0\tDoors\n" gives "0\tDoors\n", and a header alone gives "".
        QCOMPARE(list.out.section(QLatin1Char('\n'), 1), listed);
    }
};

QTEST_MAIN(TestDeviceCli)
#include "tst_device_cli.moc"
