/*
 * Validates and fills the sensor group rows of _Sensor, either for one type editor or, with type
 * 0, for the command line, and keeps the relay usage row (kind "6", side "B") keyed by the group
 * number. newRecord gives the lowest free group and the editor's type. fieldLeft normalises N1, N2
 * and N3 as the operator leaves them. checkSave checks the type, the field values and the relay,
 * and refuses a group number changed during an edit by comparing it with the one beforeEdit
 * remembered. saved and deleted release the group's relay usage, and saved records it again for
 * types that drive a relay.
 */
#include "editors/SensorRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

namespace {

// Used both for a bad GRUPO in valueError and for a bad type-6 N1 in checkSave.
QString groupRangeText() { return Lang::text(QStringLiteral("DEV_MSG_GROUP_RANGE"), QStringLiteral("The group is a number from 0 to 9")); }

bool isFigures(const QString &text, int maxLength)
{
    // Example: ("7", 1) is true; ("12", 1), ("", 2) and ("1a", 2) are false.
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

SensorRules::SensorRules(const EditorContext &context, int type) : DeviceRules(context), m_type(type) {}

const QList<int> &SensorRules::types()
{
    // SensorTypes::name indexes its text keys by a type's position in this list, so the order
    // matters: position 2 is type 9.
    static const QList<int> order{1, 2, 9, 6, 7, 4, 5};
    return order;
}

bool SensorRules::isType(int type) { return types().contains(type); }

bool SensorRules::drivesRelay(int type) { return type == 2 || type == 9 || type == 6 || type == kToggle; }

bool SensorRules::hasGuardUnit(int type) { return type == 1 || type == 2 || type == 9; }

int SensorRules::rowType(const Table &table) const
{
    // Uses the row's own TIPO when it is set, and otherwise the editor's type, which is 0 on the
    // command line.
    return table.isNull(QStringLiteral("TIPO")) ? m_type : int(table.integer(QStringLiteral("TIPO")));
}

void SensorRules::beforeInsert(Table &)
{
    // A type editor sees only its type's groups; the limit is the block's.
    if (rowsIn(QStringLiteral("_Sensor")) >= kMaxGroups)
        refuseQuietly(Lang::text(QStringLiteral("DEV_MSG_GROUPS_FULL"), QStringLiteral("There are already 10 groups")));
}

void SensorRules::newRecord(Table &table)
{
    // checkSave compares the group only in Edit state; clearing it here keeps no stale group
    // across rows.
    m_groupBeforeEdit.clear();
    table.setInteger(QStringLiteral("GRUPO"),
                     SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Sensor")),
                                                    QStringLiteral("GRUPO"), kLastGroup));
    // On the command line (type 0), TIPO is left for the operator to fill in.
    if (m_type != 0)
        table.setInteger(QStringLiteral("TIPO"), m_type);
}

void SensorRules::fieldLeft(Table &table, const QString &field)
{
    if (table.isNull(field))
        return;
    // Example: an N2 of "f1" on type 2 becomes "0F1", an N3 of "3" becomes "03", and an N1 of "a"
    // becomes "A".
    const int type = rowType(table);
    // The toggle type zero-fills its relay only when it is saved, and then
    // holds the save so the operator sees the number.
    if (field == QLatin1String("N2") && drivesRelay(type) && type != kToggle)
        table.setText(field, SharedTables::zeroFill(table.text(field), 3).toUpper());
    else if (field == QLatin1String("N3"))
        table.setText(field, SharedTables::zeroFill(table.text(field), 2));
    else if (field == QLatin1String("N1"))
        table.setText(field, table.text(field).toUpper());
}

void SensorRules::beforeEdit(Table &table) { m_groupBeforeEdit = table.text(QStringLiteral("GRUPO")); }

void SensorRules::checkSave(Table &table)
{
    // The editor's type is written before rowType is read, so the stored row and the checks agree.
    if (table.isNull(QStringLiteral("TIPO")) && m_type != 0)
        table.setInteger(QStringLiteral("TIPO"), m_type);
    // saved keys the relay usage by the current GRUPO, and a group changed while editing is
    // refused here.
    if (table.state() == Table::State::Edit && table.text(QStringLiteral("GRUPO")) != m_groupBeforeEdit)
        refuse(groupFixedText());
    const int type = rowType(table);
    if (!isType(type))
        refuse(Lang::text(QStringLiteral("DEV_MSG_SENSOR_TYPE"), QStringLiteral("The sensor type is 1, 2, 4, 5, 6, 7 or 9")));
    // Only the toggle type requires a group and a relay; other relay types may leave N2 empty.
    if (type == kToggle) {
        if (table.isNull(QStringLiteral("GRUPO")))
            refuse(Lang::text(QStringLiteral("F_Sens_T7_NoNumber"), QStringLiteral("Select Number")));
        if (table.isNull(QStringLiteral("N2")))
            refuse(Lang::text(QStringLiteral("F_Sens_T7_NoDevice"), QStringLiteral("Select Device")));
    }
    // N2 is left out here because it is checked below, and only for types that drive a relay.
    for (const QString &field : {QStringLiteral("GRUPO"), QStringLiteral("TIEMPO"), QStringLiteral("N1"), QStringLiteral("N3")}) {
        if (table.isNull(field))
            continue;
        const QString why = valueError(field, table.value(field));
        if (!why.isEmpty())
            refuse(why);
    }
    const QString n1 = table.text(QStringLiteral("N1"));
    // These checks narrow valueError's "figure or A" for N1: type 4 takes one figure from 0 to 3,
    // and type 6 takes one figure. Both refuse "A".
    if (type == 4 && !n1.isEmpty() && !(isFigures(n1, 1) && n1.toInt() <= kLastPhoneGroup))
        refuse(Lang::text(QStringLiteral("DEV_MSG_PHONE_GROUP"), QStringLiteral("The telephone group is a number from 0 to 3")));
    if (type == 6 && !n1.isEmpty() && !isFigures(n1, 1))
        refuse(groupRangeText());
    if (drivesRelay(type) && !table.isNull(QStringLiteral("N2"))) {
        const QString relay = table.text(QStringLiteral("N2"));
        if (!isDeviceNumber(relay))
            refuse(Lang::text(QStringLiteral("DEV_MSG_DEVICE_FORM"),
                              QStringLiteral("A relay or sensor number is three characters, each a figure or F")));
        // Example: "12" becomes "012". Only the toggle type holds the save to show it, because
        // fieldLeft already filled N2 for the other relay types.
        if (relay.size() < 3) {
            table.setText(QStringLiteral("N2"), SharedTables::zeroFill(relay, 3).toUpper());
            if (type == kToggle)
                holdToShow();
        }
    }
}

void SensorRules::releaseRelay(const QString &group) const
{
    // An empty group number releases nothing.
    if (!group.isEmpty())
        SharedTables::releaseDeviceUsage(context().workFolder, prefix(), QStringLiteral("B"), group, kUsageKind);
}

void SensorRules::saved(Table &table)
{
    // The usage is rewritten only once the row is saved, so a cancelled edit
    // keeps the group's relay recorded.
    const QString group = table.text(QStringLiteral("GRUPO"));
    m_groupBeforeEdit.clear();
    // The release comes first, so a cleared relay, or a type that no longer drives one, leaves no
    // usage row.
    releaseRelay(group);
    const QString relay = table.text(QStringLiteral("N2"));
    if (drivesRelay(rowType(table)) && !relay.isEmpty())
        SharedTables::recordDeviceUsage(context().workFolder, prefix(), QStringLiteral("B"), relay, kUsageKind, group);
}

void SensorRules::deleted(const QVariantMap &row)
{
    m_groupBeforeEdit.clear();
    // The deleted row's GRUPO identifies the usage row to release.
    releaseRelay(row.value(QStringLiteral("GRUPO")).toString());
}

QString SensorRules::valueError(const QString &field, const QVariant &value) const
{
    if (value.isNull())
        return QString();
    const QString text = value.toString();
    if (field == QLatin1String("GRUPO") && !isGroupNumber(value))
        return groupRangeText();
    if (field == QLatin1String("TIPO") && !isType(value.toInt()))
        return Lang::text(QStringLiteral("DEV_MSG_SENSOR_TYPE"), QStringLiteral("The sensor type is 1, 2, 4, 5, 6, 7 or 9"));
    if (field == QLatin1String("TIEMPO") && (value.toInt() < 0 || value.toInt() > kMaxTime))
        return Lang::text(QStringLiteral("DEV_MSG_TIME"), QStringLiteral("The time is a number from 0 to 255"));
    // N1 is one figure, or an A in either case; fieldLeft turns it to upper case.
    if (field == QLatin1String("N1") && !(isFigures(text, 1) || text.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0))
        return Lang::text(QStringLiteral("DEV_MSG_GUARD_UNIT"), QStringLiteral("The value is a figure or A"));
    if (field == QLatin1String("N2") && !isDeviceNumber(text))
        return Lang::text(QStringLiteral("DEV_MSG_DEVICE_FORM"),
                          QStringLiteral("A relay or sensor number is three characters, each a figure or F"));
    // Example: "15" passes, while "16" and "123" are refused.
    if (field == QLatin1String("N3") && !(isFigures(text, 2) && text.toInt() <= kLastMessage))
        return Lang::text(QStringLiteral("DEV_MSG_MESSAGE"), QStringLiteral("The message is a number from 00 to 15"));
    return QString();
}
