/*
 * Provides the rules for three lift tables: licences, floor codes and the single row of lift
 * times. Licences and floor codes cap their row count and give each new row the lowest free NUMERO
 * below that cap. Floor code fields are zero-filled to two figures when left and again before a
 * save. A licence cannot be deleted while any user's ASCENSOR holds its number. The lift times
 * allow neither insert nor delete, only edits whose two times are range-checked. Texts come from
 * Lang, with an English fallback.
 */
#include "editors/LicenseRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/Table.h"

namespace {

// The number field that licences and floor codes both use as their row number.
const QString kNumero = QStringLiteral("NUMERO");

// The match ignores case, so a field typed as "numero" still matches.
bool isField(const QString &field, const char *name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

QString numberRange(int last)
{
    return Lang::text(QStringLiteral("F_License_Range"), QStringLiteral("a number from 0 to %1")).arg(last);
}

QString fullText()
{
    return Lang::text(QStringLiteral("F_Devices_Full"), QStringLiteral("The table is full: no row can be added."));
}

} // namespace

// --- licences ----------------------------------------------------------------

QStringList LicenseRules::floorCodeFields()
{
    // Builds one field name per floor code, numbered from 1; for example, a kFloorCodes of 3 would
    // give PL_NR1, PL_NR2 and PL_NR3.
    QStringList fields;
    for (int i = 1; i <= kFloorCodes; ++i)
        fields << QStringLiteral("PL_NR%1").arg(i);
    return fields;
}

QList<LicenseRules::Carrier> LicenseRules::carriers(const QString &folder, const QString &prefix, int licence)
{
    QList<Carrier> list;
    Table users(folder, prefix + QStringLiteral("_Users.db"));
    users.open();
    // The null test comes first, so a user with an empty ASCENSOR is never counted as carrying
    // licence 0.
    users.setFilter([licence](const Table &t) {
        return !t.isNull(QStringLiteral("ASCENSOR")) && t.integer(QStringLiteral("ASCENSOR")) == licence;
    });
    for (users.first(); !users.eof(); users.next())
        list << Carrier{users.text(QStringLiteral("N_USUARIO")), users.text(QStringLiteral("CODIGO")),
                        users.text(QStringLiteral("NOMBRE"))};
    return list;
}

void LicenseRules::beforeInsert(Table &table)
{
    // The count is taken before the new row starts, so once kMaxLicences rows exist no further row
    // is begun.
    if (table.recordCount() >= kMaxLicences)
        refuseQuietly(fullText());
}

void LicenseRules::newRecord(Table &table)
{
    // The search stops at kMaxLicences - 1, which matches the highest number valueError allows for
    // NUMERO.
    table.setInteger(kNumero, SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_License")),
                                                             kNumero, kMaxLicences - 1));
}

void LicenseRules::fieldLeft(Table &table, const QString &field)
{
    // Only a floor code field gets zero-filled here; every other field passes through unchanged.
    for (const QString &code : floorCodeFields())
        if (field.compare(code, Qt::CaseInsensitive) == 0)
            DeviceText::zeroFillField(table, code, 2);
}

void LicenseRules::checkSave(Table &table)
{
    // The description is trimmed first, so a description of only spaces counts as missing.
    if (table.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty())
        refuseWithInformation(Lang::text(QStringLiteral("F_License_NoDesc"), QStringLiteral("Insert description.")));
    // The fields are zero-filled again because a field can be set without ever being left, as the
    // command line may do.
    for (const QString &code : floorCodeFields())
        DeviceText::zeroFillField(table, code, 2);
}

void LicenseRules::checkDelete(Table &table)
{
    // Looks up the users whose ASCENSOR equals this licence's NUMERO. With none, the delete goes
    // ahead.
    const QList<Carrier> users = carriers(context().workFolder, prefix(), int(table.integer(kNumero)));
    if (users.isEmpty())
        return;
    // The refusal opens with lines of the F_License_MENSA0 text, then lists one tab-separated line
    // per carrier: number, code and name. The lines are joined with carriage returns.
    QStringList lines{Lang::lines(QStringLiteral("F_License_MENSA0"), 0, 2)};
    for (const Carrier &u : users)
        lines << u.number + QLatin1Char('\t') + u.code + QLatin1Char('\t') + u.name;
    refuse(lines.join(QLatin1Char('\r')));
}

QString LicenseRules::valueError(const QString &field, const QVariant &value) const
{
    // NUMERO must lie in 0 to kMaxLicences - 1, the same range newRecord draws from. A null number
    // passes.
    if (isField(field, "NUMERO") && !value.isNull() && (value.toInt() < 0 || value.toInt() >= kMaxLicences))
        return numberRange(kMaxLicences - 1);
    for (const QString &code : floorCodeFields())
        if (field.compare(code, Qt::CaseInsensitive) == 0 && !DeviceText::digitsOnly(value.toString().trimmed()))
            return Lang::text(QStringLiteral("F_License_FloorDigits"), QStringLiteral("a floor code is two figures"));
    return QString();
}

