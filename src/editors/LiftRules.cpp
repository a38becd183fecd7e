/*
 * Enforces the lift editor's rules and keeps the lift's floor relays and access point links in
 * step with the block's other tables. A save needs a description, zero-fills the offset, derives
 * the floor relays as offset plus each floor from first to last, and clears the flags A00..A31 of
 * access points missing from _Access. After a save the lift's relay usage rows are replaced; after
 * a delete they are released. When the editor closes, assignLiftGroups writes each access point's
 * LIFT_GRUPO from the first lift that flags it.
 */
#include "editors/LiftRules.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QSet>

namespace {

const QString kOffset = QStringLiteral("OFFSET");
const QString kFirst = QStringLiteral("PLANTA_START");
const QString kLast = QStringLiteral("PLANTA_END");
constexpr int kFlags = 32;

// Reads every non-null NUMERO of the block's _Access table into a set, so a row without a number
// never counts as access point 0.
QSet<int> accessNumbers(const QString &folder, const QString &prefix)
{
    QSet<int> numbers;
    Table access(folder, prefix + QStringLiteral("_Access.db"));
    access.open();
    for (access.first(); !access.eof(); access.next())
        if (!access.isNull(QStringLiteral("NUMERO")))
            numbers.insert(int(access.integer(QStringLiteral("NUMERO"))));
    return numbers;
}

// Clears the flags of missing access points in the record buffer.
bool clearFlags(Table &lift, const QSet<int> &existing)
{
    bool changed = false;
    // Covers access points 0..31, one flag each, named by flagField ("A00".."A31").
    for (int n = 0; n < kFlags; ++n) {
        const QString flag = LiftRules::flagField(n);
        if (lift.boolean(flag) && !existing.contains(n)) {
            // Edit is entered only from Browse, so a buffer already in Insert or Edit, as during
            // checkSave, is changed in place.
            if (lift.state() == Table::State::Browse)
                lift.edit();
            lift.setBoolean(flag, false);
            changed = true;
        }
    }
    return changed;
}

} // namespace

QStringList LiftRules::floorRelays(const QString &offset, const QVariant &first, const QVariant &last)
{
    QStringList relays;
    bool ok = false;
    // A blank or non-numeric offset gives no relays. Example: offset "010", first 2, last 4 gives
    // "012", "013", "014"; a last floor below the first runs the loop zero times.
    const int base = offset.trimmed().toInt(&ok);
    if (!ok || first.isNull() || last.isNull())
        return relays;
    for (int f = first.toInt(); f <= last.toInt(); ++f)
        relays << SharedTables::zeroFill(QString::number(base + f), 3);
    return relays;
}

QString LiftRules::flagField(int number)
{
    if (number < 0 || number >= kFlags)
        return QString();
    // Example: 4 gives "A04"; a number outside 0..31 gives an empty name.
    return QStringLiteral("A%1").arg(number, 2, 10, QLatin1Char('0'));
}

bool LiftRules::clearMissingAccessFlags(Table &lift, const QString &folder, const QString &prefix)
{
    // With no row to stand on there is nothing to clear.
    if (lift.isEmpty() || lift.eof())
        return false;
    if (!clearFlags(lift, accessNumbers(folder, prefix)))
        return false;
    // The row is posted only when a flag was actually cleared, so an unchanged lift is not
    // written.
    lift.post();
    return true;
}

void LiftRules::assignLiftGroups(const QString &folder, const QString &prefix)
{
    // The offset of the first lift listing each access point.
    QHash<int, QString> groupOf;
    {
        // Lifts are read in table order and the first lift flagging point n wins. Example: lifts
        // with offsets "010" then "020" both flag A03, so access point 3 gets "010".
        Table lifts(folder, prefix + QStringLiteral("_Lift.db"));
        lifts.open();
        for (lifts.first(); !lifts.eof(); lifts.next())
            for (int n = 0; n < kFlags; ++n)
                if (!groupOf.contains(n) && lifts.boolean(flagField(n)))
                    groupOf.insert(n, lifts.text(kOffset));
    }
    Table access(folder, prefix + QStringLiteral("_Access.db"));
    access.open();
    // All LIFT_GRUPO changes are written in one transaction; any exception rolls every change back
    // and is rethrown to the caller.
    access.beginTransaction();
    try {
        for (access.first(); !access.eof(); access.next()) {
            // An access point that no lift flags gets an empty group from value()'s default.
            const QString group = groupOf.value(int(access.integer(QStringLiteral("NUMERO"))));
            // Rows that already hold the right group are skipped, so only real changes are
            // written.
            if (access.text(QStringLiteral("LIFT_GRUPO")) == group)
                continue;
            access.edit();
            access.setText(QStringLiteral("LIFT_GRUPO"), group);
            access.post();
        }
        access.commit();
    } catch (...) {
        access.rollback();
        throw;
    }
}

