/*
 * Keeps a block's `_Zones_aux` in step with `_Access` and `_Zones`. refresh compares each
 * membership row's ACCESO with the existing access point numbers. removeUndefinedZonesFromAreas
 * clears, in `_Group_Zones`, the flags of zones that have no description. Each one writes in a
 * single transaction that is rolled back when a step throws.
 */
#include "editors/ZoneMembership.h"

#include "store/engine/Table.h"

#include <QSet>

namespace {

constexpr int kIconWidth = 24;
constexpr int kIconHeight = 47;

// Without a keep function every row's number is collected.
QSet<qint64> numbers(const EditorContext &c, const QString &suffix, const QString &field,
                     const std::function<bool(const Table &)> &keep = {})
{
    QSet<qint64> set;
    Table t(c.workFolder, c.tableFile(suffix));
    t.open();
    for (t.first(); !t.eof(); t.next())
        if (!keep || keep(t))
            set.insert(t.integer(field));
    return set;
}

// Runs `work` in one transaction of `table`, rolled back when it throws.
template <typename Work> void inTransaction(Table &table, Work work)
{
    table.beginTransaction();
    try {
        work();
        table.commit();
    } catch (...) {
        table.rollback();
        throw;
    }
}

} // namespace

// Access points 0 to 15 rest in the first palette row at top 2, and 16 and above rest at 66.
int ZoneMembership::restTop(int accessPoint) { return accessPoint < 16 ? 2 : 66; }

// Sixteen icons fit per row, 31 pixels apart. Access point 3 rests at left 109, and so does 19,
// one row lower.
int ZoneMembership::restLeft(int accessPoint) { return 16 + 31 * (accessPoint % 16); }

bool ZoneMembership::refresh(const EditorContext &context)
{
    const QSet<qint64> existing = numbers(context, QStringLiteral("_Access"), QStringLiteral("NUMERO"));
    const QString palette = QString::fromLatin1(kPalette);
    Table aux(context.workFolder, context.tableFile(QStringLiteral("_Zones_aux")));
    aux.open();
    bool hidden = false;
    inTransaction(aux, [&] {
        for (aux.first(); !aux.eof(); aux.next()) {
            const bool exists = existing.contains(aux.integer(QStringLiteral("ACCESO")));
            // A null flag counts as not visible.
            const bool visible = !aux.isNull(QStringLiteral("ACCESO_VISIBLE")) && aux.boolean(QStringLiteral("ACCESO_VISIBLE"));
            if (exists && !visible) {
                aux.edit();
                aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), true);
                aux.post();
            } else if (!exists && visible) {
                aux.edit();
                aux.setBoolean(QStringLiteral("ACCESO_VISIBLE"), false);
                aux.setText(QStringLiteral("PARENT"), palette);
                aux.post();
                hidden = true;
            }
        }
        // The rest-position pass runs only when this call hid a row. Otherwise the transaction
        // commits with only the visibility changes.
        if (!hidden)
            return;
        // This pass resets every hidden row, including rows that earlier calls had already hidden.
        for (aux.first(); !aux.eof(); aux.next()) {
            if (!aux.isNull(QStringLiteral("ACCESO_VISIBLE")) && aux.boolean(QStringLiteral("ACCESO_VISIBLE")))
                continue;
            const int access = int(aux.integer(QStringLiteral("ACCESO")));
            aux.edit();
            aux.setInteger(QStringLiteral("T"), restTop(access));
            aux.setInteger(QStringLiteral("L"), restLeft(access));
            // The icon size 24 by 47 matches the Placement defaults of the zone drawing.
            aux.setInteger(QStringLiteral("W"), kIconWidth);
            aux.setInteger(QStringLiteral("H"), kIconHeight);
            aux.setText(QStringLiteral("E_S_D"), QStringLiteral("X"));
            aux.post();
        }
    });
    return hidden;
}

bool ZoneMembership::removeUndefinedZonesFromAreas(const EditorContext &context)
{
    const QSet<qint64> undefined = numbers(context, QStringLiteral("_Zones"), QStringLiteral("N_ZONA"),
                                           [](const Table &t) { return t.isNull(QStringLiteral("DESCRIPCION")); });
    if (undefined.isEmpty())
        return false;
    Table areas(context.workFolder, context.tableFile(QStringLiteral("_Group_Zones")));
    areas.open();
    bool changed = false;
    inTransaction(areas, [&] {
        for (areas.first(); !areas.eof(); areas.next()) {
            QStringList flags;
            for (qint64 zone : undefined) {
                const QString flag = QStringLiteral("Z%1").arg(zone);
                // Only zones 0 to 31 are checked, named as flags such as "Z5". A null flag counts
                // as already clear.
                if (zone >= 0 && zone < 32 && !areas.isNull(flag) && areas.boolean(flag))
                    flags << flag;
            }
            // Areas that hold none of these zones are not edited. changed turns true once any area
            // is posted.
            if (flags.isEmpty())
                continue;
            areas.edit();
            for (const QString &flag : flags)
                areas.setBoolean(flag, false);
            areas.post();
            changed = true;
        }
    });
    return changed;
}
