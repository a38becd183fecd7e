#include "editors/EditorCatalog.h"

#include "editors/LicenseRules.h"
#include "editors/LiftRules.h"
#include "editors/PanelRules.h"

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
        {QStringLiteral("Lift"), QStringLiteral("LIF"), [](const EditorContext &c) { return std::make_unique<LiftRules>(c); }},
        {QStringLiteral("Lift_Codes"), QStringLiteral("STAN_PIS"), [](const EditorContext &c) { return std::make_unique<LiftCodeRules>(c); }},
        {QStringLiteral("License"), QStringLiteral("LIC"), [](const EditorContext &c) { return std::make_unique<LicenseRules>(c); }},
        {QStringLiteral("Lift_Time"), QStringLiteral("LTM"), [](const EditorContext &c) { return std::make_unique<LiftTimeRules>(c); }},
        {QStringLiteral("Phones"), QStringLiteral("STAN_PHO"), [](const EditorContext &c) { return std::make_unique<FixedRowsRules>(c, QStringLiteral("NUMERO")); }},
        {QStringLiteral("Indoor"), QString(), [](const EditorContext &c) { return std::make_unique<IndoorRules>(c); }},
        {QStringLiteral("GUnits"), QString(), [](const EditorContext &c) { return std::make_unique<GuardUnitRules>(c); }},
        {QStringLiteral("Msgs"), QStringLiteral("STAN_MES"), [](const EditorContext &c) { return std::make_unique<FixedRowsRules>(c, QStringLiteral("NR")); }},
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
