// The spreadsheet layer against files an office suite writes (openpyxl for
// .xlsx, xlwt for .xls, built by each test), against hostile files, and
// what it writes as an office suite reads it back.
#include "platform/PythonPeer.h"
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetCellText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Rows as "a|b|c", joined by newlines.
QString flatten(const QList<QStringList> &rows)
{
    // An empty cell yields an empty field, so a row of two empty cells flattens to "|", and an
    // empty row list gives an empty string.
    QStringList lines;
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Every file of the run lives in one temporary directory that is removed with the object. path()
// gives each file its own name.
class TestSpreadsheet : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    // The counter is incremented before use, so names run f1, f2, … whatever the suffix. The file
    // is not created here.
    QString path(const QString &suffix) { return m_dir.filePath(QStringLiteral("f%1.%2").arg(++m_files).arg(suffix)); }

    // An .xlsx file made by openpyxl from a snippet working on `wb` and `ws`.
    QString workbook(const QString &snippet)
    {
        const QString file = path(QStringLiteral("xlsx"));
        const PythonPeer::Result r = PythonPeer::workbook(file, snippet);
        // qFatal ends the whole run. QVERIFY cannot be used here because it returns from a
        // function that must return a QString, and without the file no caller could go on.
        if (!r.ok())
            qFatal("openpyxl failed: %s", qPrintable(r.err));
        return file;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // --- reading what an office suite writes ---------------------------------------

    void readsOfficeFiles_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("expected");
        // Whole numbers read without a decimal point or exponent: 42.0 gives "42" and 1234560000
        // stays in full.
        QTest::newRow("numbers stored as numbers") << "ws.append([42.0, 'Ann', 1234560000, 127, -3.25])"
                                                   << "42|Ann|1234560000|127|-3.25";
        // openpyxl stores a formula without a computed result, so A1 reads as an empty field. A
        // date-time shows its hour unpadded ("8:05:09"), and a bare time shows seconds.
        QTest::newRow("formula without result, dates, time")
            << "ws['A1'] = '=1+1'\nws['B1'] = datetime.date(2024, 3, 15)\n"
               "ws['C1'] = datetime.datetime(2024, 3, 15, 8, 5, 9)\nws['D1'] = datetime.time(18, 30)\nws['E1'] = 'x'"
            << "|2024-03-15|2024-03-15 8:05:09|18:30:00|x";
        // Rows are padded to the widest row, here two columns, so the empty row reads "|" and the
        // row with only "c" reads "c|".
        QTest::newRow("empty row in the middle") << "ws.append(['a', 'b'])\nws.append([])\nws.append(['c'])"
                                                 << "a|b\n|\nc|";
        // The used range ends at the last non-empty cell, whatever the merged range covers.
        QTest::newRow("sparse and merged cells")
            << "ws['B2'] = 'x'\nws['A4'] = 'm'\nws.merge_cells('A4:C4')" << "|\n|x\n|\nm|";
        // Formats are set on A to D only. Booleans read TRUE and FALSE, and 0.5 keeps the general
        // format.
        QTest::newRow("number formats and booleans")
            << "ws.append([42, 3.14159, 0.25, 1234567, True, False, 0.5])\n"
               "for c, f in zip('ABCD', ['00000', '0.00', '0%', '#,##0']): ws[c + '1'].number_format = f"
            << "00042|3.14|25%|1,234,567|TRUE|FALSE|0.5";
        // wb.active = 1 makes the second sheet active, and the reader takes the active sheet
        // rather than the first.
        QTest::newRow("active sheet") << "ws['A1'] = 'first'\nwb.create_sheet('Second')['A1'] = 'second'\nwb.active = 1"
                                      << "second";
        // Text cells keep accents, surrounding spaces, leading zeros and XML special characters as
        // stored.
        QTest::newRow("texts as they are") << "ws.append(['\u00d1and\u00fa 1\u00ba', '  padded  ', '00042', 'a&b<c>'])"
                                           << "\u00d1and\u00fa 1\u00ba|  padded  |00042|a&b<c>";
    }
    void readsOfficeFiles()
    {
        QFETCH(QString, snippet);
        QFETCH(QString, expected);
        QCOMPARE(flatten(Spreadsheet::readList(workbook(snippet)).rows), expected);
    }

    void readsLongSheet()
    {
        // The third column is text made by '%06d', so its leading zeros must survive, while the
        // first column is a number.
        const QString file = workbook(QStringLiteral("for i in range(1, 1101): ws.append([i, 'USER %d' % i, '%06d' % i])"));
        const Spreadsheet::List list = Spreadsheet::readList(file);
        QCOMPARE(list.rows.size(), 1100);
        QCOMPARE(list.rows.first(), (QStringList{"1", "USER 1", "000001"}));
        QCOMPARE(list.rows.last(), (QStringList{"1100", "USER 1100", "001100"}));
    }

    void readsLegacyXls()
    {
        const QString file = path(QStringLiteral("xls"));
        const PythonPeer::Result r = PythonPeer::run(QStringLiteral(R"py(
import sys, datetime, xlwt
wb = xlwt.Workbook(); ws = wb.add_sheet('Users')
ws.write(0, 0, 'N')
ws.write(1, 0, 42.0); ws.write(1, 1, 'Ann'); ws.write(1, 2, 1234560000)
ws.write(1, 3, datetime.date(2024, 3, 15), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
ws.write(3, 0, '00042')
wb.add_sheet('Other').write(0, 0, 'not read')
wb.save(sys.argv[1])
)py"),
                                                     {file});
        QVERIFY2(r.ok(), qPrintable(r.err));
        // Rows 0, 1 and 3 were written, so row 2 reads as empty, and every row is padded to the
        // four columns of row 1. The formatted date reads in ISO form, and the cell on the sheet
        // "Other" does not appear.
        QCOMPARE(flatten(Spreadsheet::readList(file).rows), QStringLiteral("N|||\n42|Ann|1234560000|2024-03-15\n|||\n00042|||"));
    }

    // --- what it writes, as an office suite reads it ----------------------------------

    void writtenListReadsBack()
    {
        Spreadsheet::List list;
        // With a heading row, the reader script below expects the first row bold and the panes
        // frozen at A2.
        list.headingRow = true;
        list.widths = {80, 200, 50};
        list.rows = {{"N", "Name", "Door"}, {"00042", "ANN", "0012"}, {"", "\u00d1AND\u00da", ""}, {"7", "", "x"}};
        const QString file = path(QStringLiteral("xlsx"));
        Spreadsheet::writeList(file, list);

        // Prints, for each cell, its value and openpyxl data type, plus the widths of A to C, the
        // freeze cell and A1's bold flag, all as one JSON object.
        const PythonPeer::Result r = PythonPeer::run(QStringLiteral(R"py(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells = [[[c.value, c.data_type] for c in row] for row in ws.iter_rows()]
widths = [ws.column_dimensions[c].width for c in 'ABC']
print(json.dumps({'cells': cells, 'widths': widths, 'freeze': ws.freeze_panes, 'bold': ws['A1'].font.b}))
)py"),
                                                     {file});
        QVERIFY2(r.ok(), qPrintable(r.err));
        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        const QJsonArray cells = o.value(QLatin1String("cells")).toArray();
        QCOMPARE(cells.size(), 4);
        // Text stays text: "00042" is not the number 42.
        QCOMPARE(cells[1].toArray()[0].toArray()[0].toString(), QStringLiteral("00042"));
        // Data type "s" is openpyxl's string type.
        QCOMPARE(cells[1].toArray()[0].toArray()[1].toString(), QStringLiteral("s"));
        QCOMPARE(cells[2].toArray()[1].toArray()[0].toString(), QStringLiteral("\u00d1AND\u00da"));
        // The empty string in A3 was not written as a cell value, so openpyxl reads None, which
        // arrives as JSON null.
        QVERIFY(cells[2].toArray()[0].toArray()[0].isNull());
        QCOMPARE(o.value(QLatin1String("freeze")).toString(), QStringLiteral("A2"));
        QVERIFY(o.value(QLatin1String("bold")).toBool());
        // Widths in the office suite's character units, back in pixels.
        const QJsonArray widths = o.value(QLatin1String("widths")).toArray();
        for (int c = 0; c < 3; ++c) {
            // Turns a width in character units back to pixels. For 80 pixels the stored width is
            // about (80 - 5) / 7 + 0.7109375 ≈ 11.43, and (11.43 - 0.7109375) * 7 + 5 gives 80
            // again. The 1.5-pixel tolerance absorbs rounding.
            const double pixels = (widths[c].toDouble() - 0.7109375) * 7 + 5;
            QVERIFY2(qAbs(pixels - list.widths[c]) < 1.5, qPrintable(QString::number(pixels)));
        }
        // And the program reads its own file as written.
        QCOMPARE(Spreadsheet::readList(file).rows, list.rows);
    }

    void failedWriteKeepsOldFile()
    {
        const QString file = path(QStringLiteral("xlsx"));
        Spreadsheet::writeList(file, {{{"old"}}, {}, false});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        Spreadsheet::List tooLong;
        // The 40000-character cell is the second cell of the second row, so the error must name
        // row 2, column 2 (column B).
        tooLong.rows = {{"fine"}, {"", QString(40000, QLatin1Char('x'))}};
        try {
            Spreadsheet::writeList(file, tooLong);
            QFAIL("a cell of 40000 characters was written");
        } catch (const Spreadsheet::Error &e) {
            QCOMPARE(e.code(), Spreadsheet::Error::CellTooLong);
            QCOMPARE(e.row(), 2);
            QCOMPARE(e.column(), 2);
            QVERIFY(e.text().contains(QStringLiteral("row 2, column B")));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The old bytes must be unchanged. No hidden ".veltrona-*" file may remain in the
        // directory after the failed write.
        QCOMPARE(f.readAll(), before);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral(".veltrona-*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void xlsxNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // ".xls" in any case, or no extension, gives the same stem with ".xlsx". A dot in a folder
        // name does not count as an extension.
        QTest::newRow("xlsx") << "/w/report.xlsx" << "/w/report.xlsx";
        QTest::newRow("xls beside it") << "/w/report.xls" << "/w/report.xlsx";
        QTest::newRow("upper case XLS") << "/w/REPORT.XLS" << "/w/REPORT.xlsx";
        QTest::newRow("no extension") << "/w/report" << "/w/report.xlsx";
        QTest::newRow("dotted folder") << "/w.v/report" << "/w.v/report.xlsx";
    }
    void xlsxNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(Spreadsheet::xlsxFileName(chosen), written);
    }

    // --- hostile files ----------------------------------------------------------------

    void refusesHostileFiles_data()
    {
        QTest::addColumn<QString>("kind");   // "bytes", "truncated", "forged", "zip"
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // Row and column 0 mean the error carries no cell position.
        QTest::newRow("plain text") << "bytes" << "N;Name;Code\n1;ANN;123456\n" << int(Spreadsheet::Error::NotASpreadsheet) << 0 << 0;
        QTest::newRow("empty file") << "bytes" << "" << int(Spreadsheet::Error::NotASpreadsheet) << 0 << 0;
        // Content is unused here. The test builds a 200-row workbook and keeps only the first half
        // of its bytes.
        QTest::newRow("truncated workbook") << "truncated" << "" << int(Spreadsheet::Error::Damaged) << 0 << 0;
        QTest::newRow("zip without a workbook") << "zip" << "" << int(Spreadsheet::Error::NotASpreadsheet) << 0 << 0;
        // Writes 300 MiB of spaces into the sheet part, which deflates to a small archive, so the
        // check has to happen while inflating.
        QTest::newRow("expands far beyond the limit")
            << "forged" << "    f.write(HEAD)\n    for i in range(300): f.write(b' ' * 1048576)\n    f.write(TAIL)"
            << int(Spreadsheet::Error::TooLarge) << 0 << 0;
        QTest::newRow("a million rows")
            << "forged"
            << "    f.write(HEAD)\n    for i in range(1, 1000001): f.write(b'<row r=\"%d\"><c r=\"A%d\"><v>%d</v></c></row>' % (i, i, i))\n    f.write(TAIL)"
            << int(Spreadsheet::Error::TooManyRows) << 0 << 0;
        // Column ZZ lies beyond the accepted columns even though the sheet holds a single cell.
        QTest::newRow("a cell far to the right")
            << "forged" << "    f.write(HEAD + b'<row r=\"1\"><c r=\"ZZ1\" t=\"inlineStr\"><is><t>x</t></is></c></row>' + TAIL)"
            << int(Spreadsheet::Error::TooManyColumns) << 0 << 0;
        // Shared-string index 999 does not exist in the workbook, and the error points at the cell
        // B3, that is row 3, column 2.
        QTest::newRow("text not in the workbook")
            << "forged" << "    f.write(HEAD + b'<row r=\"3\"><c r=\"B3\" t=\"s\"><v>999</v></c></row>' + TAIL)"
            << int(Spreadsheet::Error::Damaged) << 3 << 2;
        QTest::newRow("number that is not one")
            << "forged" << "    f.write(HEAD + b'<row r=\"2\"><c r=\"C2\"><v>12abc</v></c></row>' + TAIL)"
            << int(Spreadsheet::Error::Damaged) << 2 << 3;
        // Both </c> and TAIL are missing, so the XML ends inside open elements and no cell
        // position is given.
        QTest::newRow("broken XML") << "forged" << "    f.write(HEAD + b'<row r=\"1\"><c r=\"A1\"><v>1</v></row>')"
                                    << int(Spreadsheet::Error::Damaged) << 0 << 0;
    }
    void refusesHostileFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        QFETCH(int, code);
        QFETCH(int, row);
        QFETCH(int, column);
        const QString file = path(QStringLiteral("xlsx"));
        // The text is written as UTF-8. The empty row gives a zero-byte file.
        if (kind == QLatin1String("bytes")) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        } else if (kind == QLatin1String("truncated")) {
            const QString whole = workbook(QStringLiteral("for i in range(200): ws.append([i, 'name %d' % i])"));
            QFile in(whole);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(in.readAll().left(int(in.size() / 2)));
        } else if (kind == QLatin1String("zip")) {
            QVERIFY(PythonPeer::run(QStringLiteral("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'x')"),
                                    {file})
                        .ok());
        } else {
            const PythonPeer::Result r = PythonPeer::forgedSheet(file, content);
            QVERIFY2(r.ok(), qPrintable(r.err));
        }
        // The elapsed time is only logged. No limit is asserted.
        QElapsedTimer timer;
        timer.start();
        try {
            Spreadsheet::readList(file);
            QFAIL("the file was read");
        } catch (const Spreadsheet::Error &e) {
            QCOMPARE(int(e.code()), code);
            QCOMPARE(e.row(), row);
            QCOMPARE(e.column(), column);
            // Every refusal names the file, and its text starts with the path followed by ": ".
            QCOMPARE(e.file(), file);
            QVERIFY(e.text().startsWith(file + QStringLiteral(": ")));
        }
        qDebug("refused in %lld ms", timer.elapsed());
    }

    // --- the text a number shows ---------------------------------------------------------

    void cellTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole number") << 42.0 << "" << false << "42";
        // The double sum is 0.30000000000000004, and General shows it as "0.3".
        QTest::newRow("general fraction") << 0.1 + 0.2 << "General" << false << "0.3";
        QTest::newRow("big whole number") << 1234567890123.0 << "General" << false << "1234567890123";
        QTest::newRow("huge number") << 1.5e20 << "General" << false << "1.5E+20";
        QTest::newRow("zero padded") << 42.0 << "00000" << false << "00042";
        QTest::newRow("two decimals") << 3.14159 << "0.00" << false << "3.14";
        QTest::newRow("optional decimals") << 2.5 << "0.##" << false << "2.5";
        // The second section applies to negatives and drops the minus sign, so -3.5 shows "(3.5)".
        QTest::newRow("negative section") << -3.5 << "0.0;(0.0)" << false << "(3.5)";
        // The third section applies to zero, and its quoted literal replaces the number.
        QTest::newRow("zero section") << 0.0 << "0;-0;\"none\"" << false << "none";
        QTest::newRow("thousands") << 1234567.891 << "#,##0.00" << false << "1,234,567.89";
        QTest::newRow("percent") << 0.256 << "0.0%" << false << "25.6%";
        QTest::newRow("scientific") << 12345.0 << "0.00E+00" << false << "1.23E+04";
        QTest::newRow("literal text") << 42.0 << "\"N.\" 0" << false << "N. 42";
        // The colour code is dropped. With a single section the minus sign stays.
        QTest::newRow("colour and sign") << -7.0 << "[Red]0" << false << "-7";
        // Serial 45366 is 2024-03-15. Its fractions give times: .75 × 24 = 18:00, and .5 is noon,
        // shown as 12:00 PM.
        QTest::newRow("iso date") << 45366.0 << "yyyy-mm-dd" << false << "2024-03-15";
        QTest::newRow("built-in short date") << 45366.0 << SpreadsheetCellText::builtinFormat(14) << false << "15/03/2024";
        QTest::newRow("date and time") << 45366.75 << "dd/mm/yyyy hh:mm" << false << "15/03/2024 18:00";
        QTest::newRow("twelve hours") << 45366.5 << "h:mm AM/PM" << false << "12:00 PM";
        QTest::newRow("month and day names") << 45366.0 << "dddd d mmm yyyy" << false << "Friday 15 Mar 2024";
        // "[h]" counts elapsed hours past 24: 1.5 days × 24 = 36.
        QTest::newRow("elapsed hours") << 1.5 << "[h]:mm:ss" << false << "36:00:00";
        // 0.354166666 × 86400 = 30599.99994 seconds, which rounds to 30600 seconds, that is
        // 8:30:00, instead of truncating to 8:29:59.
        QTest::newRow("rounded to the second") << 0.354166666 << "h:mm:ss" << false << "8:30:00";
        // In the 1900 date system serial 60 stands for 29 February 1900, a day that year did not
        // have, so 59 and 61 fall on either side of it.
        QTest::newRow("before the leap day of 1900") << 59.0 << "yyyy-mm-dd" << false << "1900-02-28";
        QTest::newRow("after the leap day of 1900") << 61.0 << "yyyy-mm-dd" << false << "1900-03-01";
        // In the 1904 date system serial 0 is 1 January 1904.
        QTest::newRow("1904 date system") << 0.0 << "yyyy-mm-dd" << true << "1904-01-01";
    }
    void cellTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, date1904);
        QFETCH(QString, expected);
        QCOMPARE(SpreadsheetCellText::format(value, format, date1904), expected);
    }
};

// The spreadsheet tests need no widgets, so a GUI-less application object is enough.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
