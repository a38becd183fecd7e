#pragma once

#include <QString>

// The text a spreadsheet cell shows for a number: the number rendered with
// the cell's number format code. Covers what lists of people and codes use:
// General, digit patterns with zero padding, decimals, thousands separators,
// percentages, scientific notation, literal text, and date and time
// patterns (serial day numbers of the 1900 or 1904 date system).
namespace SpreadsheetCellText {

// The format code of a built-in number format id (0 "General", 1 "0",
// 14 a short date, ...); empty for an id without a built-in code.
QString builtinFormat(int id);

// True when the code formats dates or times.
bool isDateFormat(const QString &formatCode);

// `value` as a cell with `formatCode` shows it; an empty code or "General"
// gives the General rendering (42.0 → "42", 0.5 → "0.5").
QString format(double value, const QString &formatCode, bool date1904 = false);

// The General rendering alone.
QString general(double value);

} // namespace SpreadsheetCellText
