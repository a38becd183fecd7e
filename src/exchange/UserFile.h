#pragma once

#include "exchange/UsersExchange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// User files (".axu"): a byte-for-byte copy of a block's users table file,
// itself a table of the users table's shape.
namespace UserFile {

// Copies the users table file to `file` (replacing it; written beside it
// and renamed into place). False, with nothing written, when the block has
// no users. Throws ExchangeError when the file cannot be written.
bool exportTo(const UsersExchange::Block &block, const QString &file);

struct Content {
    QString path;
    // One entry per row of the file, in its order: field name in upper case → value.
    QList<QHash<QString, QVariant>> rows;
};

// Reads a user file for import. The file must be a table with exactly the
// fields of the block's users table, and every value must fit its field of
// the users table; otherwise ExchangeError names the file (and the row and
// field). The file itself is never opened for writing: a copy is read.
Content read(const UsersExchange::Block &block, const QString &file);

// The cells the "Users" page lists for a row: number (zero-filled to five
// when not empty), name, code, code kind, profile, lift licence, floor, door.
QStringList listed(const QHash<QString, QVariant> &row);

// Imports every row of `content` into the block's users table, in one
// transaction; `replace` ("Delete existing users") empties the table first.
// Each new row takes the user's fields; its place in the central unit's
// memory stays empty. A failure rolls everything back and throws.
UsersExchange::ImportReport import(const UsersExchange::Block &block, const Content &content, bool replace);

} // namespace UserFile
