/*
 * Builds the error texts of imports, exports and reports in the current language. Every text is
 * looked up by key through Lang with a built-in English fallback. A spreadsheet error's code is
 * turned into a sentence, often with its detail filled in, and atCell then puts the file name and,
 * when known, the row and column in front of it.
 */
#include "exchange/ExchangeTexts.h"

#include "frame/Lang.h"

namespace ExchangeTexts {

namespace {
// Passes the built-in English text to Lang::text as the fallback for the key.
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

QString what(const Spreadsheet::Error &e)
{
    switch (e.code()) {
    case Spreadsheet::Error::CannotOpen: return T("Exchange_Sheet_CannotOpen", "the file cannot be opened");
    case Spreadsheet::Error::NotASpreadsheet:
        return T("Exchange_Sheet_NotSpreadsheet", "the file is not a spreadsheet (.xlsx or .xls)");
    case Spreadsheet::Error::Damaged: return T("Exchange_Sheet_Damaged", "the spreadsheet is damaged (%1)").arg(e.detail());
    case Spreadsheet::Error::TooLarge:
        return T("Exchange_Sheet_TooLarge", "the spreadsheet expands beyond %1; it is not read").arg(e.detail());
    case Spreadsheet::Error::TooManyRows: return T("Exchange_Sheet_TooManyRows", "the sheet has more than %1 rows").arg(e.detail());
    case Spreadsheet::Error::TooManyColumns:
        return T("Exchange_Sheet_TooManyColumns", "the sheet has more than %1 columns").arg(e.detail());
    case Spreadsheet::Error::CellTooLong: return T("Exchange_Sheet_CellTooLong", "the text is longer than a cell can hold");
    case Spreadsheet::Error::CannotWrite: return T("Exchange_Sheet_CannotWrite", "the file cannot be written (%1)").arg(e.detail());
    }
    // A code that no case handles falls through to the error's bare detail text.
    return e.detail();
}
} // namespace

QString atCell(const QString &file, int row, int column, const QString &what)
{
    QString where;
    // Both row and column must be positive; with row 4 and column 0 only "row 4: " is added, and
    // with row 0 the column is dropped even when it is set.
    if (row > 0 && column > 0)
        where = T("Exchange_RowColumn", "row %1, column %2").arg(row).arg(Spreadsheet::columnName(column)) + QStringLiteral(": ");
    else if (row > 0)
        where = T("Exchange_Row", "row %1").arg(row) + QStringLiteral(": ");
    return file + QStringLiteral(": ") + where + what;
}

QString atField(const QString &file, int row, const QString &field, const QString &what)
{
    // Unlike atCell, the row is always written, even when it is 0.
    return file + QStringLiteral(": ") + T("Exchange_RowField", "row %1, field %2").arg(row).arg(field) + QStringLiteral(": ")
           + what;
}

QString spreadsheetError(const Spreadsheet::Error &error)
{
    return atCell(error.file(), error.row(), error.column(), what(error));
}

} // namespace ExchangeTexts
