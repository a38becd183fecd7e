// veltrona-cli export, users export and users import end to end: the files
// an office suite reads from them, the report lines, the exit codes.
#include "exchange/Reports.h"
#include "platform/PythonPeer.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class TestExchangeCli : public QObject {
    Q_OBJECT

    TestFolders m_folders;

    using Run = CliResult;

    // Runs the command line against the shared folders. It passes 120000 as the run limit and
    // returns the exit code and the captured stdout and stderr.
    Run cli(const QStringList &args) { return TestPaths::runCli(m_folders, args, 120000); }

    // The path comes from plain concatenation, so every name given here lands inside the work
    // folder only if workDir() ends with a separator.
    QString w(const QString &name) const { return m_folders.workDir() + name; }
    QString site() const { return w(QStringLiteral("Tower.axo")); }
    // The users table file of the block, named by the fixture from "_Users". The round trip
    // compares an .axu export with it byte for byte.
    QString usersFile() const { return w(TransferFixture::file(QStringLiteral("_Users"))); }

    static QByteArray bytes(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened yields an empty array, so comparing against a missing file
        // fails rather than throws.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The active sheet as openpyxl reads it: rows of texts ("" for empty).
    static QList<QStringList> officeRows(const QString &file)
    {
        // The file goes to the Python script as sys.argv[1]. The script prints the sheet as JSON.
        // A cell that is not a string becomes "<typename>": a profile written as the number 127
        // reads "<int>", not "127". So every comparison also checks that cells were written as
        // text.
        const PythonPeer::Result r = PythonPeer::run(QStringLiteral(R"py(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps([['' if v is None else (v if isinstance(v, str) else '<%s>' % type(v).__name__) for v in row]
                  for row in ws.iter_rows(values_only=True)]))
)py"),
                                                     {file});
        QList<QStringList> rows;
        // A failed script is only reported. Its empty output parses to an empty array, so the
        // caller gets no rows and its comparison fails.
        if (!r.ok())
            qWarning("%s", qPrintable(r.err));
        for (const QJsonValue &row : QJsonDocument::fromJson(r.out.toUtf8()).array()) {
            QStringList cells;
            for (const QJsonValue &c : row.toArray())
                cells << c.toString();
            rows << cells;
        }
        return rows;
    }

    // Appends empty strings until each row has `columns` cells, so rows differing only in missing
    // trailing cells compare equal. With columns 3, {"a"} becomes {"a", "", ""}. Longer rows are
    // left as they are.
    static QList<QStringList> padded(QList<QStringList> rows, int columns)
    {
        for (QStringList &r : rows)
            while (r.size() < columns)
                r << QString();
        return rows;
    }

