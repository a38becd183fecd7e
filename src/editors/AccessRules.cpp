/*
 * Applies the editing rules of the access-point table: it checks each typed value, derives the
 * secondary reader, H and W from TIPO, and zero-fills the two relay numbers. After a save or
 * delete it rewrites the access point's rows in the shared relay-usage table. AccessTypes maps
 * type indexes 0 to kCount - 1 to captions of the current language through keys "ACCESS_T<n>" and
 * to the fixed rows of kTypes. Closing the rules clears lift flags of access points that no longer
 * exist. testLines lists, for one access point or all of them, the zones that use it and the lifts
 * that name it.
 */
#include "editors/AccessRules.h"

#include "editors/ZoneMembership.h"
#include "frame/Lang.h"
#include "store/InstallationFile.h"
#include "store/SharedTables.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

#include <QHash>
#include <QSet>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

const QString kNumber = QStringLiteral("NUMERO");
const QString kType = QStringLiteral("TIPO");
const QString kReader = QStringLiteral("LECTOR_SECUNDARIO");
const QString kLockRelay = QStringLiteral("ABREPUERTAS_R_NUM");
const QString kAlarmRelay = QStringLiteral("SENSOR_PUERTA_ABIERTA_REL");
const QString kLockKind = QStringLiteral("1");
const QString kAlarmKind = QStringLiteral("2");

// One row of kTypes, indexed by the access type's index.
struct TypeRow {
    int reader; // secondary reader type, -1 none
    int height;
    int family;
};

// Secondary reader, icon height and picture family of ACCESS_T0 .. ACCESS_T13.
constexpr TypeRow kTypes[AccessTypes::kCount] = {
    {-1, 47, 0}, {8, 47, 0},  {9, 47, 0},  {11, 47, 0}, {-1, 62, 1}, {8, 62, 1},  {9, 62, 1},
    {11, 62, 1}, {-1, 24, 2}, {-1, 24, 3}, {-1, 24, 4}, {-1, 24, 5}, {-1, 47, 6}, {-1, 47, 6},
};

// Guards each lookup into kTypes, whose size is AccessTypes::kCount.
bool validIndex(int index) { return index >= 0 && index < AccessTypes::kCount; }

// A relay number as typed: one to three characters, each a digit or "F".
bool isDeviceNumber(const QString &text)
{
    // "F", "12" and "1f2" pass, because lower case is folded; "" and "1234" fail.
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar ch : text)
        if (!ch.isDigit() && ch.toUpper() != QLatin1Char('F'))
            return false;
    return true;
}

// "HHMM" with hours 00..23 and minutes 00..59.
bool isTime(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    // "2359" passes and "2400" fails, because 24 is not below 24.
    return text.left(2).toInt() < 24 && text.mid(2).toInt() < 60;
}

// 3 gives "03"; numbers of three or more digits keep all their digits.
QString two(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString directionWord(const QString &code)
{
    const QString c = code.toUpper();
    QString word;
    if (c == QLatin1String("E"))
        word = T("F_Accesos_DirIn");
    else if (c == QLatin1String("S"))
        word = T("F_Accesos_DirOut");
    else if (c == QLatin1String("D"))
        word = T("F_Accesos_DirDual");
    else
        return QStringLiteral("??????");
    // Padded to six characters so the test lines stay in columns. An unknown code returns six
    // question marks, the same width.
    return word.leftJustified(6);
}

// The set of every NUMERO in the block's _Access table, used by cleanLifts to find flags of access
// points that are gone.
QSet<qint64> accessNumbers(const EditorContext &c)
{
    QSet<qint64> set;
    Table t(c.workFolder, c.tableFile(QStringLiteral("_Access")));
    t.open();
    for (t.first(); !t.eof(); t.next())
        set.insert(t.integer(kNumber));
    return set;
}

bool rowExists(const EditorContext &c, const QString &suffix, const QString &field, qint64 value)
{
    Table t(c.workFolder, c.tableFile(suffix));
    t.open();
    return t.locate({field}, {value});
}

} // namespace

// --- access types ---------------------------------------------------------------

QString AccessTypes::key(int index) { return QStringLiteral("ACCESS_T%1").arg(index); }

// Compares captions of the current language, so indexOf finds a type only when it is spelled in
// that language.
QString AccessTypes::text(int index) { return Lang::text(key(index)); }

int AccessTypes::indexOf(const QString &typeText)
{
    // An empty type never matches, even if some caption were empty.
    if (typeText.isEmpty())
        return -1;
    for (int i = 0; i < kCount; ++i)
        if (text(i) == typeText)
            return i;
    return -1;
}

