/*
 * Field rules for indoor panels, guard units and the fixed-row tables of telephone groups and
 * messages. Codes are zero-filled when the field is left and again at save, so a code typed
 * without leaving the field is still padded. Guard units are capped at kMaxUnits rows with codes
 * 00..31. The fixed-row tables refuse every insert and delete and every value for their key field.
 */
#include "editors/PanelRules.h"

#include "frame/Lang.h"
#include "store/engine/Table.h"

namespace {

const QString kCode = QStringLiteral("CODIGO");

// Field names are matched without regard to case.
bool isCode(const QString &field) { return field.compare(kCode, Qt::CaseInsensitive) == 0; }

} // namespace

// --- indoor panels -------------------------------------------------------------

void IndoorRules::fieldLeft(Table &table, const QString &field)
{
    if (isCode(field))
        DeviceText::zeroFillField(table, kCode, 3);
}

void IndoorRules::checkSave(Table &table) { DeviceText::zeroFillField(table, kCode, 3); }

QString IndoorRules::valueError(const QString &field, const QVariant &value) const
{
    // The value is trimmed before the check, so surrounding spaces do not make a code invalid.
    if (isCode(field) && !DeviceText::digitsOnly(value.toString().trimmed()))
        return Lang::text(QStringLiteral("F_Indoor_Digits"), QStringLiteral("the code is 3 figures"));
    return QString();
}

// --- guard units -----------------------------------------------------------------

QStringList GuardUnitRules::codes()
{
    QStringList list;
    // Example: 7 gives "07"; the list runs from "00" to "31", 32 codes.
    for (int i = 0; i <= kLastCode; ++i)
        list << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return list;
}

void GuardUnitRules::beforeInsert(Table &table)
{
    // With 9 rows already present the tenth is refused without further prompting.
    if (table.recordCount() >= kMaxUnits)
        refuseQuietly(Lang::text(QStringLiteral("F_Devices_Full"), QStringLiteral("The table is full: no row can be added.")));
}

void GuardUnitRules::fieldLeft(Table &table, const QString &field)
{
    if (isCode(field))
        DeviceText::zeroFillField(table, kCode, 2);
}

void GuardUnitRules::checkSave(Table &table) { DeviceText::zeroFillField(table, kCode, 2); }

QString GuardUnitRules::valueError(const QString &field, const QVariant &value) const
{
    const QString text = value.toString().trimmed();
    // Example: "5" passes and is later padded to "05"; "32" or "3a" is refused.
    if (isCode(field) && (!DeviceText::digitsOnly(text) || text.toInt() > kLastCode))
        return Lang::text(QStringLiteral("F_Conserje_Code"), QStringLiteral("a code from 00 to 31"));
    return QString();
}

// --- telephone groups and messages -------------------------------------------------

FixedRowsRules::FixedRowsRules(const EditorContext &context, const QString &keyField)
    : DeviceRules(context), m_keyField(keyField)
{
}

void FixedRowsRules::beforeInsert(Table &)
{
    // Refused unconditionally, whatever the table holds.
    refuseQuietly(Lang::text(QStringLiteral("F_Fixed_Rows"), QStringLiteral("Rows of this table cannot be added or deleted.")));
}

void FixedRowsRules::checkDelete(Table &)
{
    refuseQuietly(Lang::text(QStringLiteral("F_Fixed_Rows"), QStringLiteral("Rows of this table cannot be added or deleted.")));
}

QString FixedRowsRules::valueError(const QString &field, const QVariant &) const
{
    // Any value for the key field is refused, so rows keep the numbers their template gave them.
    if (field.compare(m_keyField, Qt::CaseInsensitive) == 0)
        return Lang::text(QStringLiteral("F_Fixed_Key"), QStringLiteral("the number of a row cannot be changed"));
    return QString();
}
