#pragma once

#include "incidences/IncidenceDecoder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <memory>

namespace Engine {
class FileHandle;
}

// The lookups of a decoded incidence: the name of the user, message, sensor
// or relay it names, read from the tables of the block whose central unit
// holds the item (installation + "_" + block + "_users.db", "_msgs.db",
// "_Sensor_desc.db", "_Rele_descripcion.db" in the work folder).
//
// A block that is not in the installation, a table that is missing or a row
// that is not there leaves the name empty. A table that exists but cannot be
// read is an error: the name stays empty and lastError() tells why. Tables
// are found once and kept open; a missing table is looked for again after a
// few seconds (a block may be added while registering runs).
class IncidenceLookup {
public:
    IncidenceLookup();
    ~IncidenceLookup();

    // The work folder (ending in '/'), the installation name and its blocks
    // by central unit number.
    void setInstallation(const QString &workFolder, const QString &installation, const QHash<int, QString> &blocks);
    QString blockOf(int cu) const { return m_blocks.value(cu); }
    QString workFolder() const { return m_folder; }
    QString installation() const { return m_installation; }
    // installation + "_" + block of that CU; empty when the CU has no block.
    QString prefixOf(int cu) const;

    // Fills d.desc and d.fields.name for the item the incidence names.
    // False when a table could not be read (the name then stays empty).
    bool resolve(DecodedIncidence &d);

    struct User {
        bool found = false;
        QString name, profile, type, code, photo;
    };
    // The user `number` (5 digits) of the block of `cu`.
    User user(int cu, const QString &number);

    QString lastError() const { return m_error; }
    // Forgets the tables found (after the installation's blocks changed).
    void reset();

private:
    std::shared_ptr<Engine::FileHandle> table(int cu, const QString &suffix);
    // One row of `fields` where `keyField` = key; empty when none.
    QStringList row(int cu, const QString &suffix, const QString &keyField, const QString &key, const QStringList &fields);

    struct Entry {
        QString path;                               // resolved; empty while missing
        std::shared_ptr<Engine::FileHandle> handle; // kept open
        qint64 retryAt = 0;                         // while missing: when to look again
    };
    QString m_folder;
    QString m_installation;
    QHash<int, QString> m_blocks;
    QHash<QString, Entry> m_tables; // by file name
    QElapsedTimer m_clock;
    QString m_error;
};
