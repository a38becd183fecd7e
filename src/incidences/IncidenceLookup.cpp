/*
 * Looks up names for a decoded incidence by reading one row from per-block SQLite tables in the
 * work folder. prefixOf() maps `cu` to installation + "_" + block. table() keeps one Entry per
 * file name in m_tables, holding the resolved path, the last handle and, for a missing file, the
 * time to look again. row() checks the columns, queries by key and returns the column texts.
 * resolve() picks the table and key field from the incidence's link kind and turns an EngineError
 * into lastError() and a false result. setInstallation() must come before any lookup, and it drops
 * every cached entry.
 */
#include "incidences/IncidenceLookup.h"

#include "store/engine/EngineError.h"
#include "store/engine/FileHandle.h"
#include "store/engine/TableFamily.h"

#include <sqlite3.h>

namespace {
// Wait before a missing table is looked for again, in milliseconds of m_clock. A table found
// missing at elapsed 12000 is not resolved again before 17000.
constexpr qint64 kRetryMs = 5000;
} // namespace

// retryAt values are compared with elapsed() from this start, so the clock must run before the
// first lookup.
IncidenceLookup::IncidenceLookup() { m_clock.start(); }

IncidenceLookup::~IncidenceLookup() = default;

void IncidenceLookup::setInstallation(const QString &workFolder, const QString &installation,
                                      const QHash<int, QString> &blocks)
{
    m_folder = workFolder;
    m_installation = installation;
    m_blocks = blocks;
    // Entries resolved against the previous folder or blocks would point at the wrong files, so
    // they are forgotten.
    reset();
}

void IncidenceLookup::reset() { m_tables.clear(); }

QString IncidenceLookup::prefixOf(int cu) const
{
    const QString block = m_blocks.value(cu);
    // QHash::value gives an empty string for an unknown `cu`, so a CU without a block has no
    // prefix and table() returns null. With installation "X" and block "B1" the prefix is "X_B1".
    return block.isEmpty() ? QString() : m_installation + QLatin1Char('_') + block;
}

std::shared_ptr<Engine::FileHandle> IncidenceLookup::table(int cu, const QString &suffix)
{
    const QString prefix = prefixOf(cu);
    if (prefix.isEmpty())
        return nullptr;
    const QString name = prefix + suffix;
    // operator[] inserts a default Entry the first time a name is seen, so a missing table keeps
    // its retry time under its own name.
    Entry &entry = m_tables[name];
    const qint64 now = m_clock.elapsed();
    // An empty path means the table was never resolved or was last found missing; inside the retry
    // window the disk is not touched.
    if (entry.path.isEmpty()) {
        if (entry.retryAt > now)
            return nullptr;
        entry.path = TableFiles::resolve(m_folder, name);
    }
    try {
        // Acquired on every lookup: a table replaced meanwhile (a block
        // loaded again) is opened afresh; an unchanged one costs a stat.
        entry.handle = Engine::acquire(entry.path);
        return entry.handle;
    } catch (const EngineError &e) {
        entry.handle.reset();
        // Only a missing file counts as absence: the path is cleared and a retry is scheduled.
        // Every other EngineError propagates to resolve(), which records it.
        if (e.code() == EngineError::FileNotFound) {
            entry.path.clear();
            entry.retryAt = now + kRetryMs;
            return nullptr;
        }
        throw;
    }
}

