/*
 * Moves users between a block's users table and a seven-column spreadsheet. exportTo writes a
 * heading row and then one row per user. read turns the sheet into trimmed seven-cell rows that
 * keep their sheet row numbers. prepare validates and normalises each row into a User, refusing
 * the first bad cell by row and column. import writes the prepared users in one transaction,
 * numbers those without a number when asked, and stops at kMaxUsers. The calls go read, then
 * prepare, then import; reportLine gives a prepared user's line both before and after importing.
 */
#include "exchange/UserSheet.h"

#include "common/TextPad.h"
#include "exchange/ExchangeError.h"
#include "exchange/ExchangeTexts.h"
#include "exchange/UserValues.h"
#include "frame/Lang.h"
#include "platform/Spreadsheet.h"
#include "store/UserCodes.h"
#include "store/engine/Table.h"

using namespace UsersExchange;

namespace UserSheet {

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

// Widths of the seven columns of a written sheet, in pixels.
const QList<int> kWidths = {60, 160, 100, 60, 50, 50, 50};

// Field widths of the users table that the cells must fit.
constexpr int kNameWidth = 16;
// Field widths for floor and door, used by prepare in its length checks.
constexpr int kFloorWidth = 2;
constexpr int kDoorWidth = 4;

// Numbered from 1 because refuse reports them as sheet column numbers; the cell for a column is
// row.cells[column - 1].
enum Column { CNumber = 1, CName, CCode, CProfile, CLift, CFloor, CDoor };

// Never returns. It throws an ExchangeError naming the file, the 1-based sheet row and the column.
[[noreturn]] void refuse(const QString &file, const Row &row, int column, const QString &problem)
{
    throw ExchangeError(ExchangeTexts::atCell(file, row.sheetRow, column, problem));
}

// True for "000" and also for an empty text. prepare treats a number made only of zeros as no
// number.
bool allZeros(const QString &text)
{
    for (const QChar c : text)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// The largest user number of the users table as it stands now.
int largestNumber(Table &users)
{
    // Starts at 0, and digits gives -1 for an empty or non-numeric number, so such rows never
    // raise it; an empty table answers 0.
    int largest = 0;
    const QString field = QStringLiteral("N_USUARIO");
    for (users.first(); !users.eof(); users.next())
        largest = qMax(largest, UserValues::digits(users.text(field)));
    return largest;
}

} // namespace

const QStringList &heading()
{
    static const QStringList cells = {"N", "Name", "Code", "Profile", "Lift", "Floor", "Door"};
    return cells;
}

bool exportTo(const Block &block, const QString &file)
{
    Spreadsheet::List list;
    list.headingRow = true;
    list.widths = kWidths;
    // The heading goes first so that read can recognise it by its first cell "N" and skip it.
    list.rows << heading();
    {
        // The table is opened in an inner scope so that it is closed before the spreadsheet is
        // written.
        Table users(block.folder, block.usersFile());
        users.open();
        // Returning here leaves the target file untouched.
        if (users.isEmpty())
            return false;
        // Same order as the heading; integer fields such as PERFIL come out as their text.
        static const QStringList fields = {"N_USUARIO", "NOMBRE", "CODIGO", "PERFIL", "ASCENSOR", "PISO_USR", "PTA_PIN"};
        for (users.first(); !users.eof(); users.next()) {
            QStringList row;
            row.reserve(kCells);
            for (const QString &f : fields)
                row << users.text(f);
            list.rows << row;
        }
    }
    try {
        Spreadsheet::writeList(file, list);
    } catch (const Spreadsheet::Error &e) {
        throw ExchangeError(ExchangeTexts::spreadsheetError(e));
    }
    return true;
}

Content read(const QString &file)
{
    Spreadsheet::List list;
    try {
        list = Spreadsheet::readList(file);
    } catch (const Spreadsheet::Error &e) {
        throw ExchangeError(ExchangeTexts::spreadsheetError(e));
    }
    Content content{file, {}};
    for (int r = 0; r < list.rows.size(); ++r) {
        // Every row is cut or padded to exactly kCells cells, so later code can index cells 0 to 6
        // without checks. Cells beyond the seventh are dropped.
        QStringList cells = list.rows[r].mid(0, kCells);
        while (cells.size() < kCells)
            cells << QString();
        bool empty = true;
        for (QString &c : cells) {
            c = c.trimmed();
            empty = empty && c.isEmpty();
        }
        // The heading row, and rows left empty between users, are no users.
        if (empty || cells[0] == QLatin1String("N"))
            continue;
        // sheetRow is the 1-based position in the list read, and it is the row number that refuse
        // and the import errors show.
        content.rows << Row{r + 1, cells};
    }
    return content;
}

Prepared prepare(const Block &block, const Content &content)
{
    const QSet<int> known = knownProfiles(block);
    Prepared prepared{content.path, {}, 0};
    const QString &file = content.path;
    for (const Row &row : content.rows) {
        User u;
        u.sheetRow = row.sheetRow;
        const QString number = row.cells[CNumber - 1];
        // A number that is empty or made only of zeros counts towards withoutNumber and is left
        // for import to assign. Any other number is checked and rebuilt from its value, so "42"
        // and "0042" end up as the same five-character number.
        if (!number.isEmpty() && !allZeros(number)) {
            if (const QString problem = UserValues::checkNumber(number); !problem.isEmpty())
                refuse(file, row, CNumber, problem);
            u.number = TextPad::left(QString::number(UserValues::digits(number)), 5);
        } else {
            ++prepared.withoutNumber;
        }

        // The name is upper-cased before its length is checked against the 16-character field.
        u.name = row.cells[CName - 1].toUpper();
        if (const QString problem = UserValues::tooLong(u.name, kNameWidth); !problem.isEmpty())
            refuse(file, row, CName, problem);

        u.codeCell = row.cells[CCode - 1];
        // The code is checked against the card length. A code no longer than the keypad length is
        // then filled with trailing zeros (with a six-character keypad code, "1234" becomes
        // "123400"), and a longer one is padded to the card length. codeCell keeps the text as
        // written, for the report.
        if (const QString problem = UserValues::tooLong(u.codeCell, UserCodes::kCardLength); !problem.isEmpty())
            refuse(file, row, CCode, problem);
        if (!u.codeCell.isEmpty())
            u.code = u.codeCell.size() <= UserCodes::kKeypadLength
                         ? u.codeCell.leftJustified(UserCodes::kKeypadLength, QLatin1Char('0'))
                         : TextPad::left(u.codeCell, UserCodes::kCardLength);

        const QString profile = row.cells[CProfile - 1];
        if (!profile.isEmpty()) {
            if (const QString problem = UserValues::checkProfile(profile); !problem.isEmpty())
                refuse(file, row, CProfile, problem);
            u.profile = UserValues::digits(profile);
        }
        // Worked out even when the cell is empty, so the default 127 is flagged unknown unless the
        // profiles table holds 127.
        u.profileKnown = known.contains(u.profile);

        const QString lift = row.cells[CLift - 1];
        // An empty lift cell leaves lift at -1, and import then leaves ASCENSOR unset.
        if (!lift.isEmpty()) {
            if (const QString problem = UserValues::checkLicence(lift); !problem.isEmpty())
                refuse(file, row, CLift, problem);
            u.lift = UserValues::digits(lift);
        }

        if (!row.cells[CFloor - 1].isEmpty()) {
            // Floor and door are padded before the length check, so only a cell longer than the
            // field is refused.
            u.floor = TextPad::left(row.cells[CFloor - 1], kFloorWidth);
            if (const QString problem = UserValues::tooLong(u.floor, kFloorWidth); !problem.isEmpty())
                refuse(file, row, CFloor, problem);
        }
        if (!row.cells[CDoor - 1].isEmpty()) {
            u.door = TextPad::left(row.cells[CDoor - 1], kDoorWidth);
            if (const QString problem = UserValues::tooLong(u.door, kDoorWidth); !problem.isEmpty())
                refuse(file, row, CDoor, problem);
        }
        prepared.users << u;
    }
    return prepared;
}

ReportLine reportLine(const User &user)
{
    // Carries the number the sheet gave; import overwrites it with the number actually written.
    return {user.number, user.name, user.codeCell, user.profileKnown ? Result::Ok : Result::ProfileUnknown};
}

ImportReport import(const Block &block, const Prepared &prepared, bool replace, Numbering numbering)
{
    ImportReport report;
    Table users(block.folder, block.usersFile());
    users.open();
    int index = 0;
    // Reads index at the moment of a failure, so an engine error names the sheet row of the user
    // being written. Once every user is written it answers 0.
    const auto sheetRow = [&] { return index < prepared.users.size() ? prepared.users[index].sheetRow : 0; };
    inOneTransaction(users, prepared.path, sheetRow, [&] {
        if (replace)
            users.emptyTable();
        // The count is taken after the table is emptied, so with replace the whole limit is
        // available.
        int count = users.recordCount();
        int next = numbering.from;
        // A from above 0 is used as given. Otherwise numbering starts one past the largest number
        // in the table and in the sheet: a table largest of 120 and a sheet largest of 00042 give
        // 121.
        if (numbering.on && next <= 0) {
            next = largestNumber(users);
            for (const User &u : prepared.users)
                next = qMax(next, UserValues::digits(u.number));
            ++next;
        }
        // Refuses before anything is written when the unnumbered users would pass kMaxUserNumber.
        // For example, 5 users without a number starting at 65332 would end at 65336, above 65334,
        // so this throws and the rollback restores any emptied users. withoutNumber counts every
        // unnumbered row, including rows the user limit would later leave out.
        if (numbering.on && prepared.withoutNumber > 0 && next + prepared.withoutNumber - 1 > kMaxUserNumber)
            throw ExchangeError(T("Exchange_NoFreeNumbers", "%1: there are not %2 user numbers left from %3 to %4")
                                    .arg(prepared.path, QString::number(prepared.withoutNumber), QString::number(next),
                                         QString::number(kMaxUserNumber)));
        const QString fNumber = QStringLiteral("N_USUARIO"), fName = QStringLiteral("NOMBRE"),
                      fCode = QStringLiteral("CODIGO"), fKind = QStringLiteral("TIPO_USR"),
                      fProfile = QStringLiteral("PERFIL"), fLift = QStringLiteral("ASCENSOR"),
                      fFloor = QStringLiteral("PISO_USR"), fDoor = QStringLiteral("PTA_PIN");
        for (; index < prepared.users.size(); ++index) {
            const User &u = prepared.users[index];
            // Reaching the limit is not an error. The users written so far are committed, and
            // index stays on the first user not written.
            if (count >= kMaxUsers) {
                report.limitReached = true;
                break;
            }
            ReportLine line = reportLine(u);
            users.append();
            QString number = u.number;
            // With numbering off, a user without a number is written with an empty number.
            if (number.isEmpty() && numbering.on)
                number = TextPad::left(QString::number(next++), 5);
            users.setText(fNumber, number);
            users.setText(fName, u.name);
            // Code and code kind are written only when the row has a code.
            if (!u.code.isEmpty()) {
                users.setText(fCode, u.code);
                users.setText(fKind, UserCodes::kindText(u.code));
            }
            // The profile is always written: 127 when its cell was empty.
            users.setInteger(fProfile, u.profile);
            if (u.lift >= 0)
                users.setInteger(fLift, u.lift);
            users.setText(fFloor, u.floor);
            users.setText(fDoor, u.door);
            users.post();
            ++count;
            // The report shows the number actually written, including an assigned one.
            line.number = number;
            if (line.result == Result::ProfileUnknown)
                ++report.warnings;
            report.lines << line;
            ++report.imported;
        }
    });
    // Runs only after a successful commit; every user from index onwards is reported as
    // NotImported.
    for (; index < prepared.users.size(); ++index) {
        ReportLine line = reportLine(prepared.users[index]);
        line.result = Result::NotImported;
        report.lines << line;
        ++report.notImported;
    }
    return report;
}

} // namespace UserSheet
