/*
 * Implements the rules of the areas table and the widget-free operations of the areas editor. Each
 * area row carries 32 boolean flags Z0..Z31 marking its zones. The rules keep the flags a row had
 * when its edit began, so a save refuses only zones newly put in that are not defined. The Areas
 * functions read the zones, access points and zone usage tables into a tree and list free numbers
 * and addable zones. They change a row only through changeArea, which attaches an AreaRules
 * instance so addZones, quitZone and deleteArea meet the same refusals as the editor.
 */
#include "editors/AreaRules.h"

#include "editors/ZoneDrawing.h"
#include "frame/Lang.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

#include <QHash>
#include <QSet>

namespace {

constexpr int kAreas = 32;
constexpr int kZones = 32;

// Two-digit zero-padded number, e.g. 7 gives "07"; used in node texts and in the undefined-zone
// refusal.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString flag(int zone) { return QStringLiteral("Z%1").arg(zone); }

// A null flag counts as off, so a row whose Z fields were never set holds no zones.
bool flagOn(const Table &t, int zone) { return !t.isNull(flag(zone)) && t.boolean(flag(zone)); }

// A zone counts as defined when its zone row has a non-null DESCRIPCION.
QSet<int> definedZones(const EditorContext &c)
{
    QSet<int> set;
    Table zones(c.workFolder, c.tableFile(QStringLiteral("_Zones")));
    zones.open();
    for (zones.first(); !zones.eof(); zones.next())
        if (!zones.isNull(QStringLiteral("DESCRIPCION")))
            set.insert(int(zones.integer(QStringLiteral("N_ZONA"))));
    return set;
}

// Runs `change` on the area's row through the areas' rules; false when the
// rules refuse or the area does not exist.
template <typename Change> bool changeArea(const EditorContext &c, int area, Change change)
{
    // The rules object lives only for this call and is attached only after locate succeeds, so a
    // missing area returns false without involving the rules.
    AreaRules rules(c);
    Table t(c.workFolder, c.tableFile(QStringLiteral("_Group_Zones")));
    t.open();
    if (!t.locate({QStringLiteral("NUMERO")}, {area}))
        return false;
    rules.attach(t);
    // Only Abort, the refusal signal, is caught: the rules are detached and a pending edit is
    // cancelled so the row is back in browse state; other exceptions pass to the caller.
    try {
        change(t);
    } catch (const Abort &) {
        rules.detach(t);
        if (t.state() != Table::State::Browse)
            t.cancel();
        return false;
    }
    rules.detach(t);
    return true;
}

} // namespace

// --- rules -------------------------------------------------------------------------

QString AreaRules::typedDescription(const QString &text)
{
    // Works on a copy, one character at a time; e.g. "Hall-2" becomes "Hallx2". Only ASCII letters
    // and digits are kept, so accented letters also become "x".
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        const bool kept = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ';
        if (!kept)
            c = QLatin1Char('x');
    }
    return out;
}

void AreaRules::beforeInsert(Table &)
{
    // Refuses before a row is made; freeNumbers rereads the table on each call, and newRecord
    // still checks the list itself.
    if (Areas::freeNumbers(context()).isEmpty())
        refuse(Lang::text(QStringLiteral("F_GZ2_NO_FREE")));
}

void AreaRules::newRecord(Table &t)
{
    // Takes the lowest free number; e.g. with areas 0, 1 and 3 present the new area gets 2.
    const QList<int> free = Areas::freeNumbers(context());
    if (!free.isEmpty())
        t.setInteger(QStringLiteral("NUMERO"), free.first());
}

void AreaRules::fieldLeft(Table &t, const QString &field)
{
    // Only a non-null description is filtered, when the user leaves the field.
    if (field.compare(QLatin1String("DESCRIPCION"), Qt::CaseInsensitive) == 0 && !t.isNull(field))
        t.setText(QStringLiteral("DESCRIPCION"), typedDescription(t.text(QStringLiteral("DESCRIPCION"))));
}

void AreaRules::beforeEdit(Table &t)
{
    // Builds a 32-bit mask, bit n set when flag Zn is on; e.g. zones 0 and 5 give 0x21.
    m_storedZones = 0;
    for (int zone = 0; zone < kZones; ++zone)
        if (flagOn(t, zone))
            m_storedZones |= 1u << zone;
}