QStringList IncidenceLookup::row(int cu, const QString &suffix, const QString &keyField, const QString &key,
                                 const QStringList &fields)
{
    const std::shared_ptr<Engine::FileHandle> handle = table(cu, suffix);
    // A missing table or an empty key is "no row", not an error.
    if (!handle || key.isEmpty())
        return {};
    // Every requested column and the key column are checked first, so an absent one throws
    // FieldNotFound with the table's path.
    for (const QString &field : fields)
        if (handle->fieldIndex(field) < 0)
            throw EngineError(EngineError::FieldNotFound,
                              QStringLiteral("Field %1 not found in table %2").arg(field, handle->path()));
    if (handle->fieldIndex(keyField) < 0)
        throw EngineError(EngineError::FieldNotFound,
                          QStringLiteral("Field %1 not found in table %2").arg(keyField, handle->path()));
    QStringList quoted;
    // Names are double-quoted as SQLite identifiers: fields {NOMBRE, PERFIL} with key N_USUARIO
    // give SELECT "NOMBRE","PERFIL" FROM data WHERE "N_USUARIO"=? LIMIT 1.
    for (const QString &field : fields)
        quoted << QLatin1Char('"') + field + QLatin1Char('"');
    sqlite3_stmt *stmt = handle->statement(QStringLiteral("SELECT %1 FROM data WHERE \"%2\"=? LIMIT 1")
                                               .arg(quoted.join(QLatin1Char(',')), keyField));
    Engine::StatementReset reset(stmt);
    const QByteArray k = key.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local UTF-8 buffer may go away after
    // binding.
    sqlite3_bind_text(stmt, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // No matching row gives an empty list. With LIMIT 1, only the first match is read.
    if (rc == SQLITE_DONE)
        return {};
    if (rc != SQLITE_ROW)
        Engine::throwSqlite(handle->db(), rc, handle->path());
    QStringList values;
    for (int i = 0; i < fields.size(); ++i) {
        // A NULL column yields a null pointer and an empty QString, so the list always has one
        // entry per requested field, in order.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        values << (text ? QString::fromUtf8(text) : QString());
    }
    return values;
}

bool IncidenceLookup::resolve(DecodedIncidence &d)
{
    // Cleared on each call, so lastError() describes only the latest resolve().
    m_error.clear();
    // Nothing to look up counts as success, and `d` is left as it came.
    if (d.link == IncidenceLink::None || d.lookupCu < 0 || d.lookupKey.isEmpty())
        return true;
    try {
        switch (d.link) {
        case IncidenceLink::Message: {
            const QStringList r = row(d.lookupCu, QStringLiteral("_msgs.db"), QStringLiteral("NR"), d.lookupKey,
                                      {QStringLiteral("MESSAGE")});
            if (!r.isEmpty()) {
                d.fields.name = r.first();
                // A message's description is its key followed by its text: key "12" with text
                // "Door" gives "12 Door".
                d.desc = d.lookupKey + QLatin1Char(' ') + d.fields.name;
            }
            break;
        }
        case IncidenceLink::Sensor:
        case IncidenceLink::Relay: {
            // Sensors and relays differ only in table suffix and key field.
            const bool sensor = d.link == IncidenceLink::Sensor;
            const QStringList r = row(d.lookupCu, sensor ? QStringLiteral("_Sensor_desc.db") : QStringLiteral("_Rele_descripcion.db"),
                                      sensor ? QStringLiteral("SENSOR") : QStringLiteral("RELE"), d.lookupKey,
                                      {QStringLiteral("DESCRIPCION")});
            if (!r.isEmpty())
                d.desc = d.fields.name = r.first();
            break;
        }
        case IncidenceLink::User: {
            const User u = user(d.lookupCu, d.lookupKey);
            if (u.found)
                d.desc = d.fields.name = u.name;
            break;
        }
        case IncidenceLink::None: break;
        }
    } catch (const EngineError &e) {
        m_error = e.text();
        return false;
    }
    return true;
}

IncidenceLookup::User IncidenceLookup::user(int cu, const QString &number)
{
    User u;
    const QStringList r = row(cu, QStringLiteral("_users.db"), QStringLiteral("N_USUARIO"), number,
                              {QStringLiteral("NOMBRE"), QStringLiteral("PERFIL"), QStringLiteral("TIPO_USR"),
                               QStringLiteral("CODIGO"), QStringLiteral("USR_FOTO")});
    // row() returns either nothing or one value per requested field, so five values mean the user
    // exists. The indexes follow the field list above.
    if (r.size() == 5) {
        u.found = true;
        u.name = r[0];
        u.profile = r[1];
        u.type = r[2];
        u.code = r[3];
        u.photo = r[4];
    }
    return u;
}
