// Users in and out of a block: the spreadsheet rules, numbering, the 1020
// users limit, user files, files written by an office suite, and hostile
// files that must leave the users table exactly as it was.
#include "exchange/ExchangeError.h"
#include "exchange/UserFile.h"
#include "exchange/UserSheet.h"
#include "platform/PythonPeer.h"
#include "support/TestPaths.h"
#include "support/TransferFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace UsersExchange;
using TransferFixture::Values;

namespace {
// The fields an import writes, in this order, for comparing rows.
const QStringList kFields = {"N_USUARIO", "NOMBRE", "CODIGO", "TIPO_USR", "PERFIL", "ASCENSOR", "PISO_USR", "PTA_PIN"};
} // namespace

// Builds one block once in initTestCase, and every test reads and writes its users table. Most
// tests call resetUsers first. sheetRules does not; it relies on importing with replace=true,
// which empties the table before adding its single row.
class TestUsersExchange : public QObject {
    Q_OBJECT

    TestFolders m_folders;
    // The files tests write and then import or inspect. file() gives each one a new name within
    // this folder.
    QTemporaryDir m_files;
    // Set in initTestCase. Every helper and import goes through this block's folder and users
    // file.
    Block m_block;
    // Starts at 0, so the first file() call gives "in1.<suffix>".
    int m_made = 0;

    // Pre-incremented, so names never repeat within a run and a test never reads a file another
    // test wrote.
    QString file(const QString &suffix) { return m_files.filePath(QStringLiteral("in%1.%2").arg(++m_made).arg(suffix)); }
    // The folder and the file name are joined with no separator added.
    QString usersPath() const { return m_block.folder + m_block.usersFile(); }

