/*
 * Rules for the profile editor, where numbers 0..63 are user profiles and any other number is
 * treated as a system profile. A new row takes the lowest free number found by scanning _Profiles,
 * and an insert is refused when none is free. A save needs a user profile number and a non-blank
 * description that no other profile uses, compared without regard to case by a query that excludes
 * the row's own number. A delete is refused for system profiles and for profiles that users carry
 * through PERFIL; valueError checks typed values, including area and timetable references against
 * their tables.
 */
#include "editors/ProfileRules.h"

#include "frame/Lang.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

#include <QSet>

namespace {

// Looks up a language text by key, with no fallback text.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }

const QString kNumber = QStringLiteral("NUMERO_PERFIL");
const QString kDescription = QStringLiteral("DESCRIPCION");

bool isUserProfile(qint64 number) { return number >= 0 && number < ProfileRules::kUserProfiles; }

// Opens the other table on each call; true when a row holds `value` in `field`.
bool rowExists(const EditorContext &c, const QString &suffix, const QString &field, qint64 value)
{
    Table t(c.workFolder, c.tableFile(suffix));
    t.open();
    return t.locate({field}, {value});
}

} // namespace

QList<int> ProfileRules::freeNumbers(const EditorContext &context)
{
    QSet<qint64> used;
    Table t(context.workFolder, context.tableFile(QStringLiteral("_Profiles")));
    t.open();
    for (t.first(); !t.eof(); t.next())
        used.insert(t.integer(kNumber));
    QList<int> free;
    // Numbers outside 0..63, such as system profiles, are ignored. Example: used {0, 1, 3, 120}
    // gives 2, 4, 5 .. 63.
    for (int n = 0; n < kUserProfiles; ++n)
        if (!used.contains(n))
            free << n;
    return free;
}

bool ProfileRules::descriptionTaken(const EditorContext &context, const QString &description, int except)
{
    Query q(context.workFolder);
    // Excluding `except` lets a profile be saved again under its own name; UPPER on both sides
    // makes "Staff" and "STAFF" collide.
    q.setSql(QStringLiteral("Select NUMERO_PERFIL from \"%1\" where UPPER(DESCRIPCION)=UPPER(:d) and NUMERO_PERFIL<>:n")
                 .arg(context.tableFile(QStringLiteral("_Profiles"))));
    q.bind(QStringLiteral("d"), description);
    q.bind(QStringLiteral("n"), except);
    q.open();
    return !q.isEmpty();
}

bool ProfileRules::isDescription(const QString &text)
{
    // An empty text passes; letters and digits of any script are accepted.
    for (const QChar ch : text)
        if (!ch.isLetterOrNumber() && ch != QLatin1Char(' '))
            return false;
    return true;
}

QList<ProfileRules::User> ProfileRules::usersOf(const EditorContext &context, int profile)
{
    QList<User> users;
    Query q(context.workFolder);
    q.setSql(QStringLiteral("Select N_USUARIO,CODIGO,NOMBRE from \"%1\" where PERFIL=:p")
                 .arg(context.tableFile(QStringLiteral("_Users"))));
    q.bind(QStringLiteral("p"), profile);
    q.open();
    for (q.first(); !q.eof(); q.next())
        users << User{q.text(QStringLiteral("N_USUARIO")), q.text(QStringLiteral("CODIGO")),
                      q.text(QStringLiteral("NOMBRE"))};
    return users;
}

QString ProfileRules::usedByUsersText()
{
    // Carriage returns between the lines become newlines for display.
    return Lang::lines(QStringLiteral("F_Perf2_UsedByUsers"), 1, 3).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void ProfileRules::beforeInsert(Table &)
{
    if (freeNumbers(context()).isEmpty())
        refuse(T("F_Perf2_NoFree"));
}

void ProfileRules::newRecord(Table &table)
{
    const QList<int> free = freeNumbers(context());
    // When nothing is free the number stays unset; beforeInsert has already refused such an
    // insert.
    if (!free.isEmpty())
        table.setInteger(kNumber, free.first());
}

void ProfileRules::checkSave(Table &table)
{
    // A missing number is refused with the system profile message too.
    if (table.isNull(kNumber) || !isUserProfile(table.integer(kNumber)))
        refuse(T("F_Perf2_SystemProfile"));
    const QString description = table.text(kDescription).trimmed();
    if (description.isEmpty())
        refuse(T("F_Perf2_NoDescription"));
    // The trimmed description is the one compared, so trailing spaces cannot make a duplicate look
    // new.
    if (descriptionTaken(context(), description, int(table.integer(kNumber))))
        refuse(T("F_Perf2_NUEVO_MENSA00") + QLatin1Char('\n') + T("F_Perf2_NUEVO_MENSA01"));
}

void ProfileRules::checkDelete(Table &table)
{
    const qint64 number = table.integer(kNumber);
    if (!isUserProfile(number))
        refuse(T("F_Perf2_SystemProfile"));
    // One user with this PERFIL is enough to keep the profile.
    if (!usersOf(context(), int(number)).isEmpty())
        refuse(usedByUsersText());
}

QString ProfileRules::valueError(const QString &field, const QVariant &value) const
{
    // An empty value is never refused here; checkSave decides about required fields.
    if (value.isNull())
        return QString();
    // Upper-cased once so every comparison below ignores the field name's case.
    const QString f = field.toUpper();
    if (f == kNumber && !isUserProfile(value.toLongLong()))
        return QStringLiteral("a profile number is 0 to 63");
    if (f == kDescription && !isDescription(value.toString()))
        return QStringLiteral("letters, digits and spaces only");
    // Four-letter fields of the form P?GZ hold an area number that must exist in _Group_Zones.
    if (f.size() == 4 && f.startsWith(QLatin1Char('P')) && f.endsWith(QLatin1String("GZ")) &&
        !rowExists(context(), QStringLiteral("_Group_Zones"), QStringLiteral("NUMERO"), value.toLongLong()))
        return QStringLiteral("no area %1 in this block").arg(value.toLongLong());
    // Three-letter fields of the form P?H hold a timetable number that must exist in _Timetables.
    if (f.size() == 3 && f.startsWith(QLatin1Char('P')) && f.endsWith(QLatin1Char('H')) &&
        !rowExists(context(), QStringLiteral("_Timetables"), QStringLiteral("NUMERO"), value.toLongLong()))
        return QStringLiteral("no timetable %1 in this block").arg(value.toLongLong());
    return QString();
}
