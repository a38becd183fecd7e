/*
 * Applies the apartments editor's rules to the block's users table. Before an insert it counts
 * every row of the table. A new row is flagged as a resident. The name, door and floor are put in
 * capitals when each is left and again at save, where the zero-fills follow. A delete is refused
 * with an information message while SharedTables reports the ACT component, and a typed floor is
 * checked for figures, spaces and asterisks.
 */
#include "editors/ApartmentRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

namespace {

const QString kName = QStringLiteral("NOMBRE");
const QString kDoor = QStringLiteral("PTA_PIN");
const QString kFloor = QStringLiteral("PISO_USR");

} // namespace

// Opens a second Table on the same file so the count covers every user, not just the rows the
// editor shows; at 1020 rows or more the insert is abandoned, silently in the windows.
void ApartmentRules::beforeInsert(Table &table)
{
    // The editor's table shows residents only; the limit is on every user.
    Table all(table.folder(), table.fileName());
    all.open();
    if (all.recordCount() >= kMaxUsers)
        refuseQuietly(Lang::text(QStringLiteral("F_Devices_Full"), QStringLiteral("The table is full: no row can be added.")));
}

void ApartmentRules::newRecord(Table &table) { table.setBoolean(QStringLiteral("ES_USR"), true); }

void ApartmentRules::fieldLeft(Table &table, const QString &field)
{
    // The field name from the editor is matched without regard to case, and only the field just
    // left is upper-cased.
    for (const QString &f : {kName, kDoor, kFloor})
        if (field.compare(f, Qt::CaseInsensitive) == 0)
            DeviceText::upperField(table, f);
}

void ApartmentRules::checkSave(Table &table)
{
    for (const QString &f : {kName, kDoor, kFloor})
        DeviceText::upperField(table, f);
    // Capitals come first so the zero-fill works on the final text; a blank floor or door is
    // written back empty.
    DeviceText::zeroFillField(table, kFloor, 2);
    DeviceText::zeroFillField(table, kDoor, 4);
}

void ApartmentRules::checkDelete(Table &)
{
    if (SharedTables::hasComponent(context().workFolder, prefix(), QStringLiteral("ACT")))
        refuseWithInformation(Lang::text(QStringLiteral("F_Viv_MDelete1")));
}

QString ApartmentRules::valueError(const QString &field, const QVariant &value) const
{
    // Empty text passes because digitsOr is true on it; "2*" and "1 2" pass, "2A" fails.
    if (field.compare(kFloor, Qt::CaseInsensitive) == 0 && !DeviceText::digitsOr(value.toString(), QStringLiteral(" *")))
        return Lang::text(QStringLiteral("F_Viv_Floor"), QStringLiteral("a floor is figures, spaces and *"));
    return QString();
}