// --- floor codes -------------------------------------------------------------

void LiftCodeRules::beforeInsert(Table &table)
{
    if (table.recordCount() >= kMaxCodes)
        refuseQuietly(fullText());
}

void LiftCodeRules::newRecord(Table &table)
{
    table.setInteger(kNumero, SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Lift_Codes")),
                                                             kNumero, kMaxCodes - 1));
}

void LiftCodeRules::fieldLeft(Table &table, const QString &field)
{
    // PISO is raised to upper case when left, and PL_NR is zero-filled to two figures.
    if (isField(field, "PISO"))
        DeviceText::upperField(table, QStringLiteral("PISO"));
    else if (isField(field, "PL_NR"))
        DeviceText::zeroFillField(table, QStringLiteral("PL_NR"), 2);
}

void LiftCodeRules::checkSave(Table &table)
{
    DeviceText::upperField(table, QStringLiteral("PISO"));
    // PISO is upper-cased before the blank check, and both fields must be non-blank. PL_NR is
    // zero-filled only once the check has passed.
    if (table.text(QStringLiteral("PISO")).trimmed().isEmpty() || table.text(QStringLiteral("PL_NR")).trimmed().isEmpty())
        refuseQuietly(Lang::text(QStringLiteral("F_Lift_Cod_Incomplete"), QStringLiteral("A floor code needs a floor and a code.")));
    DeviceText::zeroFillField(table, QStringLiteral("PL_NR"), 2);
}

QString LiftCodeRules::valueError(const QString &field, const QVariant &value) const
{
    if (isField(field, "NUMERO") && !value.isNull() && (value.toInt() < 0 || value.toInt() >= kMaxCodes))
        return numberRange(kMaxCodes - 1);
    if (isField(field, "PISO")) {
        // The value is checked upper-cased, so "b1" passes here and is raised when the field is
        // left. A character such as '-' or a space is refused.
        for (const QChar c : value.toString().toUpper())
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
                return Lang::text(QStringLiteral("F_Lift_Cod_Floor"), QStringLiteral("a floor is letters and figures"));
    }
    if (isField(field, "PL_NR") && !DeviceText::digitsOnly(value.toString().trimmed()))
        return Lang::text(QStringLiteral("F_License_FloorDigits"), QStringLiteral("a floor code is two figures"));
    return QString();
}

// --- lift times ----------------------------------------------------------------

bool LiftTimeRules::bothTimesZero(const QString &folder, const QString &prefix)
{
    Table times(folder, prefix + QStringLiteral("_Lift_Time.db"));
    times.open();
    times.first();
    // A missing row counts as both times being zero.
    if (times.eof())
        return true;
    return times.integer(QStringLiteral("T_USER")) == 0 && times.integer(QStringLiteral("T_VISITOR")) == 0;
}

void LiftTimeRules::beforeInsert(Table &)
{
    // Always refused, so the table keeps its single row and can only be edited.
    refuseQuietly(Lang::text(QStringLiteral("F_Lift_T_OneRow"), QStringLiteral("The lift times are one row: change it.")));
}

void LiftTimeRules::checkDelete(Table &)
{
    refuseQuietly(Lang::text(QStringLiteral("F_Lift_T_OneRow"), QStringLiteral("The lift times are one row: change it.")));
}

void LiftTimeRules::checkSave(Table &table)
{
    for (const char *name : {"T_USER", "T_VISITOR"}) {
        const QString field = QLatin1String(name);
        // A null time becomes 0 first, so an empty field saves as zero. The value then goes
        // through the same valueError the command line uses, and a failure refuses the save.
        if (table.isNull(field))
            table.setInteger(field, 0);
        const QString why = valueError(field, table.value(field));
        if (!why.isEmpty())
            refuse(why);
    }
}

QString LiftTimeRules::valueError(const QString &field, const QVariant &value) const
{
    if (value.isNull())
        return QString();
    // T_USER must lie in 0 to kMaxResidentSeconds and T_VISITOR in 0 to kMaxVisitorMinutes. A null
    // passes here because checkSave sets it to 0 before checking.
    if (isField(field, "T_USER") && (value.toInt() < 0 || value.toInt() > kMaxResidentSeconds))
        return Lang::text(QStringLiteral("F_Lift_T_Residents"), QStringLiteral("Residents Time : from 0 to 255 seconds"));
    if (isField(field, "T_VISITOR") && (value.toInt() < 0 || value.toInt() > kMaxVisitorMinutes))
        return Lang::text(QStringLiteral("F_Lift_T_Visitors"), QStringLiteral("Visitors Time : from 0 to 4 minutes"));
    return QString();
}
