/*
 * Reads and writes a block's zone membership table `_Zones_aux` for the zone drawing, and the zone
 * pictures in `_Zones`. placements and savePlacements move icons, and setDirection sends a
 * direction change through ZoneAuxRules so its refusals apply. conflictingZones gives those rules
 * their check, and resetZone and resetAllZones restore template values from the system folder.
 * Every stored direction goes through directionOf, so it is compared as "E", "S", "D" or "X".
 * Writes that touch many rows run in one transaction, which is rolled back when a step throws.
 */
#include "editors/ZoneDrawing.h"

#include "editors/ZoneMembership.h"
#include "editors/ZoneRules.h"
#include "frame/Lang.h"
#include "platform/PictureFile.h"
#include "store/TableFamilies.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

#include <QHash>

namespace {

const QString kPalette = QString::fromLatin1(ZoneMembership::kPalette);

// Zero-pads to two digits: 5 gives "05" and 12 gives "12".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Runs `work` in one transaction of `table`, rolled back when it throws.
template <typename Work> void inTransaction(Table &table, Work work)
{
    table.beginTransaction();
    try {
        work();
        table.commit();
    } catch (...) {
        table.rollback();
        // After the rollback the exception is thrown again, so the caller still sees the failure
        // and no partial write stays.
        throw;
    }
}

// Maps each row's number field to its DESCRIPCION. When a number repeats, the last row read wins.
QHash<int, QString> descriptions(const EditorContext &c, const QString &suffix, const QString &numberField)
{
    QHash<int, QString> map;
    Table t(c.workFolder, c.tableFile(suffix));
    t.open();
    for (t.first(); !t.eof(); t.next())
        map.insert(int(t.integer(numberField)), t.text(QStringLiteral("DESCRIPCION")));
    return map;
}

} // namespace

QString ZoneDrawing::directionOf(const QString &stored)
{
    // Case and surrounding spaces are ignored, so " e " gives "E". Empty or unknown text such as
    // "Q" gives "X".
    const QString upper = stored.trimmed().toUpper();
    if (upper == QLatin1String("E") || upper == QLatin1String("S") || upper == QLatin1String("D"))
        return upper;
    return QStringLiteral("X");
}

QList<ZoneDrawing::Placement> ZoneDrawing::placements(const EditorContext &context, int zone)
{
    QList<Placement> list;
    Query q(context.workFolder);
    // Only visible rows are returned. Rows that refresh hid for deleted access points are left
    // out.
    q.setSql(QStringLiteral("SELECT * FROM \"%1\" where N_ZONA=:zone and ACCESO_VISIBLE=TRUE ORDER BY ACCESO")
                 .arg(context.tableFile(QStringLiteral("_Zones_aux"))));
    q.bind(QStringLiteral("zone"), zone);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Placement p;
        p.access = q.value(QStringLiteral("ACCESO")).toInt();
        p.direction = directionOf(q.value(QStringLiteral("E_S_D")).toString());
        // Any PARENT other than the palette name counts as on the picture, an empty one included.
        p.onPicture = q.value(QStringLiteral("PARENT")).toString() != kPalette;
        p.top = q.value(QStringLiteral("T")).toInt();
        p.left = q.value(QStringLiteral("L")).toInt();
        // A stored W or H of zero or less keeps the defaults 24 and 47.
        if (const int w = q.value(QStringLiteral("W")).toInt(); w > 0)
            p.width = w;
        if (const int h = q.value(QStringLiteral("H")).toInt(); h > 0)
            p.height = h;
        list << p;
    }
    return list;
}

void ZoneDrawing::savePlacements(const EditorContext &context, int zone, const QList<Placement> &placements)
{
    Table aux(context.workFolder, context.tableFile(QStringLiteral("_Zones_aux")));
    aux.open();
    inTransaction(aux, [&] {
        for (const Placement &p : placements) {
            // The key includes the zone, so rows of other zones are never touched. A placement
            // whose row is missing is skipped without error.
            if (!aux.locate({QStringLiteral("N_ZONA"), QStringLiteral("ACCESO")}, {zone, p.access}))
                continue;
            aux.edit();
            aux.setInteger(QStringLiteral("T"), p.top);
            aux.setInteger(QStringLiteral("L"), p.left);
            // Only position and parent are written here. Direction, width and height stay as
            // stored.
            aux.setText(QStringLiteral("PARENT"), p.onPicture ? QStringLiteral("Self") : kPalette);
            aux.post();
        }
    });
}

QList<int> ZoneDrawing::conflictingZones(const EditorContext &context, int zone, int access, const QString &direction)
{
    const QString wanted = directionOf(direction);
    // "X" means not used, so it conflicts with nothing.
    if (wanted == QLatin1String("X"))
        return {};
    Query q(context.workFolder);
    q.setSql(QStringLiteral("Select N_ZONA, E_S_D from \"%1\" where ACCESO=:access AND N_ZONA<>:zone ORDER BY N_ZONA")
                 .arg(context.tableFile(QStringLiteral("_Zones_aux"))));
    q.bind(QStringLiteral("access"), access);
    q.bind(QStringLiteral("zone"), zone);
    q.open();
    QList<int> zones;
    for (q.first(); !q.eof(); q.next()) {
        const QString other = directionOf(q.value(QStringLiteral("E_S_D")).toString());
        // With wanted "D", another zone holding "E" or "S" is in the way. With wanted "E", only a
        // zone holding "D" is. A zone holding "X" never conflicts.
        const bool inTheWay = wanted == QLatin1String("D")
                                  ? (other == QLatin1String("E") || other == QLatin1String("S"))
                                  : other == QLatin1String("D");
        if (inTheWay)
            zones << q.value(QStringLiteral("N_ZONA")).toInt();
    }
    return zones;
}

