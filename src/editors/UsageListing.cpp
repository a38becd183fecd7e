/*
 * Reads the usage rows of the relay or sensor side from the shared usage table and turns them into
 * listing lines. read, usersOf and usedInGroup all go through select, which puts the table name
 * into the statement and binds every other value. definedGroups reads the group table so that
 * build can split rows into defined and undefined groups. build compares each row with the one
 * before it, so it needs rows already in the order read returned.
 */
#include "editors/UsageListing.h"

#include "store/SharedTables.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

namespace UsageListing {
namespace {

QString groupTable(const QString &prefix, Side side)
{
    // The relay side reads prefix + "_Rele.db" and the sensor side reads prefix + "_Sensor.db".
    return prefix + (side == Side::Relays ? QStringLiteral("_Rele.db") : QStringLiteral("_Sensor.db"));
}

// Reads the usage rows a statement selects; the table's file name is the only
// text placed in it, values are bound.
QList<UsageRow> select(const QString &folder, const QString &prefix, Side side, const QString &tail,
                       const QList<QPair<QString, QVariant>> &values = {})
{
    const QString file = SharedTables::usageTable(prefix, sideLetter(side));
    QList<UsageRow> rows;
    // A double quote in the name would close the quoted identifier in the statement, so such a
    // table gives no rows and is never queried.
    if (file.contains(QLatin1Char('"')))
        return rows;
    Query query(folder);
    query.setSql(QStringLiteral("Select WHO, ITEM, DEVICE from \"%1\" %2").arg(file, tail));
    for (const auto &[name, value] : values)
        query.bind(name, value);
    query.open();
    rows.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return rows;
}

} // namespace

QString sideLetter(Side side) { return side == Side::Relays ? QStringLiteral("B") : QStringLiteral("A"); }

QString lineText(const UsageRow &row)
{
    return QStringLiteral("   ") + row.device + QStringLiteral("   ") + SharedTables::usageKindText(row.kind)
        + QStringLiteral(" Number :") + row.who;
}

Listing build(const QList<UsageRow> &rows, const QSet<QString> &definedGroups, Order order)
{
    Listing listing;
    QString previous;
    bool first = true;
    for (const UsageRow &row : rows) {
        const QString line = lineText(row);
        // The group is the device's first character, so device "312" is in group "3".
        if (definedGroups.contains(row.device.left(1)))
            listing.defined.append({line, order == Order::Device && !first && row.device == previous});
        else
            listing.undefined.append({line, true});
        // previous also moves past undefined rows, so a defined row that follows an undefined row
        // with the same device is still red.
        previous = row.device;
        first = false;
    }
    return listing;
}

QList<UsageRow> read(const QString &folder, const QString &prefix, Side side, Order order)
{
    return select(folder, prefix, side,
                  order == Order::Device ? QStringLiteral("ORDER BY DEVICE,WHO") : QStringLiteral("ORDER BY ITEM,WHO"));
}

QSet<QString> definedGroups(const QString &folder, const QString &prefix, Side side)
{
    QSet<QString> groups;
    Table table(folder, groupTable(prefix, side));
    table.open();
    for (table.first(); !table.eof(); table.next())
        if (!table.isNull(QStringLiteral("GRUPO")))
            groups.insert(table.text(QStringLiteral("GRUPO")));
    return groups;
}

QSet<QString> usedInGroup(const QString &folder, const QString &prefix, Side side, const QString &group)
{
    QSet<QString> used;
    // The pattern is the group plus "%", so group "3" gives "3%". Only three-character devices
    // count, and only their last two characters are kept: "312" adds "12", and the set drops
    // repeats.
    for (const UsageRow &row : select(folder, prefix, side, QStringLiteral("where DEVICE like :g"),
                                      {{QStringLiteral("g"), group + QLatin1Char('%')}}))
        if (row.device.size() == 3)
            used.insert(row.device.mid(1));
    return used;
}

QList<UsageRow> usersOf(const QString &folder, const QString &prefix, Side side, const QString &device)
{
    return select(folder, prefix, side, QStringLiteral("where DEVICE=:d"), {{QStringLiteral("d"), device}});
}

} // namespace UsageListing