QList<int> AccessTypes::offered(int blockType)
{
    // Block type 2 offers types 8 to 13, and type 3 offers types 0 and 4. Any other type,
    // including 0 after an unreadable file, offers all kCount types.
    if (blockType == 2)
        return {8, 9, 10, 11, 12, 13};
    if (blockType == 3)
        return {0, 4};
    QList<int> all;
    for (int i = 0; i < kCount; ++i)
        all << i;
    return all;
}

// Out-of-range indexes give -1 for reader and family and 0 for height.
int AccessTypes::secondaryReader(int index) { return validIndex(index) ? kTypes[index].reader : -1; }
int AccessTypes::iconHeight(int index) { return validIndex(index) ? kTypes[index].height : 0; }
int AccessTypes::family(int index) { return validIndex(index) ? kTypes[index].family : -1; }

// --- relay status -----------------------------------------------------------------

// --- rules ----------------------------------------------------------------------------

AccessRules::AccessRules(const EditorContext &context) : EditorRules(context)
{
    try {
        // The block type is read once here; valueError uses it to limit TIPO.
        m_blockType = InstallationFile(context.workFolder, context.installation).blockType(context.block);
    } catch (const std::exception &) {
        m_blockType = 0; // an unreadable installation file offers every type
    }
}

void AccessRules::applyType(Table &table)
{
    const int index = AccessTypes::indexOf(table.text(kType));
    // An unknown type resets H to 0 and W to the icon width, but leaves the secondary reader as it
    // was.
    if (index < 0) {
        table.setInteger(QStringLiteral("H"), 0);
        table.setInteger(QStringLiteral("W"), AccessTypes::kIconWidth);
        return;
    }
    const int reader = AccessTypes::secondaryReader(index);
    // Type 1 names reader 8, so the field gets the caption of ACCESS_T8. Type 0 has reader -1 and
    // gets an empty text.
    table.setText(kReader, reader < 0 ? QString() : AccessTypes::text(reader));
    table.setInteger(QStringLiteral("H"), AccessTypes::iconHeight(index));
    table.setInteger(QStringLiteral("W"), AccessTypes::kIconWidth);
}

void AccessRules::fieldLeft(Table &table, const QString &field)
{
    // Field names are matched without regard to case, since they may arrive in any case.
    if (field.compare(kType, Qt::CaseInsensitive) == 0)
        applyType(table);
    else if (field.compare(kLockRelay, Qt::CaseInsensitive) == 0 ||
             field.compare(kAlarmRelay, Qt::CaseInsensitive) == 0)
        if (!table.isNull(field))
            table.setText(field, SharedTables::zeroFill(table.text(field), 3));
}

// The usage rows stay while the row is in edit: they are rewritten after the
// save, so an edit that is cancelled keeps the relays recorded.
void AccessRules::beforeEdit(Table &table)
{
    // Holds the number as it was before the edit, or nothing for a new row, so saved can see a
    // changed number.
    m_editing = table.isNull(kNumber) ? std::nullopt : std::optional<qint64>(table.integer(kNumber));
}

void AccessRules::checkSave(Table &table)
{
    // Type and number are both required; the other checks follow these two.
    if (table.isNull(kType))
        refuse(T("F_Accesos_MBeforeP1"));
    if (table.isNull(kNumber))
        refuse(T("F_Accesos_MBeforeP2"));
    for (const QString &field : {kLockRelay, kAlarmRelay})
        if (!table.isNull(field))
            table.setText(field, SharedTables::zeroFill(table.text(field), 3));
    // A row saved again takes the derived fields of its type; a type of
    // another language keeps what it has.
    if (AccessTypes::indexOf(table.text(kType)) >= 0)
        applyType(table);
}

// Both kinds of the access point are released and recorded again in one
// transaction of the relays' usage table: one write to the disk, and a
// failure leaves the old rows.
void AccessRules::rewriteUsage(const QString &who, const QString &lockRelay, const QString &alarmRelay) const
{
    const EditorContext &c = context();
    // Every usage row written here uses side "B".
    const QString side = QStringLiteral("B");
    Table usage(c.workFolder, SharedTables::usageTable(prefix(), side));
    usage.open();
    usage.beginTransaction();
    try {
        // Narrows the table to this access point's rows of the lock and alarm kinds, leaving its
        // other kinds alone.
        usage.setFilter([&who](const Table &t) {
            const QString item = t.text(QStringLiteral("ITEM"));
            return t.text(QStringLiteral("WHO")) == who && (item == kLockKind || item == kAlarmKind);
        });
        // There is no next() here: each pass deletes the record under the cursor until the
        // filtered set reports eof.
        for (usage.first(); !usage.eof();)
            usage.deleteRecord();
        // The filter is dropped before the new rows are recorded.
        usage.setFilter(nullptr);
        // The records below join this transaction (one connection per file).
        if (!lockRelay.isEmpty())
            SharedTables::recordDeviceUsage(c.workFolder, prefix(), side, lockRelay, kLockKind, who);
        if (!alarmRelay.isEmpty())
            SharedTables::recordDeviceUsage(c.workFolder, prefix(), side, alarmRelay, kAlarmKind, who);
        usage.commit();
    } catch (...) {
        usage.rollback();
        throw;
    }
}

