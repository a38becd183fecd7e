/*
 * Rules for relay groups. An insert is refused at kMaxGroups rows, and a new row takes the lowest
 * free GRUPO up to kLastGroup. beforeEdit remembers the group number so checkSave can refuse a
 * change to it, and each save runs valueError again on GRUPO, ESTADO and TIEMPO.
 */
#include "editors/RelayRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

void RelayGroupRules::beforeInsert(Table &table)
{
    if (table.recordCount() >= kMaxGroups)
        refuseQuietly(Lang::text(QStringLiteral("DEV_MSG_GROUPS_FULL"), QStringLiteral("There are already 10 groups")));
}

void RelayGroupRules::newRecord(Table &table)
{
    table.setInteger(QStringLiteral("GRUPO"),
                     SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Rele")),
                                                    QStringLiteral("GRUPO"), kLastGroup));
}

// Kept as text and compared as text at save; it must run before checkSave of the same edit.
void RelayGroupRules::beforeEdit(Table &table) { m_groupBeforeEdit = table.text(QStringLiteral("GRUPO")); }

void RelayGroupRules::checkSave(Table &table)
{
    // Only an edited row is held to its old number; a new row may take any valid number.
    if (table.state() == Table::State::Edit && table.text(QStringLiteral("GRUPO")) != m_groupBeforeEdit)
        refuse(groupFixedText());
    // The grid offers only valid values; a value that reached the row
    // another way is refused here so it never reaches a central unit.
    for (const QString &field : {QStringLiteral("GRUPO"), QStringLiteral("ESTADO"), QStringLiteral("TIEMPO")}) {
        // Empty values are left to valueError's own rule, which accepts them.
        if (table.isNull(field))
            continue;
        const QString why = valueError(field, table.value(field));
        if (!why.isEmpty())
            refuse(why);
    }
}

QString RelayGroupRules::valueError(const QString &field, const QVariant &value) const
{
    if (value.isNull())
        return QString();
    if (field == QLatin1String("GRUPO") && !isGroupNumber(value))
        return Lang::text(QStringLiteral("DEV_MSG_GROUP_RANGE"), QStringLiteral("The group is a number from 0 to 9"));
    // Exactly "On" or "Off", with that case.
    if (field == QLatin1String("ESTADO") && value.toString() != QLatin1String("On") && value.toString() != QLatin1String("Off"))
        return Lang::text(QStringLiteral("DEV_MSG_STATE"), QStringLiteral("The initial state is On or Off"));
    // Example: 300 is refused, 255 passes.
    if (field == QLatin1String("TIEMPO") && (value.toInt() < 0 || value.toInt() > kMaxTime))
        return Lang::text(QStringLiteral("DEV_MSG_TIME"), QStringLiteral("The time is a number from 0 to 255"));
    return QString();
}
