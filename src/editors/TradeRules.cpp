/*
 * Gives the trade editor its data and writes its changes. It lists access points with their trade
 * start and end shown as HH:MM, lists users with their DESB flag and profile description, and
 * writes DESB back from a map of ticks keyed by AUTO_PK. The write-back runs inside one
 * transaction on _Users, which is rolled back on any failure.
 */
#include "editors/TradeRules.h"

#include "editors/ItemLists.h"
#include "editors/TimeText.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"

QList<TradeRules::AccessPoint> TradeRules::accessPoints() const
{
    QList<AccessPoint> list;
    Table access(m_context.workFolder, m_context.tableFile(QStringLiteral("_Access")));
    access.open();
    for (access.first(); !access.eof(); access.next())
        list.append({SharedTables::zeroFill(access.text(QStringLiteral("NUMERO")), 2),
                     access.text(QStringLiteral("DESCRIPCION")),
                     TimeText::shownTime(access.text(QStringLiteral("TRADE_START"))),
                     TimeText::shownTime(access.text(QStringLiteral("TRADE_END")))});
    return list;
}

QList<TradeRules::User> TradeRules::users(bool all) const
{
    // Profile descriptions are read once into a map by number, so each user's profile needs no
    // further table access.
    QHash<qint64, QString> profiles;
    {
        Table p(m_context.workFolder, m_context.tableFile(QStringLiteral("_Profiles")));
        p.open();
        for (p.first(); !p.eof(); p.next())
            profiles.insert(p.integer(QStringLiteral("NUMERO_PERFIL")), p.text(QStringLiteral("DESCRIPCION")));
    }
    QList<User> list;
    Table users(m_context.workFolder, m_context.tableFile(QStringLiteral("_Users")));
    users.open();
    for (users.first(); !users.eof(); users.next()) {
        User u;
        // A null DESB counts as false, so with `all` false only users with DESB set are listed.
        u.trades = !users.isNull(QStringLiteral("DESB")) && users.boolean(QStringLiteral("DESB"));
        if (!all && !u.trades)
            continue;
        u.autoPk = users.integer(QStringLiteral("AUTO_PK"));
        u.number = users.text(QStringLiteral("N_USUARIO"));
        u.name = users.text(QStringLiteral("NOMBRE"));
        if (!users.isNull(QStringLiteral("PERFIL"))) {
            const qint64 profile = users.integer(QStringLiteral("PERFIL"));
            // A profile number with no _Profiles row gives an empty description.
            u.profile = profiles.value(profile);
            u.systemProfile = ItemLists::isSystemProfile(int(profile));
        }
        u.type = users.text(QStringLiteral("TIPO_USR"));
        u.code = users.text(QStringLiteral("CODIGO"));
        list.append(u);
    }
    return list;
}

int TradeRules::save(const QHash<qint64, bool> &ticks) const
{
    Table users(m_context.workFolder, m_context.tableFile(QStringLiteral("_Users")));
    users.open();
    int changed = 0;
    users.beginTransaction();
    try {
        for (users.first(); !users.eof(); users.next()) {
            // Users whose AUTO_PK is not in `ticks` are left untouched.
            const auto tick = ticks.constFind(users.integer(QStringLiteral("AUTO_PK")));
            if (tick == ticks.constEnd())
                continue;
            const bool was = !users.isNull(QStringLiteral("DESB")) && users.boolean(QStringLiteral("DESB"));
            // A row is skipped only when DESB is set and already equals the tick. Example: a null
            // DESB with a tick of false is still written, as an explicit false.
            if (was == *tick && !users.isNull(QStringLiteral("DESB")))
                continue;
            users.edit();
            users.setBoolean(QStringLiteral("DESB"), *tick);
            users.post();
            ++changed;
        }
        users.commit();
    } catch (...) {
        // On any exception, a pending edit is cancelled before the rollback, and the exception is
        // rethrown, so no count is returned.
        if (users.state() != Table::State::Browse)
            users.cancel();
        users.rollback();
        throw;
    }
    // The count is the number of rows written.
    return changed;
}
