/*
 * Counts the rows of a block's tables in the work folder and returns one gauge per table, each
 * with its fixed maximum. Each table is opened on its own, and a table that throws EngineError is
 * marked unreadable while the others are still counted.
 */
#include "control_panel/PanelStatistics.h"

#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

namespace PanelStatistics {

QList<Gauge> count(const QString &workFolder, const QString &installation, const QString &block)
{
    struct Source {
        const char *key;
        const char *caption;
        const char *suffix;
        int maximum;
    };
    static const Source sources[] = {
        {"F_CP_STAD_G1", "Users", "_Users.db", 1020},        {"F_CP_STAD_G2", "Accesses", "_Access.db", 32},
        {"F_CP_STAD_G3", "Profiles", "_Profiles.db", 64},     {"F_CP_STAD_G4", "TimeTables", "_Timetables.db", 32},
        {"F_CP_STAD_G5", "Areas", "_Group_Zones.db", 32},     {"F_CP_STAD_G6", "Zones", "_Zones.db", 32},
        {"F_CP_STAD_G7", "Sensor groups", "_Sensor.db", 10}, {"F_CP_STAD_G8", "Relays groups", "_Rele.db", 10},
    };
    // Table names join the installation, the block and the suffix: installation 'Main' and block
    // 'North' give 'Main_North_Users.db'.
    const QString prefix = installation + QLatin1Char('_') + block;
    QList<Gauge> gauges;
    for (const Source &s : sources) {
        Gauge g{QLatin1String(s.key), QLatin1String(s.caption), 0, s.maximum, true};
        const QString suffix = QLatin1String(s.suffix);
        try {
            Table t(workFolder, prefix + suffix);
            t.open();
            if (suffix == QLatin1String("_Zones.db")) {
                // A zone row without a description is an unused zone.
                for (t.first(); !t.eof(); t.next())
                    if (!t.text(QStringLiteral("DESCRIPCION")).isEmpty())
                        ++g.count;
            } else {
                // Every other table counts all of its rows.
                g.count = t.recordCount();
            }
        } catch (const EngineError &) {
            // The gauge is still added; its count keeps what was counted before the error, which
            // is 0 when the open failed.
            g.readable = false;
        }
        gauges.append(g);
    }
    return gauges;
}

} // namespace PanelStatistics