void AccessRules::saved(Table &table)
{
    const qint64 number = table.integer(kNumber);
    // A number changed from the command line: the old number's relays go.
    if (m_editing && *m_editing != number)
        rewriteUsage(QString::number(*m_editing), QString(), QString());
    m_editing.reset();
    rewriteUsage(QString::number(number), table.text(kLockRelay), table.text(kAlarmRelay));
}

void AccessRules::deleted(const QVariantMap &row)
{
    const QVariant number = row.value(kNumber);
    // A deleted row without a number has nothing recorded to release.
    if (!number.isNull())
        rewriteUsage(QString::number(number.toLongLong()), QString(), QString());
}

void AccessRules::closeRules()
{
    // Zones are refreshed only when m_refreshZones is set; lift flags are cleaned on every close.
    if (m_refreshZones) {
        ZoneMembership::refresh(context());
        ZoneMembership::removeUndefinedZonesFromAreas(context());
    }
    cleanLifts(context());
}

QString AccessRules::valueError(const QString &field, const QVariant &value) const
{
    if (value.isNull())
        return QString();
    const QString f = field.toUpper();
    // 0 to 31 matches the 32 lift flags A00 to A31 that testLines and cleanLifts read.
    if (f == kNumber && (value.toInt() < 0 || value.toInt() > 31))
        return QStringLiteral("an access point number is 0 to 31");
    if (f == kType) {
        const int index = AccessTypes::indexOf(value.toString());
        // An unknown caption gives index -1, which no offered list contains, so it is refused with
        // the list of allowed types.
        if (!AccessTypes::offered(m_blockType).contains(index)) {
            QStringList names;
            for (int i : AccessTypes::offered(m_blockType))
                names << AccessTypes::text(i);
            return QStringLiteral("the types of this block are: ") + names.join(QStringLiteral(", "));
        }
    }
    // Any value typed into a derived field is refused; only applyType sets these fields.
    if (f == kReader || f == QLatin1String("H") || f == QLatin1String("W"))
        return QStringLiteral("follows from TIPO");
    if (f == QLatin1String("ABREPUERTAS") && value.toString() != QLatin1String("Panel") &&
        value.toString() != QLatin1String("Relay"))
        return QStringLiteral("Panel or Relay");
    if ((f == kLockRelay || f == kAlarmRelay) && !isDeviceNumber(value.toString()))
        return QStringLiteral("a relay number is up to 3 digits, F for all ten");
    if ((f == QLatin1String("ABREPUERTAS_R_TEMP") || f == QLatin1String("SENSOR_PUERTA_ABIERTA_T")) &&
        (value.toInt() < 0 || value.toInt() > 999))
        return QStringLiteral("a door time is 0 to 999 seconds");
    if ((f == QLatin1String("CODIGO_PIN_DE") || f == QLatin1String("CODIGO_PIN_HASTA") ||
         f == QLatin1String("TRADE_START") || f == QLatin1String("TRADE_END")) &&
        !isTime(value.toString()))
        return QStringLiteral("a time is HHMM");
    // The timetable must already exist as a NUMERO in the block's _Timetables table.
    if (f == QLatin1String("HORARIO") &&
        !rowExists(context(), QStringLiteral("_Timetables"), QStringLiteral("NUMERO"), value.toLongLong()))
        return QStringLiteral("no timetable %1 in this block").arg(value.toLongLong());
    return QString();
}

QString AccessRules::repeatedKeyText() const { return T("F_Accesos_MErr"); }

RelayStatus AccessRules::relayStatus(const EditorContext &context, const QString &device, const QString &who,
                                     const QString &kind)
{
    return RelayStatus::of(context.workFolder, context.prefix(), device, who, kind);
}