    QByteArray usersBytes() const
    {
        QFile f(usersPath());
        // Empty when the table cannot be opened, which is why hostileFilesChangeNothing requires a
        // non-empty snapshot before comparing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The users table holds `count` users numbered 1.. with every field set.
    void resetUsers(int count)
    {
        // The table is emptied first, so rows left by an earlier test never stay behind the new
        // ones.
        Table t(m_block.folder, m_block.usersFile());
        t.open();
        t.emptyTable();
        t.close();
        // The lambda gets a zero-based i. For i=0: number "00001", code "100000", profile 3, no
        // lift because 0%3 is 0, floor "00" and door "0000", which is the row userFileRoundTrip
        // expects from listed(). MEM_POS_RELATIVA is set to i so that an import can be seen
        // clearing it.
        TransferFixture::appendRows(m_block.folder, QStringLiteral("_Users"), count, [](int i) {
            // arg(value, 5, 10, '0') zero-fills to five digits, so i=41 gives "00042".
            return Values{{"N_USUARIO", QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'))},
                          {"NOMBRE", QStringLiteral("USER %1").arg(i + 1)},
                          {"CODIGO", QStringLiteral("%1").arg(100000 + i)},
                          {"TIPO_USR", QStringLiteral("KeyPad")},
                          {"PERFIL", i % 2 ? 127 : 3},
                          {"ASCENSOR", i % 3 ? QVariant(i % 15) : QVariant()},
                          {"DESB", i % 2 == 0},
                          {"PTA_PIN", QStringLiteral("%1").arg(i % 100, 4, 10, QLatin1Char('0'))},
                          {"PISO_USR", QStringLiteral("%1").arg(i % 20, 2, 10, QLatin1Char('0'))},
                          {"TIPO_DISPOSITIVO", QStringLiteral("Relays")},
                          {"DISPOSITIVO", QStringLiteral("012")},
                          {"MEM_POS_RELATIVA", i},
                          {"ES_USR", i % 4 == 0},
                          {"USR_EMAIL", QStringLiteral("u%1@example.org").arg(i)},
                          {"USR_DNI", QStringLiteral("X%1").arg(i)},
                          {"EMP_NOMBRE", QStringLiteral("Company %1").arg(i)}};
        });
    }

    // Every row of the users table: the given fields joined by '|'.
    QStringList usersRows(const QStringList &fields = kFields) const
    {
        // One string per table row, in the order the cursor visits them. Empty fields show as
        // nothing between bars, as in "00011|G|||5|||".
        QStringList rows;
        Table t(m_block.folder, m_block.usersFile());
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            QStringList cells;
            // The order of the fields sets the order of the columns in each string.
            for (const QString &f : fields)
                cells << t.text(f);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Builds sheet content as if read from "users.xlsx", without any file.
    static UserSheet::Content content(const QList<QStringList> &rows)
    {
        UserSheet::Content c{QStringLiteral("users.xlsx"), {}};
        for (int r = 0; r < rows.size(); ++r) {
            QStringList cells = rows[r];
            // Short rows are padded with empty cells to UserSheet::kCells, so a test can list only
            // the leading columns.
            while (cells.size() < UserSheet::kCells)
                cells << QString();
            // Sheet row numbers start at 2 because row 1 is the heading. This is why the errors
            // below name "row 2" for the first data row.
            c.rows << UserSheet::Row{r + 2, cells};
        }
        return c;
    }

    // Runs the same prepare and import steps as a real sheet, with only the reading left out.
    // replace defaults to "Delete existing users". A default Numbering gives no number to rows
    // without one, as the "000" row of sheetRules shows.
    ImportReport importRows(const QList<QStringList> &rows, bool replace = true, UserSheet::Numbering numbering = {})
    {
        return UserSheet::import(m_block, UserSheet::prepare(m_block, content(rows)), replace, numbering);
    }

private slots:
    void initTestCase()
    {
        // Stops the whole run with the folder error text if the test folders could not be made.
        QVERIFY2(m_folders.isValid(), qPrintable(m_folders.error()));
        QVERIFY(m_files.isValid());
        TransferFixture::createBlock(m_folders.workDir());
        m_block = Block{m_folders.workDir(), TransferFixture::prefix()};
        // Profile 3 is defined in the block; 5 is not.
        TransferFixture::appendRows(m_block.folder, QStringLiteral("_Profiles"), 1, [](int) {
            return Values{{"NUMERO_PERFIL", 3}, {"DESCRIPCION", QStringLiteral("Staff")}};
        });
    }

    // --- the spreadsheet rules ------------------------------------------------------------

    void sheetRules_data()
    {
        // cells is one sheet row, stored is that row as usersRows() gives it with kFields, and
        // report is the text of its single report line.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("report");
        // "000" counts as no number, so N stays empty. An empty profile becomes 127 and the name
        // is upper-cased.
        QTest::newRow("number of zeros is no number") << QStringList{"000", "ann"} << "|ANN|||127|||"
                                                      << "ANN Import result : OK";
        // Floor "3" becomes "03" and door "12" becomes "0012". An empty code leaves the type
        // empty.
        QTest::newRow("number, floor and door zero-filled")
            << QStringList{"42", "Bob", "", "3", "2", "3", "12"} << "00042|BOB|||3|2|03|0012" << "00042 BOB Import result : OK";
        // A four-digit code is padded on the right to six characters, "1234" giving "123400", and
        // becomes a keypad code.
        QTest::newRow("four-digit keypad code") << QStringList{"7", "c", "1234"} << "00007|C|123400|KeyPad|127|||"
                                                << "00007 C 1234 Import result : OK";
        QTest::newRow("six-character code is a keypad code") << QStringList{"8", "d", "A1B2C3"} << "00008|D|A1B2C3|KeyPad|127|||"
                                                             << "00008 D A1B2C3 Import result : OK";
        // Eight digits make a card, zero-filled on the left to ten characters: "0012345678".
        QTest::newRow("eight-digit card") << QStringList{"9", "e", "12345678"} << "00009|E|0012345678|Proximity CARD|127|||"
                                          << "00009 E 12345678 Import result : OK";
        // Seven characters are already a card: "1234567" becomes "0001234567".
        QTest::newRow("seven characters make a card") << QStringList{"10", "f", "1234567"}
                                                      << "00010|F|0001234567|Proximity CARD|127|||"
                                                      << "00010 F 1234567 Import result : OK";
        QTest::newRow("unknown profile is imported and flagged")
            << QStringList{"11", "g", "", "5"} << "00011|G|||5|||" << "00011 G Warning : Profile does not exist";
        QTest::newRow("system profile") << QStringList{"12", "h", "", "126"} << "00012|H|||126|||"
                                        << "00012 H Import result : OK";
        // Blanks are trimmed by the test, and leading zeros are redone as five digits. Profile 0
        // is imported with the warning.
        QTest::newRow("leading zeros and blanks") << QStringList{" 00013 ", " i ", "", " 0 "} << "00013|I|||0|||"
                                                  << "00013 I Warning : Profile does not exist";
    }
    void sheetRules()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, stored);
        QFETCH(QString, report);
        UserSheet::Content c = content({cells});
        // Cells are trimmed the way read() would trim them, so this content matches what a real
        // sheet yields.
        for (QString &cell : c.rows[0].cells)
            cell = cell.trimmed(); // as read() gives them
        const ImportReport r = UserSheet::import(m_block, UserSheet::prepare(m_block, c), true, {});
        // replace=true empties the table, so the whole table must be exactly this one row.
        QCOMPARE(usersRows(), QStringList{stored});
        QCOMPARE(r.lines.size(), 1);
        // The report line is compared as text, so the wording of both the number and the result is
        // checked.
        QCOMPARE(reportLineText(r.lines[0]), report);
    }

    void numbering_data()
    {
        QTest::addColumn<bool>("replace");
        // on turns numbering on. from is the first number to give, and 0 means the number after
        // the largest one.
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("numbers"); // of the three imported rows
        // The table holds 00001..00003; the sheet brings 00010 between two rows without number.
        QTest::newRow("after the largest number of table and sheet") << false << true << 0 << QStringList{"00011", "00010", "00012"};
        // The old users are deleted, but the sheet's 10 still sets where numbering starts.
        QTest::newRow("after delete, after the sheet's largest") << true << true << 0 << QStringList{"00011", "00010", "00012"};
        // Numbering starts at 500, while row "b" keeps its own 10.
        QTest::newRow("from a number given") << false << true << 500 << QStringList{"00500", "00010", "00501"};
        QTest::newRow("not numbered") << false << false << 0 << QStringList{"", "00010", ""};
    }
    void numbering()
    {
        QFETCH(bool, replace);
        QFETCH(bool, on);
        QFETCH(int, from);
        QFETCH(QStringList, numbers);
        resetUsers(3);
        // The rows are "a" with no number, "b" with 10 and "c" with "0".
        const ImportReport r = importRows({{"", "a"}, {"10", "b"}, {"0", "c"}}, replace, {on, from});
        QCOMPARE(r.imported, 3);
        const QStringList rows = usersRows({"N_USUARIO"});
        // The imported rows are the last three of the table, whether or not the three old rows
        // were kept.
        QCOMPARE(rows.mid(rows.size() - 3), numbers);
        // The report gives each row the number it was assigned.
        QCOMPARE(r.lines[0].number, numbers[0]);
    }

    void limitStopsAndKeepsWhatCameBefore()
    {
        // 1015 users plus 10 new ones: only 5 fit under the limit of kMaxUsers.
        resetUsers(1015);
        QList<QStringList> rows;
        for (int i = 0; i < 10; ++i)
            rows << QStringList{QString::number(2000 + i), QStringLiteral("NEW %1").arg(i)};
        const ImportReport r = importRows(rows, false);
        QVERIFY(r.limitReached);
        QCOMPARE(r.imported, 5);
        QCOMPARE(r.notImported, 5);
        QCOMPARE(userCount(m_block), kMaxUsers);
        // Rows before the limit are OK, and the rest are reported as not imported rather than
        // rolled back.
        QCOMPARE(r.lines[4].result, Result::Ok);
        QCOMPARE(r.lines[5].result, Result::NotImported);
        // The rows that were taken stay in the table, the last of them being "NEW 4".
        QCOMPARE(usersRows({"NOMBRE"}).last(), QStringLiteral("NEW 4"));
        // A full table takes no row at all.
        const ImportReport again = importRows({{"3000", "LATE"}}, false);
        QCOMPARE(again.imported, 0);
        QVERIFY(again.limitReached);
    }

    // --- user files -----------------------------------------------------------------------

    void userFileRoundTrip()
    {
        // 25 users with every field set except MEM_POS_RELATIVA, which the import is expected to
        // clear.
        resetUsers(25);
        const QStringList all = {"N_USUARIO", "NOMBRE", "CODIGO", "TIPO_USR", "PERFIL", "ASCENSOR", "DESB", "PTA_PIN",
                                 "PISO_USR", "TIPO_DISPOSITIVO", "DISPOSITIVO", "ES_USR", "USR_EMAIL", "USR_DNI", "EMP_NOMBRE"};
        const QStringList before = usersRows(all);
        const QString axu = file(QStringLiteral("axu"));
        QVERIFY(UserFile::exportTo(m_block, axu));
        QFile copy(axu);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The exported user file is a byte-for-byte copy of the users table file.
        QCOMPARE(copy.readAll(), usersBytes());

        const UserFile::Content read = UserFile::read(m_block, axu);
        QCOMPARE(read.rows.size(), 25);
        // listed() gives eight values: number, name, code, type, profile, lift, floor and door.
        QCOMPARE(UserFile::listed(read.rows[0]), (QStringList{"00001", "USER 1", "100000", "KeyPad", "3", "", "00", "0000"}));
        const ImportReport r = UserFile::import(m_block, read, true);
        QCOMPARE(r.imported, 25);
        // Profiles 3 and 127 raise no warning, so 25 rows give 0 warnings.
        QCOMPARE(r.warnings, 0);
        QCOMPARE(usersRows(all), before);
        // Nobody is in the central unit's memory after an import.
        QCOMPARE(usersRows({"MEM_POS_RELATIVA"}), QStringList(25, QString()));

        // "Add existing users" keeps the users there are.
        QCOMPARE(UserFile::import(m_block, read, false).imported, 25);
        QCOMPARE(userCount(m_block), 50);
    }

    void emptyTableExportsNothing()
    {
        // With no users, both exports return false and leave no file behind.
        resetUsers(0);
        const QString axu = file(QStringLiteral("axu")), xlsx = file(QStringLiteral("xlsx"));
        QVERIFY(!UserFile::exportTo(m_block, axu));
        QVERIFY(!UserSheet::exportTo(m_block, xlsx));
        QVERIFY(!QFile::exists(axu));
        QVERIFY(!QFile::exists(xlsx));
    }

    // --- spreadsheets of an office suite ---------------------------------------------------

    void sheetRoundTripThroughOfficeSuite()
    {
        resetUsers(12);
        const QStringList before = usersRows();
        const QString xlsx = file(QStringLiteral("xlsx"));
        QVERIFY(UserSheet::exportTo(m_block, xlsx));
        // The office suite sees text cells under a frozen heading row.
        const PythonPeer::Result r = PythonPeer::run(QStringLiteral(R"py(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(ws.freeze_panes, [c.value for c in ws[1]], repr(ws['A2'].value), repr(ws['D2'].value), ws.max_row)
)py"),
                                                     {xlsx});
        QVERIFY2(r.ok(), qPrintable(r.err));
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("A2 ['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door'] '00001' '3' 13"));
        // Read back with "Delete existing users": the same users, codes completed as they were.
        const ImportReport report = UserSheet::import(m_block, UserSheet::prepare(m_block, UserSheet::read(xlsx)), true, {});
        QCOMPARE(report.imported, 12);
        QCOMPARE(usersRows(), before);
    }