void LiftRules::fieldLeft(Table &table, const QString &field)
{
    // Leaving the offset pads it to three figures at once.
    if (field.compare(kOffset, Qt::CaseInsensitive) == 0)
        DeviceText::zeroFillField(table, kOffset, 3);
}

void LiftRules::checkSave(Table &table)
{
    if (table.text(QStringLiteral("DESCRIPCION")).trimmed().isEmpty())
        refuse(Lang::text(QStringLiteral("F_Lifts2_NoDesc0"), QStringLiteral("Insert : ")) + QLatin1Char('\r')
               + Lang::text(QStringLiteral("F_Lifts2_NoDesc1"), QStringLiteral("Description")));
    // Padded again here so an offset typed without leaving the field is still saved with three
    // figures.
    DeviceText::zeroFillField(table, kOffset, 3);
    // The floor relays must stay relay numbers of three figures.
    const QStringList relays = floorRelays(table.text(kOffset), table.value(kFirst), table.value(kLast));
    // Only the last relay is checked because the relays ascend. Example: offset 990 with floors
    // 0..12 ends at "1002", four figures, and is refused.
    if (!relays.isEmpty() && relays.last().size() > 3)
        refuse(Lang::text(QStringLiteral("F_Lifts2_Range"),
                          QStringLiteral("The floor relays go beyond relay 999: lower the offset or the last floor.")));
    // Flags are cleared in the buffer being saved and not posted here; the save itself writes
    // them.
    clearFlags(table, accessNumbers(context().workFolder, prefix()));
}

void LiftRules::saved(Table &table)
{
    const QString who = table.text(QStringLiteral("NUMERO"));
    // The lift is identified by its NUMERO as the usage owner.
    recordFloorRelays(who, floorRelays(table.text(kOffset), table.value(kFirst), table.value(kLast)));
}

void LiftRules::deleted(const QVariantMap &row)
{
    // An empty relay list only releases the deleted lift's usage rows.
    recordFloorRelays(row.value(QStringLiteral("NUMERO")).toString(), {});
}

void LiftRules::recordFloorRelays(const QString &who, const QStringList &relays) const
{
    const QString kind = QLatin1String(kUsageKind);
    // Every usage row of kind "5" held by this lift is released first, so relays that fell out of
    // the floor range disappear. This call is outside the try, so an error here reaches the
    // caller.
    SharedTables::releaseDeviceUsage(context().workFolder, prefix(), QStringLiteral("B"), who, kind);
    // The lift is saved whatever happens to its usage rows.
    try {
        for (const QString &relay : relays)
            SharedTables::recordDeviceUsage(context().workFolder, prefix(), QStringLiteral("B"), relay, kind, who);
    } catch (const EngineError &) {
    }
}

void LiftRules::closeRules() { assignLiftGroups(context().workFolder, prefix()); }

QString LiftRules::valueError(const QString &field, const QVariant &value) const
{
    if (field.compare(kOffset, Qt::CaseInsensitive) == 0 && !DeviceText::digitsOr(value.toString(), QStringLiteral(" ")))
        return Lang::text(QStringLiteral("F_Lifts2_Digits"), QStringLiteral("only figures"));
    if ((field.compare(kFirst, Qt::CaseInsensitive) == 0 || field.compare(kLast, Qt::CaseInsensitive) == 0)
        && !value.isNull() && (value.toInt() < 0 || value.toInt() > kLastRelay))
        return Lang::text(QStringLiteral("F_Lifts2_Floor"), QStringLiteral("a floor from 0 to 999"));
    // Any three-letter field starting with A is taken as an access flag; mid(1) turns "A04" into
    // 4. Only setting a flag is checked, so clearing always passes.
    if (field.startsWith(QLatin1Char('A'), Qt::CaseInsensitive) && field.size() == 3 && value.toBool()) {
        const int n = field.mid(1).toInt();
        if (!accessNumbers(context().workFolder, prefix()).contains(n))
            return Lang::text(QStringLiteral("F_Lifts2_NoAccess"), QStringLiteral("no such access point"));
    }
    return QString();
}
