/*
 * Applies the timetable editor's rules to _Timetables: numbering, a save check of the name and the
 * four time fields, and a delete guard. checkDelete first asks the operator when the context is
 * interactive, then refuses the delete when usedBy finds a profile or access point that names the
 * timetable.
 */
#include "editors/TimetableRules.h"

#include "frame/Lang.h"
#include "editors/TimeText.h"
#include "platform/Dialogs.h"
#include "store/SharedTables.h"
#include "store/engine/EngineError.h"
#include "store/engine/Query.h"
#include "store/engine/Table.h"

namespace {

QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QString::fromUtf8(fallback)); }

// Example: 5 becomes "05".
QString twoDigits(const QVariant &number) { return SharedTables::zeroFill(number.toString(), 2); }

} // namespace

const QStringList &TimetableRules::timeFields()
{
    static const QStringList fields{QStringLiteral("HORA_INI1"), QStringLiteral("HORA_FIN1"),
                                    QStringLiteral("HORA_INI2"), QStringLiteral("HORA_FIN2")};
    return fields;
}

void TimetableRules::newRecord(Table &table)
{
    table.setInteger(QStringLiteral("NUMERO"),
                     SharedTables::lowestFreeNumber(context().workFolder, tableFile(QStringLiteral("_Timetables")),
                                                    QStringLiteral("NUMERO"), kLastNumber));
}

void TimetableRules::checkSave(Table &table)
{
    if (table.text(QStringLiteral("NOMBRE")).trimmed().isEmpty())
        refuse(T("F_Periodo1_NAME_NEEDED", "Description/Name must have a value"));
    TimeText::checkTimes(table, timeFields());
}

void TimetableRules::checkDelete(Table &table)
{
    const QString number = table.text(QStringLiteral("NUMERO"));
    // The command line's delete is the operator's answer already.
    if (context().interactive) {
        const QString question = T("F_Periodo1_caption", "Timetables") + QLatin1Char(' ') + number + QLatin1Char(' ')
                                 + T("F_Periodo1_MENSA00", "will be deleted. Are you sure?");
        if (!ask(question))
            throw Abort();
    }
    const QString why = usedBy(int(table.integer(QStringLiteral("NUMERO"))));
    if (!why.isEmpty()) {
        Dialogs::instance().information(why);
        throw Abort();
    }
}

QString TimetableRules::usedBy(int number) const
{
    const QString folder = context().workFolder;
    // A profile names it in one of its three timetables; the last of the
    // three fields that has a match names the profile.
    QString profile;
    // Each query looks at only the first matching profile.
    for (const char *field : {"P1H", "P2H", "P3H"}) {
        Query q(folder);
        q.setSql(QStringLiteral("Select * from \"%1\" where %2=:n").arg(tableFile(QStringLiteral("_Profiles")),
                                                                        QLatin1String(field)));
        q.bind(QStringLiteral("n"), number);
        q.open();
        if (!q.isEmpty()) {
            q.first();
            profile = twoDigits(q.value(QStringLiteral("NUMERO_PERFIL"))) + QLatin1Char(' ')
                      + q.text(QStringLiteral("DESCRIPCION"));
        }
    }
    const QString heading = T("F_Periodo1_MENSA01", "The timetable cannot be deleted, it is in use.");
    // A profile match is reported before access points are queried, so a timetable used by both is
    // reported through its profile.
    if (!profile.isEmpty())
        return heading + QLatin1Char('\n') + T("F_Periodo1_MENSA02", "Used by the profile") + QStringLiteral(" : ")
               + profile;
    Query q(folder);
    // Access points are matched on their HORARIO field, and only the first match is named, such as
    // "03 Main door".
    q.setSql(QStringLiteral("Select * from \"%1\" where HORARIO=:n").arg(tableFile(QStringLiteral("_Access"))));
    q.bind(QStringLiteral("n"), number);
    q.open();
    if (q.isEmpty())
        return QString();
    q.first();
    return heading + QLatin1Char('\n') + T("F_Periodo1_MENSA03", "Used by the access point") + QStringLiteral(" : ")
           + twoDigits(q.value(QStringLiteral("NUMERO"))) + QLatin1Char(' ') + q.text(QStringLiteral("DESCRIPCION"));
}

QString TimetableRules::valueError(const QString &field, const QVariant &value) const
{
    // A null number passes; otherwise the number must be from 0 to 31.
    if (field == QLatin1String("NUMERO") && !value.isNull() && (value.toInt() < 0 || value.toInt() > kLastNumber))
        return QStringLiteral("a timetable number runs from 0 to %1").arg(kLastNumber);
    return QString();
}

QString TimetableRules::repeatedKeyText() const
{
    return T("F_Periodo1_REPEATED", "There is already a timetable with this number");
}
