/*
 * Applies the holiday editor's rules to either of its two tables with one class. The Kind chosen
 * at construction decides which count limit beforeInsert checks and which day fields valueError
 * validates.
 */
#include "editors/HolidayRules.h"

#include "editors/TimeText.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

HolidayRules::HolidayRules(const EditorContext &context, Kind which) : EditorRules(context), m_which(which) {}

QStringList HolidayRules::dayFields() const
{
    if (m_which == Kind::Days)
        return {QStringLiteral("DIA")};
    return {QStringLiteral("START"), QStringLiteral("END")};
}

void HolidayRules::beforeInsert(Table &)
{
    const bool days = m_which == Kind::Days;
    const bool room = days ? SharedTables::canAddHolidayDay(context().workFolder, prefix())
                           : SharedTables::canAddHolidayPeriod(context().workFolder, prefix());
    if (room)
        return;
    // In the windows a full table abandons the insert silently with a plain Abort. Only the
    // command line shows the limit first, and refuse() throws by itself, so the final throw is
    // reached only when interactive.
    if (!context().interactive)
        refuse(days ? QStringLiteral("a block holds at most %1 holiday days").arg(SharedTables::kMaxHolidayDays)
                    : QStringLiteral("a block holds at most %1 holiday periods").arg(SharedTables::kMaxHolidayPeriods));
    throw Abort();
}

QString HolidayRules::valueError(const QString &field, const QVariant &value) const
{
    // A null value passes, so a day field may be left empty. Only the fields named by dayFields()
    // for this kind are checked.
    if (!value.isNull() && dayFields().contains(field) && !TimeText::isDay(value.toString()))
        return QStringLiteral("a day is four figures, day then month (2512): %1").arg(value.toString());
    return QString();
}
