#pragma once

#include <QString>
#include <QStringList>

// The four status lines shown beside a relay field (access points, sensor
// groups): the group's description, "USED" when another item (or another
// use by the same item) has the relay, the group's state and time, and
// whether the group is active, not defined or undetermined (a number
// starting with "F").
struct RelayStatus {
    enum class Group { None, Active, NotActive, NotDefined, Undeterminate };

    QString description;
    bool used = false;
    bool on = false;
    QString time;
    Group group = Group::None;

    // Empty relay: nothing shown. `who` and `kind` are the item's own use.
    static RelayStatus of(const QString &folder, const QString &prefix, const QString &relay, const QString &who,
                          const QString &kind);
    // The four lines as shown; all empty for an empty relay.
    QStringList lines() const;
    // The fourth line's text (language texts) for the group state.
    static QString groupText(Group group);
};
