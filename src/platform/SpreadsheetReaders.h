#pragma once

#include "platform/Spreadsheet.h"

// The two readers behind Spreadsheet::readList, chosen by the file's first bytes.
namespace Spreadsheet::Readers {

// An .xlsx workbook (a zip archive of XML parts): its active worksheet.
List readXlsx(const QString &fileName, const Limits &limits);
// A legacy .xls workbook (a compound document): its first worksheet.
List readXls(const QString &fileName, const Limits &limits);

// Trims the rows to the last non-empty row and pads each to the last
// non-empty column of the sheet; refuses a sheet of more than
// limits.maxCells cells.
void squareUp(List &list, const Limits &limits, const QString &fileName);

} // namespace Spreadsheet::Readers
