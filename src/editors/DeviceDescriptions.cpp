/*
 * Derives relay and sensor descriptions from the block's usage rows and moves a description
 * editor's cursor. autoDescribe first gathers one text per used device from the usage table. It
 * then writes those texts into the descriptions table inside one transaction, rolling back and
 * rethrowing on any failure. moveToDescribed and find step the given table one row at a time with
 * moveBy.
 */
#include "editors/DeviceDescriptions.h"

#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

#include <QHash>

namespace DeviceDescriptions {

QString tableSuffix(UsageListing::Side side)
{
    return side == UsageListing::Side::Relays ? QStringLiteral("_Rele_Descripcion") : QStringLiteral("_Sensor_Desc");
}

QString keyField(UsageListing::Side side)
{
    return side == UsageListing::Side::Relays ? QStringLiteral("RELE") : QStringLiteral("SENSOR");
}

int autoDescribe(const QString &folder, const QString &prefix, UsageListing::Side side, bool keepExisting)
{
    // The last use of each device decides its text; a kept description is
    // one that was not empty before this run.
    QHash<QString, QString> textOf;
    // devices keeps first-seen order so the writes follow the usage table's order, while textOf
    // holds the text chosen for each device.
    QStringList devices;
    {
        Table usage(folder, SharedTables::usageTable(prefix, UsageListing::sideLetter(side)));
        usage.open();
        for (usage.first(); !usage.eof(); usage.next()) {
            const QString device = usage.text(QStringLiteral("DEVICE"));
            const QString text = SharedTables::usageKindText(usage.text(QStringLiteral("ITEM"))) + QStringLiteral(" Number : ")
                + usage.text(QStringLiteral("WHO"));
            // E.g. device 005 used first with WHO 3, then with WHO 7: with keepExisting its text
            // ends "Number : 3", otherwise "Number : 7".
            if (keepExisting && textOf.contains(device))
                continue; // the first use fills an empty description, later ones find it filled
            if (!textOf.contains(device))
                devices << device;
            textOf.insert(device, text);
        }
    }
    const QString key = keyField(side);
    Table descriptions(folder, prefix + tableSuffix(side) + QStringLiteral(".db"));
    descriptions.open();
    descriptions.beginTransaction();
    int written = 0;
    try {
        for (const QString &device : std::as_const(devices)) {
            // A used device with no description row is skipped and not counted.
            if (!descriptions.locate({key}, {device}))
                continue;
            if (keepExisting && !descriptions.isNull(QStringLiteral("DESCRIPCION")))
                continue;
            descriptions.edit();
            descriptions.setText(QStringLiteral("DESCRIPCION"), textOf.value(device));
            descriptions.post();
            ++written;
        }
        descriptions.commit();
    } catch (...) {
        // Any exception undoes every description written so far and then reaches the caller.
        descriptions.rollback();
        throw;
    }
    return written;
}

bool moveToDescribed(Table &table, bool forward)
{
    while (true) {
        // moveBy returns the number of rows actually moved, so 0 means the cursor is already at
        // the end and the loop stops there.
        const int moved = table.moveBy(forward ? 1 : -1);
        if (moved == 0)
            return false;
        if (!table.isNull(QStringLiteral("DESCRIPCION")))
            return true;
    }
}

bool find(Table &table, const QString &keyField, const QString &text, bool forward)
{
    if (text.isEmpty() || table.isEmpty())
        return false;
    const Table::Bookmark start = table.bookmark();
    // The start row itself is never tested, and the search stops at the last or first row without
    // wrapping.
    while (table.moveBy(forward ? 1 : -1) != 0) {
        if (table.text(keyField).contains(text, Qt::CaseInsensitive)
            || table.text(QStringLiteral("DESCRIPCION")).contains(text, Qt::CaseInsensitive))
            return true;
    }
    // Restores the cursor when nothing matched.
    table.gotoBookmark(start);
    return false;
}

} // namespace DeviceDescriptions
