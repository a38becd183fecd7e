#pragma once

#include "exchange/UsersExchange.h"

#include <QList>
#include <QString>
#include <QStringList>

// User spreadsheets: a heading row ("N", "Name", "Code", "Profile", "Lift",
// "Floor", "Door") and one row per user with those seven cells, edited
// outside the program and read back.
namespace UserSheet {

inline constexpr int kCells = 7;
const QStringList &heading();

// Writes the block's users to `file` (an .xlsx name). False, with nothing
// written, when the block has no users. Throws ExchangeError when the file
// cannot be written.
bool exportTo(const UsersExchange::Block &block, const QString &file);

struct Row {
    int sheetRow = 0;   // 1-based row of the sheet
    QStringList cells;  // the seven cells, without surrounding blanks
};
struct Content {
    QString path;
    QList<Row> rows;
};

// Reads a spreadsheet for import: every row but the heading row (first cell
// "N") and the empty rows. Throws ExchangeError naming the file.
Content read(const QString &file);

// A row made ready for the users table.
struct User {
    int sheetRow = 0;
    QString number;       // five digits, or empty
    QString name;         // in upper case
    QString codeCell;     // the code as the sheet gives it
    QString code;         // completed: six characters (keypad) or ten (card); empty for none
    int profile = 127;    // 127 when the cell is empty
    int lift = -1;        // -1: no lift licence
    QString floor;        // two characters, or empty
    QString door;         // four characters, or empty
    bool profileKnown = true;
};
struct Prepared {
    QString path;
    QList<User> users;
    int withoutNumber = 0;
};

// Checks and completes every row; a value that does not fit the users
// table is an ExchangeError naming the file, the row and the column.
Prepared prepare(const UsersExchange::Block &block, const Content &content);

// Numbering of the users that come without a number.
struct Numbering {
    bool on = false;
    // The first number given; 0 for one more than the largest number of the
    // users table (after "Delete existing users") and of the sheet.
    int from = 0;
};

// Imports the prepared users, in one transaction; `replace` ("Delete
// existing users") empties the table first. The users table takes at most
// UsersExchange::kMaxUsers users: the rows beyond are reported as not
// imported (limitReached), the rows before stay imported. A failure rolls
// everything back and throws.
UsersExchange::ImportReport import(const UsersExchange::Block &block, const Prepared &prepared, bool replace,
                                   Numbering numbering = {});

// The report line of a prepared user before the import ("00042 ANN ...").
UsersExchange::ReportLine reportLine(const User &user);

} // namespace UserSheet
