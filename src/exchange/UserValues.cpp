/*
 * Validates a user's values one text at a time. digits parses a plain decimal number, the check
 * functions test its range against the UsersExchange limits, and tooLong tests length. Each
 * failure comes back as a translated message that quotes the offending text.
 */
#include "exchange/UserValues.h"

#include "exchange/UsersExchange.h"
#include "frame/Lang.h"

namespace UserValues {

namespace {
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

// Non-numeric text gets -1 from digits, which every range used here excludes, so it gets the same
// message as an out-of-range number.
QString inRange(const QString &text, int low, int high, const QString &problem)
{
    const int value = digits(text);
    return value >= low && value <= high ? QString() : problem.arg(text, QString::number(low), QString::number(high));
}
} // namespace

int digits(const QString &text)
{
    if (text.isEmpty())
        return -1;
    qsizetype first = 0;
    // Skips leading zeros but always keeps the last character, so "000" reads as 0 and "0042" as
    // 42.
    while (first + 1 < text.size() && text[first] == QLatin1Char('0'))
        ++first;
    // More than nine digits after the leading zeros are refused, which keeps the value within int;
    // "0001234567890" has ten and answers -1.
    if (text.size() - first > 9)
        return -1;
    int value = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return -1;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return value;
}

QString checkNumber(const QString &text)
{
    return inRange(text, 1, UsersExchange::kMaxUserNumber,
                   T("Exchange_BadNumber", "the user number \"%1\" is not a number from %2 to %3"));
}

QString checkProfile(const QString &text)
{
    return inRange(text, 0, UsersExchange::kMaxProfile,
                   T("Exchange_BadProfile", "the profile \"%1\" is not a number from %2 to %3"));
}

QString checkLicence(const QString &text)
{
    return inRange(text, 0, UsersExchange::kMaxLicence,
                   T("Exchange_BadLicence", "the lift licence \"%1\" is not a number from %2 to %3"));
}

QString tooLong(const QString &text, int width)
{
    if (text.size() <= width)
        return QString();
    // The quoted text is cut to 40 characters so that a long cell does not swamp the message.
    return T("Exchange_TooLong", "\"%1\" is longer than %2 characters").arg(text.left(40), QString::number(width));
}

} // namespace UserValues