QString ZoneDrawing::conflictText(const QString &key, int zone)
{
    return Lang::text(key) + QStringLiteral(" :") + two(zone);
}

bool ZoneDrawing::setDirection(const EditorContext &context, int zone, int access, const QString &direction)
{
    ZoneAuxRules rules(context);
    Table aux(context.workFolder, context.tableFile(QStringLiteral("_Zones_aux")));
    aux.open();
    if (!aux.locate({QStringLiteral("N_ZONA"), QStringLiteral("ACCESO")}, {zone, access}))
        return false;
    // The rules are attached only after the row is found, and they are detached on both paths, so
    // their checks apply to this one post only.
    rules.attach(aux);
    try {
        aux.edit();
        aux.setText(QStringLiteral("E_S_D"), direction);
        aux.post();
    } catch (const Abort &) {
        rules.detach(aux);
        if (aux.state() != Table::State::Browse)
            aux.cancel();
        return false;
    }
    rules.detach(aux);
    return true;
}

void ZoneDrawing::resetZone(const EditorContext &context, int zone)
{
    Query q(context.systemFolder);
    // The rest values come from the system folder's M_ZONES_AUX rows of the same zone. Each
    // matching row of the block's table takes that template row's T, L, H and W.
    q.setSql(QStringLiteral("Select * from \"%1M_ZONES_AUX.db\" where N_ZONA=:zone").arg(context.systemFolder));
    q.bind(QStringLiteral("zone"), zone);
    q.open();
    Table aux(context.workFolder, context.tableFile(QStringLiteral("_Zones_aux")));
    aux.open();
    inTransaction(aux, [&] {
        for (q.first(); !q.eof(); q.next()) {
            if (!aux.locate({QStringLiteral("N_ZONA"), QStringLiteral("ACCESO")},
                            {zone, q.value(QStringLiteral("ACCESO")).toInt()}))
                continue;
            aux.edit();
            aux.setText(QStringLiteral("E_S_D"), QStringLiteral("X"));
            aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), false);
            aux.setText(QStringLiteral("PARENT"), kPalette);
            for (const char *field : {"T", "L", "H", "W"})
                aux.setValue(QLatin1String(field), q.value(QLatin1String(field)));
            aux.post();
        }
    });
}

void ZoneDrawing::resetAllZones(const EditorContext &context)
{
    // The whole table is replaced, every zone at once, not row by row.
    TableFamilies::replaceFromTemplate(context.workFolder, context.prefix(), QStringLiteral("_Zones_aux"),
                                       context.systemFolder, QStringLiteral("M_ZONES_AUX"));
}

QList<ZoneDrawing::Use> ZoneDrawing::uses(const EditorContext &context)
{
    const QHash<int, QString> access = descriptions(context, QStringLiteral("_Access"), QStringLiteral("NUMERO"));
    const QHash<int, QString> zones = descriptions(context, QStringLiteral("_Zones"), QStringLiteral("N_ZONA"));
    Query q(context.workFolder);
    q.setSql(QStringLiteral("Select N_ZONA, ACCESO, E_S_D from \"%1\" Order by ACCESO, N_ZONA")
                 .arg(context.tableFile(QStringLiteral("_Zones_aux"))));
    q.open();
    QList<Use> list;
    for (q.first(); !q.eof(); q.next()) {
        const QString direction = directionOf(q.value(QStringLiteral("E_S_D")).toString());
        // Rows that are not used ("X") are left out of the report.
        if (direction == QLatin1String("X"))
            continue;
        Use use;
        use.access = q.value(QStringLiteral("ACCESO")).toInt();
        use.zone = q.value(QStringLiteral("N_ZONA")).toInt();
        // An access point or zone missing from its table gets an empty description.
        use.accessDescription = access.value(use.access);
        use.zoneDescription = zones.value(use.zone);
        use.direction = direction;
        list << use;
    }
    return list;
}

QString ZoneDrawing::modeText(const QString &direction)
{
    const QString d = directionOf(direction);
    if (d == QLatin1String("E"))
        return QStringLiteral("INPUT ");
    if (d == QLatin1String("S"))
        return QStringLiteral("OUTPUT");
    if (d == QLatin1String("D"))
        return QStringLiteral("DUAL  ");
    // Reached only for "X", because directionOf maps every other text to it.
    return QStringLiteral("??????");
}

bool ZoneDrawing::setPictureOfAllZones(const EditorContext &context, const QString &path, QString *error)
{
    QString why;
    // The file is checked before any row changes, so a refused picture leaves every zone as it
    // was.
    if (!PictureFile::read(path, nullptr, &why)) {
        if (error)
            *error = Lang::text(QStringLiteral("F_Zona_PIC_BAD")) + QLatin1Char('\n') + why;
        return false;
    }
    Query q(context.workFolder);
    // There is no WHERE clause, so every zone row gets the same path.
    q.setSql(QStringLiteral("UPDATE \"%1\" SET SENDA_FOTO=:picture").arg(context.tableFile(QStringLiteral("_Zones"))));
    q.bind(QStringLiteral("picture"), path);
    q.exec();
    return true;
}

QString ZoneDrawing::pictureOf(const EditorContext &context, int zone)
{
    Table t(context.workFolder, context.tableFile(QStringLiteral("_Zones")));
    t.open();
    // An unknown zone gives an empty path.
    return t.locate({QStringLiteral("N_ZONA")}, {zone}) ? t.text(QStringLiteral("SENDA_FOTO")) : QString();
}
