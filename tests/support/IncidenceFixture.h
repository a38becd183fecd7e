#pragma once

// An installation for the incidence tests and benchmarks: "Tower" with the
// blocks "North" on CU 0 and "South" on CU 1 in the work folder of a
// TestFolders, with users, messages, sensor and relay descriptions in the
// North block and warning rules on demand.

#include "frame/Lang.h"
#include "incidences/WarningRules.h"
#include "platform/Paths.h"
#include "store/InstallationStore.h"
#include "store/engine/Table.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace IncidenceFixture {

inline const QString kInstallation = QStringLiteral("Tower");
inline const QString kNorth = QStringLiteral("North");
inline const QString kSouth = QStringLiteral("South");

inline QHash<int, QString> blocks() { return {{0, kNorth}, {1, kSouth}}; }
inline QString table(const QString &block, const QString &suffix)
{
    return kInstallation + QLatin1Char('_') + block + suffix + QStringLiteral(".db");
}

// The lines of a registering file (each ended by CR LF).
inline QStringList fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

inline void openLanguage() { Lang::open(Lang::filePath(), QStringLiteral("ENGLISH")); }

// Sets the fields of the rows whose key field holds each key (rows that
// exist from the template).
inline void setRows(const QString &work, const QString &file, const QString &keyField,
                    const QList<QPair<QString, QString>> &values, const QString &field)
{
    Table t(work, file);
    t.open();
    for (const auto &[key, value] : values) {
        if (!t.locate({keyField}, {key}))
            throw std::runtime_error(("no row " + key + " in " + file).toStdString());
        t.edit();
        t.setText(field, value);
        t.post();
    }
}

// Creates the installation and both blocks; `users` users in North
// (N_USUARIO 00001.., NOMBRE "USER 0001"..; user 00042 is "ALICE SMITH").
inline void create(const QString &work, int users = 50)
{
    openLanguage();
    if (!InstallationStore::createInstallation(work, kInstallation, InstallationStore::Connection::Local, QString(),
                                               QStringLiteral("COM1")).ok)
        throw std::runtime_error("installation not created");
    const QHash<int, QString> all = blocks();
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        InstallationStore::NewBlock b;
        b.name = it.value();
        b.code = it.key();
        b.type = 1;
        b.components.fill(true);
        const StoreOutcome o = InstallationStore::addBlock(work, kInstallation, b);
        if (!o.ok)
            throw std::runtime_error(o.message.toStdString());
    }
    Table u(work, table(kNorth, QStringLiteral("_Users")));
    u.open();
    u.beginTransaction();
    for (int i = 1; i <= users; ++i) {
        u.append();
        u.setText(QStringLiteral("N_USUARIO"), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        u.setText(QStringLiteral("NOMBRE"), i == 42 ? QStringLiteral("ALICE SMITH") : QStringLiteral("USER %1").arg(i, 4, 10, QLatin1Char('0')));
        u.setText(QStringLiteral("CODIGO"), QString::number(100000 + i));
        u.setInteger(QStringLiteral("PERFIL"), 127);
        u.post();
    }
    u.commit();
    setRows(work, table(kNorth, QStringLiteral("_Msgs")), QStringLiteral("NR"), {{"07", "LIFT OUT"}}, QStringLiteral("MESSAGE"));
    setRows(work, table(kNorth, QStringLiteral("_Sensor_Desc")), QStringLiteral("SENSOR"), {{"123", "Boiler room"}, {"005", "Roof hatch"}},
            QStringLiteral("DESCRIPCION"));
    setRows(work, table(kNorth, QStringLiteral("_Rele_Descripcion")), QStringLiteral("RELE"), {{"007", "Garage gate"}},
            QStringLiteral("DESCRIPCION"));
}

// Appends a warning rule to the installation's rule table.
inline void addRule(const QString &work, const WarningRule &rule)
{
    Table t(work, WarningRules::tableName(kInstallation));
    t.open();
    t.append();
    t.setText(QStringLiteral("Nombre"), rule.message);
    t.setText(QStringLiteral("EVENT"), rule.event);
    t.setText(QStringLiteral("INFO"), rule.info);
    t.setText(QStringLiteral("DESC"), rule.desc);
    t.setBoolean(QStringLiteral("EMAIL"), rule.email);
    t.setText(QStringLiteral("EMAIL_ADR"), rule.emailAddress);
    t.setInteger(QStringLiteral("TYPE_EVENT"), rule.kind);
    t.post();
}

} // namespace IncidenceFixture
