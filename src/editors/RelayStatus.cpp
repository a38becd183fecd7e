/*
 * Builds the status of one relay from its relay group, found through SharedTables, and turns it
 * into four display lines. An empty relay yields Group::None and empty fields. A relay with no
 * group gets Undeterminate when it starts with "F" and NotDefined otherwise, with no other
 * details. A found group gives its description, whether another use holds the relay, its on state,
 * its time, and Active or NotActive from its valid flag.
 */
#include "editors/RelayStatus.h"

#include "frame/Lang.h"
#include "store/SharedTables.h"

RelayStatus RelayStatus::of(const QString &folder, const QString &prefix, const QString &relay, const QString &who,
                            const QString &kind)
{
    RelayStatus status;
    if (relay.isEmpty())
        return status;
    const SharedTables::RelayGroup group = SharedTables::relayGroupLookup(folder, prefix, relay);
    if (!group.found) {
        status.group = relay.startsWith(QLatin1Char('F'), Qt::CaseInsensitive) ? Group::Undeterminate : Group::NotDefined;
        return status;
    }
    status.description = group.description;
    // `who` and `kind` name the caller's own use, so that use alone does not count as used.
    status.used = SharedTables::deviceUsedElsewhere(folder, prefix, relay, who, kind);
    status.on = group.on;
    status.time = group.time;
    status.group = group.valid ? Group::Active : Group::NotActive;
    return status;
}

QStringList RelayStatus::lines() const
{
    QString state;
    // The state line exists only for a found group. Example: on with time "30" gives "On  T=30".
    if (group == Group::Active || group == Group::NotActive)
        state = (on ? Lang::text(QStringLiteral("DEV_Relay_On"), QStringLiteral("On"))
                    : Lang::text(QStringLiteral("DEV_Relay_Off"), QStringLiteral("Off")))
                + QStringLiteral("  T=") + time;
    return {description, used ? Lang::text(QStringLiteral("DEV_Used"), QStringLiteral("USED")) : QString(), state,
            groupText(group)};
}

QString RelayStatus::groupText(Group group)
{
    switch (group) {
    case Group::Active:
        return Lang::text(QStringLiteral("DEV_Active_Group"), QStringLiteral("Active Group"));
    case Group::NotActive:
        return Lang::text(QStringLiteral("DEV_NotActive_Group"), QStringLiteral("NOT Active Group"));
    case Group::NotDefined:
        return Lang::text(QStringLiteral("DEV_NotDefined_Group"), QStringLiteral("NOT Defined"));
    case Group::Undeterminate:
        return Lang::text(QStringLiteral("DEV_Undeterminate_Group"), QStringLiteral("Undeterminate"));
    // None has no text, so the fourth line stays empty.
    case Group::None:
        break;
    }
    return QString();
}
