#pragma once

#include "transfer/ImageRow.h"
#include "transfer/MemoryMap.h"
#include "transfer/SendKinds.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a block's image tables turn into on the way to its central unit:
// the rows of an image table, and every memory write of one configuration
// kind. The send writes them; the verification reads the same places back.
namespace ImageWrites {

// "N_B" + suffix + ".db"
QString tableFile(const QString &prefix, const QString &suffix);

// The rows of a table in key order (or in the order of `index`), with their
// field names in upper case. Throws EngineError.
QList<ImageRow> readRows(const QString &folder, const QString &file, const QString &index = QString());

struct KindWrites {
    QList<MemoryMap::MemoryWrite> writes;
    QByteArray liftTimes; // the data of 'S' 13 for the lift kind
};

// Every write of one configuration kind, from its image tables (or from
// `_Phones` and `_Msgs`). Throws EncodeError for a refused row and
// EngineError for a table that cannot be read.
KindWrites kindWrites(const SendKinds::Kind &kind, const QString &folder, const QString &prefix);

} // namespace ImageWrites