void AreaRules::checkSave(Table &t)
{
    // A new row has no stored zones, so every zone it holds must be defined; a mask left from an
    // earlier edit must not apply.
    if (t.state() == Table::State::Insert)
        m_storedZones = 0;
    if (t.isNull(QStringLiteral("NUMERO")))
        refuse(Lang::text(QStringLiteral("F_GZ2_NO_NUMBER")));
    // Trimmed, so a description of only spaces is refused like an empty one, and the uniqueness
    // check ignores leading and trailing spaces.
    const QString description = t.text(QStringLiteral("DESCRIPCION")).trimmed();
    if (description.isEmpty())
        refuse(Lang::text(QStringLiteral("F_GZ2_NO_NAME")));
    const qint64 number = t.integer(QStringLiteral("NUMERO"));
    {
        // Scans every row through a separate Table on the same file; the row being saved is passed
        // over by its number.
        Table others(context().workFolder, tableFile(QStringLiteral("_Group_Zones")));
        others.open();
        for (others.first(); !others.eof(); others.next())
            if (others.integer(QStringLiteral("NUMERO")) != number
                && others.text(QStringLiteral("DESCRIPCION")).trimmed().compare(description, Qt::CaseInsensitive) == 0)
                refuse(Lang::text(QStringLiteral("F_Area2_MEN00")) + QLatin1Char('\n')
                       + Lang::text(QStringLiteral("F_Area2_MEN01")));
    }
    // Defined zones are read once per save rather than once per flag.
    const QSet<int> defined = definedZones(context());
    // A zone that leaves its definition stays in an area until the zone
    // editor closes; only a zone being put into the area must be defined.
    for (int zone = 0; zone < kZones; ++zone)
        if (flagOn(t, zone) && !(m_storedZones & (1u << zone)) && !defined.contains(zone))
            refuse(Lang::text(QStringLiteral("F_GZ2_UNDEFINED")) + QStringLiteral(" :") + two(zone));
}

QString AreaRules::valueError(const QString &field, const QVariant &value) const
{
    // An empty value passes here, since a missing number is refused at save; "32", "-1" or "a" get
    // the range message.
    if (field.compare(QLatin1String("NUMERO"), Qt::CaseInsensitive) == 0 && !value.toString().isEmpty()) {
        bool ok = false;
        const int n = value.toString().toInt(&ok);
        if (!ok || n < 0 || n >= kAreas)
            return QStringLiteral("takes a number from 0 to %1").arg(kAreas - 1);
    }
    return QString();
}

QString AreaRules::repeatedKeyText() const { return Lang::text(QStringLiteral("F_GZ2_REPEATED")); }

// --- what the areas editor shows ----------------------------------------------------

QString Areas::nodeText(int number, const QString &description) { return two(number) + QLatin1Char(' ') + description; }

QString Areas::accessText(const AccessNode &access)
{
    // Direction "E" shows as (I), "S" as (O), and any other value as (D).
    const QString letter = access.direction == QLatin1String("E")   ? QStringLiteral("(I)")
                           : access.direction == QLatin1String("S") ? QStringLiteral("(O)")
                                                                    : QStringLiteral("(D)");
    return nodeText(access.access, access.description) + letter;
}

