// veltrona-cli users export | import: a block's users to and from user files
// (.axu) and spreadsheets (.xlsx, .xls).
#include "cli/CliCommand.h"
#include "cli/ExchangeCli.h"

#include "exchange/ExchangeError.h"
#include "exchange/UserFile.h"
#include "exchange/UserSheet.h"
#include "platform/Spreadsheet.h"

#include <QFileInfo>

namespace {

// Implements users export and users import, which move one block's users between the store and
// either a user file or a spreadsheet. The file kind comes only from the path suffix, compared
// case-insensitively, and an unknown suffix gets the usage text. Both commands open the block
// through ExchangeCli::openBlock first. An ExchangeError thrown while reading or writing becomes
// Failed with its text. Import prints one line per report entry plus a summary, and it fails when
// the report says the limit was reached.
enum class Kind { None, UserFile, Sheet };

// Example: "Users.XLSX" lowers to the suffix xlsx and is a Sheet, "list.axu" is a UserFile, and a
// path with no suffix is None.
Kind kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("axu"))
        return Kind::UserFile;
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return Kind::Sheet;
    return Kind::None;
}

int usersExport(Cli::Context &c)
{
    if (c.args.size() != 3 || kindOf(c.args[2]) == Kind::None) {
        c.err << "usage: veltrona-cli users export INSTALLATION.axo BLOCK OUT.axu|OUT.xlsx\n";
        return Cli::BadInput;
    }
    UsersExchange::Block block;
    if (const int rc = ExchangeCli::openBlock(c, c.args[0], c.args[1], &block))
        return rc;
    const bool sheet = kindOf(c.args[2]) == Kind::Sheet;
    // A spreadsheet target goes through Spreadsheet::xlsxFileName, so the written name may differ
    // from the one given. That case is reported on err.
    const QString out = sheet ? Spreadsheet::xlsxFileName(c.args[2]) : c.args[2];
    bool written = false;
    try {
        written = sheet ? UserSheet::exportTo(block, out) : UserFile::exportTo(block, out);
    } catch (const ExchangeError &e) {
        c.err << "veltrona-cli: " << e.text() << "\n";
        return Cli::Failed;
    }
    // A false return without an exception means the block had no users, so no file was written.
    if (!written) {
        c.err << "veltrona-cli: the block has no users; nothing was written\n";
        return Cli::Failed;
    }
    if (out != c.args[2])
        c.err << "veltrona-cli: written as " << out << "\n";
    c.out << "users\tfile\n" << UsersExchange::userCount(block) << '\t' << out << '\n';
    return Cli::Ok;
}

int usersImport(Cli::Context &c)
{
    // The options are taken from a copy, so parsing here leaves ctx.args unchanged.
    QStringList args = c.args;
    const bool replace = Cli::takeFlag(args, QStringLiteral("replace"));
    const QString from = Cli::takeOption(args, QStringLiteral("number-from"));
    const auto usage = [&c] {
        c.err << "usage: veltrona-cli users import INSTALLATION.axo BLOCK IN.axu|IN.xlsx|IN.xls [--replace] "
                 "[--number-from N]\n";
        return int(Cli::BadInput);
    };
    if (args.size() != 3 || kindOf(args[2]) == Kind::None)
        return usage();
    UserSheet::Numbering numbering;
    // The range is checked before the file kind, so --number-from 0 gets the range message even
    // for a .axu file. numbering.on is set only after both checks pass.
    if (!from.isEmpty()) {
        bool ok = false;
        numbering.from = from.toInt(&ok);
        if (!ok || numbering.from < 1 || numbering.from > UsersExchange::kMaxUserNumber) {
            c.err << "veltrona-cli: --number-from takes a user number from 1 to " << UsersExchange::kMaxUserNumber << "\n";
            return Cli::BadInput;
        }
        if (kindOf(args[2]) != Kind::Sheet) {
            c.err << "veltrona-cli: --number-from numbers the rows of a spreadsheet; a user file keeps its numbers\n";
            return Cli::BadInput;
        }
        numbering.on = true;
    }
    UsersExchange::Block block;
    if (const int rc = ExchangeCli::openBlock(c, args[0], args[1], &block))
        return rc;
    UsersExchange::ImportReport report;
    try {
        if (kindOf(args[2]) == Kind::UserFile) {
            report = UserFile::import(block, UserFile::read(block, args[2]), replace);
        } else {
            const UserSheet::Prepared prepared = UserSheet::prepare(block, UserSheet::read(args[2]));
            report = UserSheet::import(block, prepared, replace, numbering);
        }
    } catch (const ExchangeError &e) {
        c.err << "veltrona-cli: " << e.text() << "\n";
        return Cli::Failed;
    }
    for (const UsersExchange::ReportLine &line : report.lines)
        c.out << UsersExchange::reportLineText(line) << '\n';
    c.out << UsersExchange::summaryText(report) << '\n';
    if (report.limitReached) {
        c.err << "veltrona-cli: " << UsersExchange::limitText() << "\n";
        return Cli::Failed;
    }
    return Cli::Ok;
}

Cli::Registration regExport{{QStringLiteral("users export"),
                             QStringLiteral("users export INSTALLATION.axo BLOCK OUT.axu|OUT.xlsx"), usersExport}};
Cli::Registration regImport{{QStringLiteral("users import"),
                             QStringLiteral("users import INSTALLATION.axo BLOCK IN.axu|IN.xlsx|IN.xls [--replace] "
                                            "[--number-from N]"),
                             usersImport}};

} // namespace
