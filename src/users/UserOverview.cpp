/*
 * Builds the plain lists that the block overview windows show, each read from one of the block's
 * tables, named by the prefix plus a suffix such as "_Users.db". Query objects over `folder` do
 * the selecting, and Table cursors walk the licence and lift rows. Every result is a title with
 * text lines, and the windows only display them. The licence list reuses one statement, rebinding
 * its parameter for each licence row. The device list creates its groups first and then files each
 * user under every group whose title matches the user's kind.
 */
#include "users/UserOverview.h"

#include "frame/Lang.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

namespace UserOverview {

namespace {

QString usersFile(const QString &prefix) { return prefix + QStringLiteral("_Users.db"); }

// two(7) gives "07". The width is a minimum, so 123 stays "123".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The parts that are not empty, with a space between.
QString joined(const QStringList &parts)
{
    // Empty parts are dropped so that a missing number or name leaves no leading or doubled space:
    // {"", "Ann"} gives "Ann".
    QStringList shown;
    for (const QString &part : parts)
        if (!part.isEmpty())
            shown << part;
    return shown.join(QLatin1Char(' '));
}

// "number name" of the users a statement selects.
QStringList userLines(Query &q)
{
    QStringList lines;
    // The query is opened here, not by the caller, which is what lets licences() rebind one
    // statement and call this again for each licence.
    for (q.open(); !q.eof(); q.next())
        lines << joined({q.text(QStringLiteral("N_USUARIO")), q.text(QStringLiteral("NOMBRE"))});
    return lines;
}

} // namespace

QList<UserTools::User> withoutNumber(const QString &folder, const QString &prefix)
{
    Query q(folder);
    // Only rows with a null number are selected. AUTO_PK breaks ties between equal names, so the
    // order is the same each time.
    q.setSql(QStringLiteral("Select * from \"%1\" where N_USUARIO is null Order by NOMBRE, AUTO_PK").arg(usersFile(prefix)));
    QList<UserTools::User> users;
    for (q.open(); !q.eof(); q.next())
        users << UserTools::User{q.value(QStringLiteral("AUTO_PK")).toInt(), q.text(QStringLiteral("N_USUARIO")),
                                 q.text(QStringLiteral("NOMBRE")),    q.text(QStringLiteral("CODIGO")),
                                 q.text(QStringLiteral("TIPO_USR")),  q.text(QStringLiteral("PERFIL"))};
    return users;
}

QList<Group> licences(const QString &folder, const QString &prefix, const QString &noLicenceTitle)
{
    QList<Group> groups;
    Table licence(folder, prefix + QStringLiteral("_License.db"));
    licence.open();
    Query q(folder);
    // The statement is prepared once before the loop. Each licence row binds its NUMERO to :n, and
    // userLines reopens the statement with that value.
    q.setSql(QStringLiteral("Select N_USUARIO, NOMBRE from \"%1\" where ASCENSOR=:n Order by NOMBRE, N_USUARIO")
                 .arg(usersFile(prefix)));
    for (licence.first(); !licence.eof(); licence.next()) {
        q.bind(QStringLiteral("n"), licence.integer(QStringLiteral("NUMERO")));
        groups << Group{licence.text(QStringLiteral("DESCRIPCION")), userLines(q)};
    }
    // A null ASCENSOR matches no "=:n" comparison, so a separate query gathers those users. Their
    // group is appended last, even when it is empty.
    Query none(folder);
    none.setSql(QStringLiteral("Select N_USUARIO, NOMBRE from \"%1\" where ASCENSOR is null Order by NOMBRE, N_USUARIO")
                    .arg(usersFile(prefix)));
    groups << Group{noLicenceTitle, userLines(none)};
    return groups;
}

QString liftAccessLine(int number, bool users, bool visitors, const QString &description, const QString &liftGroup)
{
    return two(number) + QLatin1Char(' ') + QLatin1Char(users ? 'U' : 'X') + QLatin1Char(visitors ? 'V' : 'X')
           + QLatin1Char(' ') + description + QStringLiteral(" OFFSET(") + liftGroup + QLatin1Char(')');
}

QList<Group> lifts(const QString &folder, const QString &prefix)
{
    QList<Group> groups;
    Table access(folder, prefix + QStringLiteral("_Access.db"));
    access.open();
    Table lift(folder, prefix + QStringLiteral("_Lift.db"));
    lift.open();
    for (lift.first(); !lift.eof(); lift.next()) {
        Group group{lift.text(QStringLiteral("DESCRIPCION")), {}};
        // The flags A00 to A31 are read, with two(n) building the field name: n = 5 reads "A05".
        for (int n = 0; n < 32; ++n) {
            if (!lift.boolean(QStringLiteral("A") + two(n)))
                continue;
            // A flag left behind by a deleted access point shows nothing.
            if (!access.locate({QStringLiteral("NUMERO")}, {n}))
                continue;
            // For example, liftAccessLine(3, true, false, "Hall", "2") gives "03 UX Hall
            // OFFSET(2)".
            group.lines << liftAccessLine(n, access.boolean(QStringLiteral("LIFT_USR")),
                                          access.boolean(QStringLiteral("LIFT_VISIT")),
                                          access.text(QStringLiteral("DESCRIPCION")),
                                          access.text(QStringLiteral("LIFT_GRUPO")));
        }
        // A lift without any flagged access point that still exists keeps its group, with no
        // lines.
        groups << group;
    }
    return groups;
}

QList<Group> devices(const QString &folder, const QString &prefix, const QStringList &kinds)
{
    QList<Group> groups;
    // The groups follow the order of `kinds`, and each starts empty, so a kind without users still
    // appears.
    for (const QString &kind : kinds)
        groups << Group{kind, {}};
    Query q(folder);
    q.setSql(QStringLiteral("Select N_USUARIO, NOMBRE, TIPO_DISPOSITIVO, DISPOSITIVO from \"%1\" where "
                            "TIPO_DISPOSITIVO is not null Order by DISPOSITIVO, N_USUARIO")
                 .arg(usersFile(prefix)));
    for (q.open(); !q.eof(); q.next()) {
        // Both sides are upper-cased before comparing. A user whose kind matches no title is left
        // out, and one whose kind matches several titles is listed under each.
        const QString kind = q.text(QStringLiteral("TIPO_DISPOSITIVO")).toUpper();
        for (Group &group : groups)
            if (group.title.toUpper() == kind)
                group.lines << joined({q.text(QStringLiteral("DISPOSITIVO")), q.text(QStringLiteral("N_USUARIO")),
                                       q.text(QStringLiteral("NOMBRE"))});
    }
    return groups;
}

QStringList deviceKinds()
{
    // Passed to devices(), this order becomes the order of its groups.
    return {Lang::word(QStringLiteral("REL")), Lang::word(QStringLiteral("SEN")), Lang::word(QStringLiteral("APA"))};
}

} // namespace UserOverview
