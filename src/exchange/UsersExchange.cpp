/*
 * Helpers shared by the user-file and spreadsheet imports. knownProfiles and userCount read the
 * block's tables. inOneTransaction wraps an import's writes so that any exception rolls the users
 * table back. The text functions build the import's report lines, its summary, the limit notice
 * and the user-file name and filter.
 */
#include "exchange/UsersExchange.h"

#include "exchange/ExchangeError.h"
#include "exchange/ExchangeTexts.h"
#include "frame/Lang.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QFileInfo>

namespace UsersExchange {

namespace {
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }
} // namespace

QSet<int> knownProfiles(const Block &block)
{
    QSet<int> numbers;
    // The profiles table is named after the block prefix, and rows with a null profile number are
    // skipped.
    Table profiles(block.folder, block.prefix + QStringLiteral("_Profiles.db"));
    profiles.open();
    const QString field = QStringLiteral("NUMERO_PERFIL");
    for (profiles.first(); !profiles.eof(); profiles.next())
        if (!profiles.isNull(field))
            numbers.insert(int(profiles.integer(field)));
    return numbers;
}

int userCount(const Block &block)
{
    Table users(block.folder, block.usersFile());
    users.open();
    return users.recordCount();
}

void inOneTransaction(Table &users, const QString &file, const std::function<int()> &row,
                      const std::function<void()> &work)
{
    // commit sits inside the try, so a failing commit is rolled back too. An EngineError is
    // rethrown as ExchangeError with the row from row() at that moment and column 0. Any other
    // exception, such as an ExchangeError thrown by work, is rolled back and rethrown unchanged.
    users.beginTransaction();
    try {
        work();
        users.commit();
    } catch (const EngineError &e) {
        users.rollback();
        throw ExchangeError(ExchangeTexts::atCell(file, row(), 0, e.text()));
    } catch (...) {
        users.rollback();
        throw;
    }
}

QString resultText(Result result)
{
    switch (result) {
    case Result::Ok: return T("F_Users_IO_RESULT_OK", "Import result : OK");
    case Result::ProfileUnknown: return T("F_Users_IO_RESULT_PROFILE", "Warning : Profile does not exist");
    case Result::NotImported: return T("F_Users_IO_RESULT_FULL", "Not imported : the block holds 1020 users");
    }
    return QString();
}

QString reportLineText(const ReportLine &line)
{
    QStringList parts;
    // Empty parts are left out, so a user with no number reads "ANN 123456 Import result : OK".
    for (const QString &p : {line.number, line.name, line.code})
        if (!p.isEmpty())
            parts << p;
    parts << resultText(line.result);
    return parts.join(QLatin1Char(' '));
}

QString summaryText(const ImportReport &report)
{
    return T("F_Users_IO_SUMMARY", "Imported : %1  Profile warnings : %2  Not imported : %3")
        .arg(report.imported)
        .arg(report.warnings)
        .arg(report.notImported);
}

QString limitText()
{
    return T("F_USers_IO_XLS_MENSA00",
             "The block already holds 1020 users, as many as it can hold: the remaining rows are not imported.");
}

QString userFileName(const QString &chosen)
{
    // Adds the .axu extension only when the name has no suffix: "users" and "users." both become
    // "users.axu", while "users.xlsx" is kept as it is.
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen.endsWith(QLatin1Char('.')) ? chosen + QStringLiteral("axu") : chosen + QStringLiteral(".axu");
    return chosen;
}

QString userFileFilter() { return QStringLiteral("(AXO Users)|*.axu"); }

} // namespace UsersExchange