private slots:
    // Runs once before the other slots. It builds the North block with 40 users, which the row
    // counts below rely on (41 = heading + 40).
    void initTestCase()
    {
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        TransferFixture::createBlock(m_folders.workDir());
        TransferFixture::fillBlock(m_folders.workDir(), 40);
    }

    // Each report as the office suite reads it, cell by cell, against the tables.
    void exportReports_data()
    {
        QTest::addColumn<QString>("key");
        // One data row per report key, named by the key, so a failure names the report.
        for (const QString &key : Reports::keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void exportReports()
    {
        QFETCH(QString, key);
        const QString out = w(key + QStringLiteral(".xlsx"));
        // The arguments are the report key, the site file, the block name and the output file.
        const Run r = cli({"export", key, site(), "North", out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The expected report is built from the same tables in-process. Its row count feeds the
        // stdout line, and its rows are the cells the sheet must hold.
        const Reports::Report expected = Reports::build(key, m_folders.workDir(), TransferFixture::prefix());
        // Stdout must be exactly a heading line and one tab-separated line of key, row count and
        // output path.
        QCOMPARE(r.out, QStringLiteral("report\trows\tfile\n%1\t%2\t%3\n").arg(key).arg(expected.rows.size()).arg(out));
        if (expected.rows.isEmpty())
            return;
        const int columns = int(expected.columns.size());
        // Both sides are padded to the report's column count before the row-by-row comparison.
        QCOMPARE(padded(officeRows(out), columns), padded(expected.rows, columns));
    }

    void exportRefusals()
    {
        Run r = cli({"export", "RES9", site(), "North", w("x.xlsx")});
        // An unknown report key gives exit code 2. A known report on a block that does not exist
        // gives 1. Neither run leaves an output file behind.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QStringLiteral("unknown report RES9")));
        r = cli({"export", "RES1", site(), "Nowhere", w("x.xlsx")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("has no block Nowhere")), qPrintable(r.err));
        QVERIFY(!QFile::exists(w("x.xlsx")));
        // A name given with .xls is written as .xlsx beside it, and said so.
        r = cli({"export", "res2", site(), "north", w("Profiles.xls")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("written as ") + w("Profiles.xlsx")));
        QVERIFY(QFile::exists(w("Profiles.xlsx")));
        QVERIFY(!QFile::exists(w("Profiles.xls")));
    }

    void usersRoundTrips()
    {
        // The table is read before exporting. The .axu export must reproduce it byte for byte.
        const QByteArray table = bytes(usersFile());
        Run r = cli({"users", "export", site(), "North", w("users.axu")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(bytes(w("users.axu")), table);

        r = cli({"users", "export", site(), "North", w("users.xlsx")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QList<QStringList> rows = officeRows(w("users.xlsx"));
        // 41 rows: the heading row plus the 40 users from initTestCase.
        QCOMPARE(rows.size(), 41);
        QCOMPARE(rows[0], (QStringList{"N", "Name", "Code", "Profile", "Lift", "Floor", "Door"}));
        // Cells keep their padding as text: number "00001", floor "00", door "0000". An unset Lift
        // is an empty cell.
        QCOMPARE(rows[1], (QStringList{"00001", "USER 1020", "100000", "127", "", "00", "0000"}));

        // Importing the user file with --replace gives the same users.
        r = cli({"users", "import", site(), "North", w("users.axu"), "--replace"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One result line per user plus the closing summary line: 40 + 1 = 41.
        QCOMPARE(lines.size(), 41);
        QCOMPARE(lines[0], QStringLiteral("00001 USER 1020 100000 Import result : OK"));
        QCOMPARE(lines.last(), QStringLiteral("Imported : 40  Profile warnings : 0  Not imported : 0"));
        QCOMPARE(cli({"users", "export", site(), "North", w("again.xlsx")}).code, 0);
        // The re-export after the replacing import must equal the first sheet cell for cell, so
        // the import kept every user field.
        QCOMPARE(officeRows(w("again.xlsx")), rows);
    }

    void importOfficeSheet()
    {
        const QString in = w(QStringLiteral("tenants.xlsx"));
        // Ann has a float number (42.0) and a ten-digit code. Bob has no number and profile 99.
        const PythonPeer::Result made = PythonPeer::workbook(in, QStringLiteral(R"py(
ws.append(['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door'])
ws.append([42.0, 'ann', 1234560000, 127])
ws.append([None, 'bob', 4321, 99])
)py"));
        QVERIFY2(made.ok(), qPrintable(made.err));
        // --number-from 700 numbers rows that have none, so Bob becomes 00700. Ann's 42.0 is read
        // as 00042. Names come back upper-cased. Bob's unknown profile gives a warning, yet he is
        // still counted as imported.
        const Run r = cli({"users", "import", site(), "North", in, "--replace", "--number-from", "700"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QStringLiteral("00042 ANN 1234560000 Import result : OK\n"
                                       "00700 BOB 4321 Warning : Profile does not exist\n"
                                       "Imported : 2  Profile warnings : 1  Not imported : 0\n"));
        // --replace dropped the 40 earlier users, leaving exactly the two rows of the sheet.
        Table users(m_folders.workDir(), TransferFixture::file(QStringLiteral("_Users")));
        users.open();
        QCOMPARE(users.recordCount(), 2);
        users.last();
        // Bob's code 4321 from the sheet is expected as "432100" in the CODIGO field of the table.
        QCOMPARE(users.text(QStringLiteral("CODIGO")), QStringLiteral("432100"));
    }

    void importRefusals()
    {
        // The users table is kept so the refused import can be shown to leave it unchanged.
        const QByteArray before = bytes(usersFile());
        QFile text(w("list.xlsx"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // CSV text is saved under an .xlsx name. The refusal must come from the content, with exit
        // code 1, an error naming the file, and nothing on stdout.
        text.write("N,Name\n1,ANN\n");
        text.close();
        Run r = cli({"users", "import", site(), "North", w("list.xlsx"), "--replace"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(w("list.xlsx") + QStringLiteral(": the file is not a spreadsheet")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(bytes(usersFile()), before);

        // Exit code 2 for arguments refused by themselves. list.csv does not even exist here. The
        // refusals are: --number-from with an .axu file, a start of 0, and a users export to .txt.
        QCOMPARE(cli({"users", "import", site(), "North", w("list.csv")}).code, 2);
        QCOMPARE(cli({"users", "import", site(), "North", w("users.axu"), "--number-from", "5"}).code, 2);
        QCOMPARE(cli({"users", "import", site(), "North", w("list.xlsx"), "--number-from", "0"}).code, 2);
        QCOMPARE(cli({"users", "export", site(), "North", w("users.txt")}).code, 2);
    }

    void importStopsAtTheLimit()
    {
        const QString in = w(QStringLiteral("many.xlsx"));
        // 1025 rows with numbers 1 to 1025 and names u0 to u1024. The sheet has no heading row.
        const PythonPeer::Result made =
            PythonPeer::workbook(in, QStringLiteral("for i in range(1025): ws.append([i + 1, 'u%d' % i])"));
        QVERIFY2(made.ok(), qPrintable(made.err));
        // The block holds 1020 users. The first 1020 rows are imported and the remaining 5 are
        // refused, giving exit code 1.
        const Run r = cli({"users", "import", site(), "North", in, "--replace"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("1020 users")), qPrintable(r.err));
        QVERIFY(r.out.endsWith(QStringLiteral("Imported : 1020  Profile warnings : 0  Not imported : 5\n")));
        // The first refused row is i = 1020: number 1021, name "u1020", reported upper-cased as
        // "01021 U1020".
        QVERIFY(r.out.contains(QStringLiteral("01021 U1020 Not imported : the block holds 1020 users\n")));
    }
};

QTEST_GUILESS_MAIN(TestExchangeCli)
#include "tst_exchange_cli.moc"
