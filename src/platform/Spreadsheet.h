#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Spreadsheet files: the two list operations the program shares.
//
//   Write a list: one worksheet whose cells from A1 on are the list's rows,
//   every cell a text cell (so "00042" stays "00042"), the columns as wide
//   as the list's columns, the first row frozen when it is a heading. The
//   file is an .xlsx workbook; it is written beside its final name and
//   renamed into place, so a failure leaves any older file as it was.
//
//   Read a list: the active worksheet of an .xlsx workbook or the first
//   worksheet of a legacy .xls workbook, every row and column from A1 up to
//   the last non-empty cell, each cell as the text it shows (numbers in the
//   cell's number format, 42.0 as "42"; dates as formatted; TRUE/FALSE;
//   empty, error and formula cells without a stored result as empty text).
//   The kind of file is told by its contents, not by its name.
namespace Spreadsheet {

// A list as it lies on a worksheet.
struct List {
    QList<QStringList> rows;  // rows of cells; reading pads every row to the widest
    QList<int> widths;        // column widths in screen pixels (missing: the default)
    bool headingRow = false;  // the first row is a heading: kept in view when written
};

// What a read refuses to go beyond, so that a hostile file cannot exhaust
// the memory or the time of the program.
struct Limits {
    qint64 maxPartBytes = 64LL * 1024 * 1024;  // expanded size of one part of a workbook
    qint64 maxFileBytes = 64LL * 1024 * 1024;  // size of a legacy workbook file
    int maxRows = 65536;
    int maxColumns = 256;
    qint64 maxCells = 2000000;  // rows times columns of the list read
};

// A spreadsheet file that cannot be read or written. `row` and `column`
// are 1-based (0 when the fault is not in one cell).
class Error : public std::runtime_error {
public:
    enum Code {
        CannotOpen,       // missing or unreadable file
        NotASpreadsheet,  // neither an .xlsx nor an .xls workbook
        Damaged,          // a workbook whose contents are broken
        TooLarge,         // a part that expands beyond the limit
        TooManyRows,
        TooManyColumns,
        CellTooLong,      // a text longer than a cell can hold
        CannotWrite,
    };

    Error(Code code, const QString &file, const QString &detail = QString(), int row = 0, int column = 0);

    Code code() const { return m_code; }
    QString file() const { return m_file; }
    QString detail() const { return m_detail; }
    int row() const { return m_row; }
    int column() const { return m_column; }
    // "<file>: row 3, column B: <what>" in English; windows word it from
    // the language file by code.
    QString text() const;

private:
    Code m_code;
    QString m_file;
    QString m_detail;
    int m_row;
    int m_column;
};

void writeList(const QString &fileName, const List &list);
List readList(const QString &fileName, const Limits &limits = Limits());

// The name a chosen file is written under: a name ending in ".xls" gets
// ".xlsx" (written beside it), a name without an extension gets ".xlsx".
QString xlsxFileName(const QString &chosen);
// Filters of the save and open dialogs.
QString saveFilter();
QString openFilter();

// Column letters: 1 → "A", 26 → "Z", 27 → "AA".
QString columnName(int column);

} // namespace Spreadsheet
