/*
 * Turns a block's image tables into the data sent to its central unit. readRows loads a table into
 * ImageRow values keyed by upper-case field names. kindWrites walks the record list of one
 * configuration kind, feeding each table's rows to RecordEncoders. Lift times become one data
 * block; every other record kind adds memory writes in the order the kind lists them.
 */
#include "transfer/ImageWrites.h"

#include "store/engine/Table.h"
#include "transfer/RecordEncoders.h"

namespace ImageWrites {

// The file name is prefix, then suffix, then ".db"; prefix "P" and suffix "_X" give "P_X.db".
QString tableFile(const QString &prefix, const QString &suffix) { return prefix + suffix + QStringLiteral(".db"); }

QList<ImageRow> readRows(const QString &folder, const QString &file, const QString &index)
{
    Table t(folder, file);
    t.open();
    if (!index.isEmpty())
        t.setIndexName(index);
    const QStringList names = t.fieldNames();
    QList<ImageRow> rows;
    // The record count is known before the scan, so the list is sized once.
    rows.reserve(t.recordCount());
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap values;
        for (const QString &name : names)
            values.insert(name.toUpper(), t.value(name));
        rows << ImageRow(values);
    }
    return rows;
}

KindWrites kindWrites(const SendKinds::Kind &kind, const QString &folder, const QString &prefix)
{
    auto rows = [&](const QString &suffix) { return readRows(folder, tableFile(prefix, suffix)); };
    KindWrites w;
    for (const SendKinds::Records &records : kind.writes) {
        if (records.record == RecordKind::LiftTimes) {
            const QList<ImageRow> times = rows(records.table);
            // Only the first row of the lift-times table is encoded; an empty table encodes a
            // default ImageRow.
            w.liftTimes = RecordEncoders::liftTimes(times.isEmpty() ? ImageRow() : times.first());
        } else {
            w.writes << RecordEncoders::configurationWrites(records.record, rows(records.table));
        }
    }
    return w;
}

} // namespace ImageWrites
