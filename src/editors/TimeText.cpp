/*
 * Checks and formats times stored as four figures HHMM and days stored as DDMM. checkTimes runs
 * checkedTime on each given record field, writes back the normalised text, and on a bad time shows
 * an information dialog and throws Abort. shownTime turns a stored time into HH:MM for display.
 */
#include "editors/TimeText.h"

#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

namespace {

bool allDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Empty text counts as not all figures.
    return !text.isEmpty();
}

} // namespace

std::optional<QString> TimeText::checkedTime(const QString &text)
{
    QString time = text;
    // Example: " 830" becomes "0830" here, and "830" becomes "0830" through zeroFill. A text
    // longer than four characters keeps its length and fails the check.
    time.replace(QLatin1Char(' '), QLatin1Char('0'));
    time = SharedTables::zeroFill(time, 4);
    if (time.size() != 4 || !allDigits(time))
        return std::nullopt;
    // Example: "2400" and "1260" fail; "2359" passes.
    if (time.left(2).toInt() >= 24 || time.mid(2).toInt() >= 60)
        return std::nullopt;
    return time;
}

bool TimeText::isDay(const QString &text)
{
    if (text.size() != 4 || !allDigits(text))
        return false;
    const int day = text.left(2).toInt();
    const int month = text.mid(2).toInt();
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

void TimeText::checkTimes(Table &table, const QStringList &fields)
{
    for (const QString &field : fields) {
        if (table.isNull(field))
            continue;
        const std::optional<QString> time = checkedTime(table.text(field));
        if (!time) {
            Dialogs::instance().information(
                Lang::text(QStringLiteral("F_Perf_USR_DEPEND_Label7_Caption1"), QStringLiteral("Invalid time")));
            throw Abort();
        }
        // A field is written only when normalising changed it.
        if (*time != table.text(field))
            table.setText(field, *time);
    }
}

QString TimeText::shownTime(const QString &stored)
{
    return stored.size() == 4 ? stored.left(2) + QLatin1Char(':') + stored.mid(2) : QStringLiteral("00:00");
}
