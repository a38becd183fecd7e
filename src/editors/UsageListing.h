#pragma once

#include <QList>
#include <QSet>
#include <QString>

// Which item uses each relay (_Who_Item) or sensor (_Who_ItemS): the listing
// of the relay and sensor editors and the marks on the map of a group. It
// reads the usage rows every editor writes, so it always agrees with them.
namespace UsageListing {

enum class Side { Relays, Sensors };
enum class Order { Device, Component };

struct UsageRow {
    QString who;
    QString kind;   // ITEM, the usage kind "0".."6"
    QString device;
};

struct Line {
    QString text;
    bool red = false; // drawn in red bold
};

struct Listing {
    QList<Line> defined;   // "Device Settings :"
    QList<Line> undefined; // "Not defined groups"
};

// The side letter of the shared usage operations ("B" relays, "A" sensors).
QString sideLetter(Side side);

// "   " + DEVICE + "   " + the kind's display text + " Number :" + WHO.
QString lineText(const UsageRow &row);

// The listing of rows already in the chosen order. A row whose device group
// (first character) is not among `definedGroups` goes to the undefined
// lines, in red; ordered by device, a row repeating the previous row's
// device (a device used twice) is red.
Listing build(const QList<UsageRow> &rows, const QSet<QString> &definedGroups, Order order);

// The usage rows ordered by DEVICE, WHO or by ITEM, WHO.
QList<UsageRow> read(const QString &folder, const QString &prefix, Side side, Order order);

// The defined groups: the GRUPO values of _Rele or _Sensor as text.
QSet<QString> definedGroups(const QString &folder, const QString &prefix, Side side);

// The relays (or sensors) of group `group` ("0".."9") that some item uses,
// as their last two characters ("12"), each once.
QSet<QString> usedInGroup(const QString &folder, const QString &prefix, Side side, const QString &group);

// The usage rows of one device, in table order.
QList<UsageRow> usersOf(const QString &folder, const QString &prefix, Side side, const QString &device);

} // namespace UsageListing
