#include "editors/EditorCatalog.h"

#include "users/UserRules.h"

// One line per block table. The rules of each editor are added here when the
// editor exists; the order is the order `veltrona-cli item` lists them in.
const QList<EditorCatalog::Entry> &EditorCatalog::entries()
{
    static const QList<Entry> list{
        {QStringLiteral("Access"), QStringLiteral("ACC"), nullptr},
        {QStringLiteral("Zones"), QStringLiteral("ZON"), nullptr},
        {QStringLiteral("Zones_aux"), QStringLiteral("ZON"), nullptr},
        {QStringLiteral("Group_Zones"), QStringLiteral("ARE"), nullptr},
        {QStringLiteral("Profiles"), QStringLiteral("PRO"), nullptr},
        {QStringLiteral("Timetables"), QStringLiteral("TIM"), nullptr},
        {QStringLiteral("Scheduler"), QStringLiteral("SCH"), nullptr},
        {QStringLiteral("Hday"), QStringLiteral("HOL"), nullptr},
        {QStringLiteral("Hper"), QStringLiteral("HOL"), nullptr},
        {QStringLiteral("Users"), QStringLiteral("USR"), [](const EditorContext &c) { return std::make_unique<UserRules>(c); }},
    };
    return list;
}

const EditorCatalog::Entry *EditorCatalog::find(const QString &name)
{
    for (const Entry &entry : entries())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

QStringList EditorCatalog::names()
{
    QStringList list;
    for (const Entry &entry : entries())
        list << entry.name;
    return list;
}
