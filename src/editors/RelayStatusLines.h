#pragma once

#include <QString>

// The status lines an editor shows beside a relay number: whether another
// item (or this item with another usage) uses the relay, whether its group
// is timed (with the warning that a timed group drives dynamic relays), and
// the group's state, or why no group is found.
struct RelayStatusLines {
    QString used;    // "Used", empty when not used elsewhere (shown in red)
    QString timed;   // "Timed : <time>", empty when the group is not timed
    QString warning; // the timed group's warning, two lines
    QString group;   // group active / not active / undetermined / not defined

    static RelayStatusLines of(const QString &folder, const QString &prefix, const QString &relay, const QString &who,
                               const QString &kind);
};
