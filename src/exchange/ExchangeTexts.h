#pragma once

#include "platform/Spreadsheet.h"

#include <QString>

// The texts of imports, exports and reports, from the language file.
namespace ExchangeTexts {

// A spreadsheet that cannot be read or written, in the current language:
// "<file>: row 3, column B: <what>".
QString spreadsheetError(const Spreadsheet::Error &error);

// "<file>: row 3, column B: <what>"; the row and column are left out when 0.
QString atCell(const QString &file, int row, int column, const QString &what);
// "<file>: row 3, field NOMBRE: <what>".
QString atField(const QString &file, int row, const QString &field, const QString &what);

} // namespace ExchangeTexts