// Access names and lift summaries are loaded once into hashes, so each line is built without
// another table lookup.
QStringList AccessRules::testLines(const EditorContext &context, std::optional<int> access, bool lifts)
{
    const QString caption = T("F_Accesos_L_ACCESO_caption");
    QHash<qint64, QString> accessNames;
    QHash<qint64, QString> liftSummary;
    {
        Table t(context.workFolder, context.tableFile(QStringLiteral("_Access")));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            const qint64 n = t.integer(kNumber);
            accessNames.insert(n, t.text(QStringLiteral("DESCRIPCION")));
            // LIFT_GRUPO 2 with LIFT_USR set and LIFT_VISIT clear gives "OFFSET=2 UX".
            liftSummary.insert(n, QStringLiteral("OFFSET=") + t.text(QStringLiteral("LIFT_GRUPO")) + QLatin1Char(' ') +
                                      (t.boolean(QStringLiteral("LIFT_USR")) ? QLatin1Char('U') : QLatin1Char('X')) +
                                      (t.boolean(QStringLiteral("LIFT_VISIT")) ? QLatin1Char('V') : QLatin1Char('X')));
        }
    }
    QHash<qint64, QString> zoneNames;
    {
        Table t(context.workFolder, context.tableFile(QStringLiteral("_Zones")));
        t.open();
        for (t.first(); !t.eof(); t.next())
            zoneNames.insert(t.integer(QStringLiteral("N_ZONA")), t.text(QStringLiteral("DESCRIPCION")));
    }
    QStringList lines;
    Query q(context.workFolder);
    // Only zone rows with a direction of E, S or D count as uses.
    const QString used = QStringLiteral("(E_S_D=\"E\" or E_S_D=\"S\" or E_S_D=\"D\")");
    // With an access point given, "ACCESO=:a and " goes before the direction test and :a is bound
    // below; otherwise every access point is listed.
    q.setSql(QStringLiteral("Select N_ZONA,ACCESO,E_S_D from \"%1\" where %2%3 Order by ACCESO,N_ZONA")
                 .arg(context.tableFile(QStringLiteral("_Zones_aux")),
                      access ? QStringLiteral("ACCESO=:a and ") : QString(), used));
    if (access)
        q.bind(QStringLiteral("a"), *access);
    q.open();
    // The "not used" line is added when no zone uses the access point, and the lift lines can
    // still follow it.
    if (q.isEmpty())
        lines << T("F_Accesos_MUsado3");
    for (q.first(); !q.eof(); q.next()) {
        const qint64 a = q.value(QStringLiteral("ACCESO")).toLongLong();
        const qint64 z = q.value(QStringLiteral("N_ZONA")).toLongLong();
        lines << caption + QStringLiteral(" = ") + two(a) + QLatin1Char(' ') + accessNames.value(a) + QLatin1Char(' ') +
                     T("F_Accesos_MUsado1") + QStringLiteral(" = ") + two(z) + QLatin1Char(' ') + zoneNames.value(z) +
                     QLatin1Char(' ') + T("F_Accesos_MUsado2") + QStringLiteral(" = ") +
                     directionWord(q.text(QStringLiteral("E_S_D")));
    }
    if (!lifts)
        return lines;
    Table lift(context.workFolder, context.tableFile(QStringLiteral("_Lift")));
    lift.open();
    for (lift.first(); !lift.eof(); lift.next()) {
        // Each lift row is checked for flags A00 to A31; a given access point keeps only its own
        // flag.
        for (int n = 0; n < 32; ++n) {
            if (access && *access != n)
                continue;
            const QString flag = QLatin1Char('A') + two(n);
            if (lift.isNull(flag) || !lift.boolean(flag))
                continue;
            lines << caption + QStringLiteral(" = ") + two(n) + QLatin1Char(' ') + accessNames.value(n) +
                         QLatin1Char(' ') + liftSummary.value(n) + QStringLiteral(" ----> ") +
                         lift.text(QStringLiteral("DESCRIPCION"));
        }
    }
    return lines;
}

// Returns the number of lift rows changed: if access 5 was deleted and one lift row has A05 set,
// that flag is cleared and 1 is returned.
int AccessRules::cleanLifts(const EditorContext &context)
{
    const QSet<qint64> existing = accessNumbers(context);
    Table lift(context.workFolder, context.tableFile(QStringLiteral("_Lift")));
    lift.open();
    int changed = 0;
    lift.beginTransaction();
    try {
        for (lift.first(); !lift.eof(); lift.next()) {
            QStringList gone;
            for (int n = 0; n < 32; ++n) {
                const QString flag = QLatin1Char('A') + two(n);
                if (!existing.contains(n) && !lift.isNull(flag) && lift.boolean(flag))
                    gone << flag;
            }
            if (gone.isEmpty())
                continue;
            lift.edit();
            for (const QString &flag : gone)
                lift.setBoolean(flag, false);
            lift.post();
            ++changed;
        }
        // All lift rows are committed in one transaction; any failure rolls every change back and
        // rethrows.
        lift.commit();
    } catch (...) {
        lift.rollback();
        throw;
    }
    return changed;
}

QString AccessRules::deleteQuestion(int number, const QString &description)
{
    // The confirmation text reads as caption, two-digit number, description, then the question.
    return T("F_Accesos_L_ACCESO_caption") + QLatin1Char(' ') + two(number) + QLatin1Char(' ') + description +
           QLatin1Char(' ') + T("F_Accesos_MDelete1");
}
