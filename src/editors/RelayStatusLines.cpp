/*
 * Fills the relay status texts directly from STAN_ language keys instead of an enum. A blank or
 * space-only relay yields empty texts. An unknown relay gets only a group text, undetermined for
 * numbers starting with "F". A found group adds "used", a timed line with a warning unless its
 * time is "0", and whether it is active.
 */
#include "editors/RelayStatusLines.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"

RelayStatusLines RelayStatusLines::of(const QString &folder, const QString &prefix, const QString &relay,
                                      const QString &who, const QString &kind)
{
    RelayStatusLines lines;
    if (relay.trimmed().isEmpty())
        return lines;
    const SharedTables::RelayGroup group = SharedTables::relayGroupLookup(folder, prefix, relay);
    if (!group.found) {
        lines.group = relay.startsWith(QLatin1Char('F'), Qt::CaseInsensitive) ? Lang::text(QStringLiteral("STAN_UNDETERM"))
                                                                              : Lang::text(QStringLiteral("STAN_NOTDEFINED"));
        return lines;
    }
    if (SharedTables::deviceUsedElsewhere(folder, prefix, relay, who, kind))
        lines.used = Lang::text(QStringLiteral("STAN_USED"));
    // The time is compared as text, so only exactly "0" counts as untimed. Example: "30" gives the
    // timed text, " : 30", and the first two lines of F_RELE_DINA0.
    if (group.time != QLatin1String("0")) {
        lines.timed = Lang::text(QStringLiteral("STAN_TIMED")) + QStringLiteral(" : ") + group.time;
        lines.warning = Lang::lines(QStringLiteral("F_RELE_DINA0"), 0, 1);
    }
    lines.group = group.valid ? Lang::text(QStringLiteral("STAN_GRUP_ACT")) : Lang::text(QStringLiteral("STAN_GRUP_NACT"));
    return lines;
}
