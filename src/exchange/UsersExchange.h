#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class Table;

// What the two ways of moving a block's users in and out share: the block's
// tables, the report of an import, the limits of the users table.
//
// Every import is one transaction on the users table: a failure, even after
// "Delete existing users", leaves the old users in place, and the files
// read are checked whole before anything is written.
namespace UsersExchange {

// A block's users table holds at most this many users (spreadsheet imports
// stop there).
inline constexpr int kMaxUsers = 1020;
// User numbers run from 1 to this.
inline constexpr int kMaxUserNumber = 65334;
// Profile numbers (0..63 and the system profiles up to 127) and lift
// licence numbers.
inline constexpr int kMaxProfile = 127;
inline constexpr int kMaxLicence = 14;

// The block whose users are moved: tables folder + prefix + suffix.
struct Block {
    QString folder;   // ends in '/'
    QString prefix;   // N + "_" + B
    QString usersFile() const { return prefix + QStringLiteral("_Users.db"); }
};

enum class Result {
    Ok,              // "Import result : OK"
    ProfileUnknown,  // imported; its profile does not exist in the block
    NotImported,     // not imported: the users table was full
};

struct ReportLine {
    QString number;
    QString name;
    QString code;
    Result result = Result::Ok;
};

struct ImportReport {
    QList<ReportLine> lines;
    int imported = 0;
    int warnings = 0;      // imported with a profile the block does not have
    int notImported = 0;
    bool limitReached = false;
};

// The profile numbers of the block's profiles table.
QSet<int> knownProfiles(const Block &block);
// The number of rows of the block's users table.
int userCount(const Block &block);

// Runs `work` on the open users table in one transaction: committed when
// it returns, rolled back when it throws. An engine error becomes an
// ExchangeError naming `file` and the row `row()` of it being written.
void inOneTransaction(Table &users, const QString &file, const std::function<int()> &row,
                      const std::function<void()> &work);

// "Import result : OK", "Warning : Profile does not exist", ...
QString resultText(Result result);
// "00042 ANN 1234560000 Import result : OK"
QString reportLineText(const ReportLine &line);
// The counts of a finished import, one line.
QString summaryText(const ImportReport &report);
// F_USers_IO_XLS_MENSA00: the users table is full.
QString limitText();

// Adds ".axu" to a name chosen without an extension.
QString userFileName(const QString &chosen);
QString userFileFilter();

} // namespace UsersExchange