    void officeSheetImports()
    {
        resetUsers(0);
        const QString xlsx = file(QStringLiteral("xlsx"));
        // The rows are: a heading with an extra 'Since' column, Ann with float and int cells and a
        // date, an empty row, bob with a formula-like code and text numbers, then 1100 numbered
        // users.
        const PythonPeer::Result made = PythonPeer::workbook(xlsx, QStringLiteral(R"py(
ws.append(['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door', 'Since'])
ws.append([42.0, 'Ann', 1234560000, 127, None, 3, 12, datetime.date(2024, 3, 15)])
ws.append([])
ws.append([None, 'bob', '=1+1', 3.0, 2, '1', '7'])
for i in range(1100): ws.append([1000 + i, 'user %d' % i, 100000 + i])
)py"));
        QVERIFY2(made.ok(), qPrintable(made.err));
        const UserSheet::Content read = UserSheet::read(xlsx);
        // 1 Ann row, 1 bob row and 1100 users: the heading and the empty row are dropped.
        QCOMPARE(read.rows.size(), 1102); // heading and empty row left out
        // bob keeps its real sheet row 4, because the empty row 3 is skipped, not renumbered.
        QCOMPARE(read.rows[1].sheetRow, 4);
        const ImportReport r = UserSheet::import(m_block, UserSheet::prepare(m_block, read), false, {});
        QCOMPARE(r.imported, kMaxUsers);
        // 1102 rows less 1020 taken leaves 82 not imported.
        QCOMPARE(r.notImported, 82);
        const QStringList rows = usersRows();
        // 42.0 becomes "00042", the ten-digit code becomes a card, floor 3 becomes "03" and door
        // 12 becomes "0012". The 'Since' date is not stored.
        QCOMPARE(rows[0], QStringLiteral("00042|ANN|1234560000|Proximity CARD|127||03|0012"));
        // The '=1+1' cell leaves no code and no type, 3.0 becomes profile 3, floor '1' becomes
        // "01" and door '7' becomes "0007".
        QCOMPARE(rows[1], QStringLiteral("|BOB|||3|2|01|0007"));
        // 1000 becomes "01000", and the six-digit 100000 becomes a keypad code with the default
        // profile 127.
        QCOMPARE(rows[2], QStringLiteral("01000|USER 0|100000|KeyPad|127|||"));
    }

    void legacyXlsImports()
    {
        resetUsers(0);
        const QString xls = file(QStringLiteral("xls"));
        const PythonPeer::Result made = PythonPeer::run(QStringLiteral(R"py(
import sys, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet('Users')
for c, v in enumerate(['N', 'Name', 'Code', 'Profile', 'Lift', 'Floor', 'Door']): ws.write(0, c, v)
for c, v in enumerate([42.0, 'Ann', 12345678.0, 3.0, '', '2', 15]): ws.write(1, c, v)
wb.save(sys.argv[1])
)py"),
                                                        {xls});
        QVERIFY2(made.ok(), qPrintable(made.err));
        const ImportReport r = UserSheet::import(m_block, UserSheet::prepare(m_block, UserSheet::read(xls)), false, {});
        QCOMPARE(r.imported, 1);
        // xlwt writes an .xls file. 12345678.0 becomes an eight-digit card, the empty lift stays
        // empty, floor '2' becomes "02" and door 15 becomes "0015".
        QCOMPARE(usersRows(), QStringList{QStringLiteral("00042|ANN|0012345678|Proximity CARD|3||02|0015")});
    }

    // --- hostile files: a clear message, the users table untouched ------------------------

    void hostileFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("make");     // how the file is made (see hostileFilesChangeNothing)
        // The meaning of content depends on make: raw bytes, Python lines, an SQL statement or a
        // table file name.
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");  // what the message says after the file name
        // Text bytes under an .xlsx name.
        QTest::newRow("text named .xlsx") << "xlsx" << "bytes" << "N;Name\n1;ANN\n" << ": the file is not a spreadsheet";
        // The first two thirds of a real export.
        QTest::newRow("truncated workbook") << "xlsx" << "truncated" << "" << ": the spreadsheet is damaged";
        // forgedSheet runs these lines between its own HEAD and TAIL, writing 300 blocks of
        // 1048576 spaces, past the 64 MB limit.
        QTest::newRow("archive expanding far beyond the limit")
            << "xlsx" << "forged" << "    f.write(HEAD)\n    for i in range(300): f.write(b' ' * 1048576)\n    f.write(TAIL)"
            << ": the spreadsheet expands beyond 64 MB";
        // One million rows of one cell each, past the 65536-row limit.
        QTest::newRow("a million rows")
            << "xlsx" << "forged"
            << "    f.write(HEAD)\n    for i in range(1, 1000001): f.write(b'<row r=\"%d\"><c r=\"A%d\"><v>%d</v></c></row>' % (i, i, i))\n    f.write(TAIL)"
            << ": the sheet has more than 65536 rows";
        // 17 characters against a limit of 16.
        QTest::newRow("name longer than its field") << "xlsx" << "sheet" << "ws.append([1, 'A' * 17])"
                                                    << ": row 2, column B: \"AAAAAAAAAAAAAAAAA\" is longer than 16 characters";
        // 70000 is past the largest user number, 65334.
        QTest::newRow("user number out of range") << "xlsx" << "sheet" << "ws.append([70000, 'ann'])"
                                                  << ": row 2, column A: the user number \"70000\" is not a number from 1 to 65334";
        QTest::newRow("user number that is no number") << "xlsx" << "sheet" << "ws.append(['4a', 'ann'])"
                                                       << ": row 2, column A: the user number \"4a\"";
        // Eleven digits, longer than a ten-character card.
        QTest::newRow("code longer than a card") << "xlsx" << "sheet" << "ws.append([1, 'ann', '12345678901'])"
                                                 << ": row 2, column C:";
        QTest::newRow("profile out of range") << "xlsx" << "sheet" << "ws.append([1, 'ann', '', 300])"
                                              << ": row 2, column D: the profile \"300\" is not a number from 0 to 127";
        QTest::newRow("negative profile") << "xlsx" << "sheet" << "ws.append([1, 'ann', '', -1])" << ": row 2, column D:";
        QTest::newRow("lift licence out of range") << "xlsx" << "sheet" << "ws.append([1, 'ann', '', '', 15])"
                                                   << ": row 2, column E: the lift licence \"15\"";
        QTest::newRow("floor longer than its field") << "xlsx" << "sheet" << "ws.append([1, 'ann', '', '', '', 123])"
                                                     << ": row 2, column F:";
        QTest::newRow("door longer than its field") << "xlsx" << "sheet" << "ws.append([1, 'ann', '', '', '', '', 12345])"
                                                    << ": row 2, column G:";
        // 399 good rows fill sheet rows 2 to 400, and the bad profile sits on row 401. The good
        // rows must not be kept either.
        QTest::newRow("bad row after good rows") << "xlsx" << "sheet"
                                                 << "for i in range(1, 400): ws.append([i, 'u%d' % i])\nws.append([400, 'x', '', 'abc'])"
                                                 << ": row 401, column D:";
        QTest::newRow("user file that is no table") << "axu" << "bytes" << "not a table" << " is not a users file";
        // Copies the block's profiles table, which has 8 fields where a users file has 28.
        QTest::newRow("user file of another table") << "axu" << "table" << "_Profiles.db"
                                                    << " is not a users file: it has 8 fields instead of 28";
        // The highest AUTO_PK is the last of the four exported users, hence row 4. 21 X's exceed
        // 16.
        QTest::newRow("user file value longer than its field")
            << "axu" << "users" << "UPDATE data SET NOMBRE = 'XXXXXXXXXXXXXXXXXXXXX' WHERE AUTO_PK = (SELECT MAX(AUTO_PK) FROM data)"
            << ": row 4, field NOMBRE: \"XXXXXXXXXXXXXXXXXXXXX\" is longer than 16 characters";
        // Every row gets PERFIL 900, and the first row is the one reported.
        QTest::newRow("user file profile out of range") << "axu" << "users" << "UPDATE data SET PERFIL = 900"
                                                        << ": row 1, field PERFIL: the profile \"900\"";
        QTest::newRow("user file number that is no number") << "axu" << "users" << "UPDATE data SET N_USUARIO = '1x'"
                                                             << ": row 1, field N_USUARIO:";
    }
    void hostileFilesChangeNothing()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, make);
        QFETCH(QString, content);
        QFETCH(QString, message);
        // Four users, so every branch can export a non-empty table and each import has something
        // it could change.
        resetUsers(4);
        const QString path = file(suffix);
        if (make == QLatin1String("bytes")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        } else if (make == QLatin1String("truncated")) {
            // Exports a whole sheet beside the target, then keeps only its first two thirds as the
            // damaged file.
            QVERIFY(UserSheet::exportTo(m_block, path + QStringLiteral(".whole.xlsx")));
            QFile whole(path + QStringLiteral(".whole.xlsx"));
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(whole.readAll().left(int(whole.size() * 2 / 3)));
        } else if (make == QLatin1String("forged")) {
            const PythonPeer::Result r = PythonPeer::forgedSheet(path, content);
            QVERIFY2(r.ok(), qPrintable(r.err));
        } else if (make == QLatin1String("sheet")) {
            // The heading row is written first, so the content rows start at sheet row 2, matching
            // the expected messages.
            const PythonPeer::Result r = PythonPeer::workbook(path, QStringLiteral("ws.append(['N', 'Name'])\n") + content);
            QVERIFY2(r.ok(), qPrintable(r.err));
        } else if (make == QLatin1String("table")) {
            QVERIFY(QFile::copy(m_block.folder + m_block.prefix + content, path));
        } else { // a user file changed behind the engine's back
            // Any other make value means "users": export a real user file, then edit it with
            // sqlite3 using the row's SQL statement.
            QVERIFY(UserFile::exportTo(m_block, path));
            const PythonPeer::Result r = PythonPeer::run(
                QStringLiteral("import sys, sqlite3\ndb = sqlite3.connect(sys.argv[1])\ndb.execute(sys.argv[2])\ndb.commit()"),
                {path, content});
            QVERIFY2(r.ok(), qPrintable(r.err));
        }

        const QByteArray before = usersBytes();
        // A failed read would also give empty bytes after the import, and the comparison at the
        // end would then prove nothing.
        QVERIFY(!before.isEmpty());
        try {
            // "Delete existing users" and numbering: the most an import could change.
            if (suffix == QLatin1String("axu"))
                UserFile::import(m_block, UserFile::read(m_block, path), true);
            else
                UserSheet::import(m_block, UserSheet::prepare(m_block, UserSheet::read(path)), true, {true, 0});
            // Reached only when the import did not throw.
            QFAIL("the hostile file was imported");
        } catch (const ExchangeError &e) {
            // The message must start with the file path and then the row's text. Some rows give
            // only the location, so the rest of the wording may vary.
            QVERIFY2(e.text().startsWith(path + message), qPrintable(e.text()));
        }
        // Byte equality shows that no row and no field changed.
        QCOMPARE(usersBytes(), before);
    }

    // A failure after "Delete existing users" inside the import leaves the old users.
    void failureAfterDeleteKeepsOldUsers()
    {
        resetUsers(6);
        const QByteArray before = usersBytes();
        try {
            // Three unnumbered rows starting from 65333 would need 65333, 65334 and 65335, but
            // only two numbers exist, so the import throws after its own delete step.
            importRows({{"", "a"}, {"", "b"}, {"", "c"}}, true, {true, kMaxUserNumber - 1});
            QFAIL("numbers beyond 65334 were given");
        } catch (const ExchangeError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("there are not 3 user numbers left from 65333 to 65334")),
                     qPrintable(e.text()));
        }
        // The six old users are still there, byte for byte.
        QCOMPARE(usersBytes(), before);
        QCOMPARE(userCount(m_block), 6);
    }
};

// Creates a QCoreApplication with no GUI and runs every private slot of the class.
QTEST_GUILESS_MAIN(TestUsersExchange)
#include "tst_users_exchange.moc"
