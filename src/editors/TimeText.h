#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Table;

// The times and days the time editors store: four figures kept as text,
// hours then minutes ("0830"), days as day then month ("2512").
namespace TimeText {

// A time as it is stored: blanks read as "0", zero-filled to four figures,
// hours below 24 and minutes below 60. Nothing for a text that is not such a
// time ("2400", "1260", "8a30").
std::optional<QString> checkedTime(const QString &text);

// A day of the year "DDMM" with a day 01..31 and a month 01..12.
bool isDay(const QString &text);

// Runs checkedTime() on each of `fields` of the record that is not empty and
// stores the result. A time that fails shows the editors' bad-time text as
// information and abandons the save (throws Abort).
void checkTimes(Table &table, const QStringList &fields);

// "08:30" for "0830"; "00:00" for a text that is not four characters.
QString shownTime(const QString &stored);

} // namespace TimeText