QList<Areas::AreaNode> Areas::tree(const EditorContext &c)
{
    // Zone and access point descriptions are looked up by number; a number absent from its table
    // gives an empty description.
    QHash<int, QString> zoneNames;
    {
        Table zones(c.workFolder, c.tableFile(QStringLiteral("_Zones")));
        zones.open();
        for (zones.first(); !zones.eof(); zones.next())
            zoneNames.insert(int(zones.integer(QStringLiteral("N_ZONA"))), zones.text(QStringLiteral("DESCRIPCION")));
    }
    QHash<int, QString> accessNames;
    {
        Table access(c.workFolder, c.tableFile(QStringLiteral("_Access")));
        access.open();
        for (access.first(); !access.eof(); access.next())
            accessNames.insert(int(access.integer(QStringLiteral("NUMERO"))), access.text(QStringLiteral("DESCRIPCION")));
    }
    // The access points each zone uses, read once for every area.
    QHash<int, QList<AccessNode>> used;
    {
        // Rows come ordered by zone, then access point, so each zone's list is in access order;
        // the stored E_S_D goes through ZoneDrawing::directionOf, and "X" drops the row.
        Query q(c.workFolder);
        q.setSql(QStringLiteral("Select N_ZONA, ACCESO, E_S_D from \"%1\" Order by N_ZONA, ACCESO")
                     .arg(c.tableFile(QStringLiteral("_Zones_aux"))));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString direction = ZoneDrawing::directionOf(q.value(QStringLiteral("E_S_D")).toString());
            if (direction == QLatin1String("X"))
                continue;
            const int access = q.value(QStringLiteral("ACCESO")).toInt();
            used[q.value(QStringLiteral("N_ZONA")).toInt()] << AccessNode{access, accessNames.value(access), direction};
        }
    }
    QList<AreaNode> areas;
    // Each area is read once; a flagged zone with no zone row shows an empty description, and a
    // zone absent from the usage rows gets an empty access list.
    Table t(c.workFolder, c.tableFile(QStringLiteral("_Group_Zones")));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        AreaNode area;
        area.number = int(t.integer(QStringLiteral("NUMERO")));
        area.description = t.text(QStringLiteral("DESCRIPCION"));
        for (int zone = 0; zone < kZones; ++zone)
            if (flagOn(t, zone))
                area.zones << ZoneNode{zone, zoneNames.value(zone), used.value(zone)};
        areas << area;
    }
    return areas;
}

QList<int> Areas::freeNumbers(const EditorContext &c)
{
    // E.g. with areas 0 and 2 taken, the result begins 1, 3, 4 and runs to 31.
    QSet<int> taken;
    Table t(c.workFolder, c.tableFile(QStringLiteral("_Group_Zones")));
    t.open();
    for (t.first(); !t.eof(); t.next())
        taken.insert(int(t.integer(QStringLiteral("NUMERO"))));
    QList<int> free;
    for (int n = 0; n < kAreas; ++n)
        if (!taken.contains(n))
            free << n;
    return free;
}

QList<Areas::ZoneNode> Areas::zonesToAdd(const EditorContext &c, int area)
{
    QSet<int> inArea;
    {
        Table t(c.workFolder, c.tableFile(QStringLiteral("_Group_Zones")));
        t.open();
        // An area that does not exist leaves the set empty, so every defined zone is listed.
        if (t.locate({QStringLiteral("NUMERO")}, {area}))
            for (int zone = 0; zone < kZones; ++zone)
                if (flagOn(t, zone))
                    inArea.insert(zone);
    }
    QList<ZoneNode> list;
    Table zones(c.workFolder, c.tableFile(QStringLiteral("_Zones")));
    zones.open();
    for (zones.first(); !zones.eof(); zones.next()) {
        const int zone = int(zones.integer(QStringLiteral("N_ZONA")));
        if (!zones.isNull(QStringLiteral("DESCRIPCION")) && !inArea.contains(zone))
            list << ZoneNode{zone, zones.text(QStringLiteral("DESCRIPCION")), {}};
    }
    return list;
}

bool Areas::addZones(const EditorContext &c, int area, const QList<int> &zones)
{
    // Zones outside 0..31 are skipped, and a zone already in the area is set again unchanged; the
    // post goes through the attached rules, so a refusal makes the whole call return false.
    return changeArea(c, area, [&](Table &t) {
        t.edit();
        for (int zone : zones)
            if (zone >= 0 && zone < kZones)
                t.setBoolean(flag(zone), true);
        t.post();
    });
}

bool Areas::quitZone(const EditorContext &c, int area, int zone)
{
    // Clearing a flag cannot trip the undefined-zone check, which looks only at flags switched on.
    return changeArea(c, area, [&](Table &t) {
        t.edit();
        t.setBoolean(flag(zone), false);
        t.post();
    });
}

bool Areas::deleteArea(const EditorContext &c, int area)
{
    // The delete goes through the attached rules like the other changes; AreaRules overrides no
    // checkDelete.
    return changeArea(c, area, [](Table &t) { t.deleteRecord(); });
}
