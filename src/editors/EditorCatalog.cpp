/*
 * Builds the fixed list of block tables an editor can open. Each entry pairs a table name with its
 * update prompt's send kind and a factory that makes fresh rules for a given context. entries()
 * keeps the list in a function-local static, so it is built once on first use. Every later call,
 * including those from find() and names(), walks that same list in the same order. find() returns
 * pointers into the static list, and those pointers stay valid for the life of the program.
 */
#include "editors/EditorCatalog.h"

#include "editors/AccessRules.h"
#include "editors/AreaRules.h"
#include "editors/DeviceRules.h"
#include "editors/HolidayRules.h"
#include "editors/LicenseRules.h"
#include "editors/LiftRules.h"
#include "editors/PanelRules.h"
#include "editors/ProfileRules.h"
#include "editors/RelayRules.h"
#include "editors/SchedulerRules.h"
#include "editors/SensorRules.h"
#include "editors/TimetableRules.h"
#include "editors/ZoneRules.h"
#include "users/UserRules.h"

// One line per block table. The rules of each editor are added here when the
// editor exists; the order is the order `veltrona-cli item` lists them in.
const QList<EditorCatalog::Entry> &EditorCatalog::entries()
{
    // Several names share a send kind: "Zones" and "Zones_aux" both use ZON, and "Hday" and "Hper"
    // both use HOL. Several tables share one rules class and are told apart by a second argument:
    // HolidayRules by its Kind, the device number and description rules by "RELE" or "SENSOR", and
    // FixedRowsRules by its number field. An empty QString() send kind means the update prompt
    // offers none. A nullptr factory ("Who_Item", "Who_ItemS") means the table has no rules.
    static const QList<Entry> list{
        {QStringLiteral("Access"), QStringLiteral("ACC"), [](const EditorContext &c) { return std::make_unique<AccessRules>(c); }},
        {QStringLiteral("Zones"), QStringLiteral("ZON"), [](const EditorContext &c) { return std::make_unique<ZoneRules>(c); }},
        {QStringLiteral("Zones_aux"), QStringLiteral("ZON"), [](const EditorContext &c) { return std::make_unique<ZoneAuxRules>(c); }},
        {QStringLiteral("Group_Zones"), QStringLiteral("ARE"), [](const EditorContext &c) { return std::make_unique<AreaRules>(c); }},
        {QStringLiteral("Profiles"), QStringLiteral("PRO"), [](const EditorContext &c) { return std::make_unique<ProfileRules>(c); }},
        {QStringLiteral("Timetables"), QStringLiteral("TIM"), [](const EditorContext &c) { return std::make_unique<TimetableRules>(c); }},
        {QStringLiteral("Scheduler"), QStringLiteral("SCH"), [](const EditorContext &c) { return std::make_unique<SchedulerRules>(c); }},
        {QStringLiteral("Hday"), QStringLiteral("HOL"), [](const EditorContext &c) { return std::make_unique<HolidayRules>(c, HolidayRules::Kind::Days); }},
        {QStringLiteral("Hper"), QStringLiteral("HOL"), [](const EditorContext &c) { return std::make_unique<HolidayRules>(c, HolidayRules::Kind::Periods); }},
        {QStringLiteral("Rele"), QStringLiteral("REL"), [](const EditorContext &c) { return std::make_unique<RelayGroupRules>(c); }},
        {QStringLiteral("Rele_Valor"), QString(),
         [](const EditorContext &c) { return std::make_unique<DeviceNumberRules>(c, QStringLiteral("RELE")); }},
        {QStringLiteral("Rele_Descripcion"), QString(),
         [](const EditorContext &c) { return std::make_unique<DeviceDescriptionRules>(c, QStringLiteral("RELE")); }},
        {QStringLiteral("Sensor"), QStringLiteral("SEN"), [](const EditorContext &c) { return std::make_unique<SensorRules>(c); }},
        {QStringLiteral("Sensor_Desc"), QString(),
         [](const EditorContext &c) { return std::make_unique<DeviceDescriptionRules>(c, QStringLiteral("SENSOR")); }},
        {QStringLiteral("Sensor_M"), QString(),
         [](const EditorContext &c) { return std::make_unique<DeviceNumberRules>(c, QStringLiteral("SENSOR")); }},
        {QStringLiteral("Who_Item"), QString(), nullptr},
        {QStringLiteral("Who_ItemS"), QString(), nullptr},
        {QStringLiteral("Lift"), QStringLiteral("LIF"), [](const EditorContext &c) { return std::make_unique<LiftRules>(c); }},
        {QStringLiteral("Lift_Codes"), QStringLiteral("STAN_PIS"), [](const EditorContext &c) { return std::make_unique<LiftCodeRules>(c); }},
        {QStringLiteral("License"), QStringLiteral("LIC"), [](const EditorContext &c) { return std::make_unique<LicenseRules>(c); }},
        {QStringLiteral("Lift_Time"), QStringLiteral("LTM"), [](const EditorContext &c) { return std::make_unique<LiftTimeRules>(c); }},
        {QStringLiteral("Phones"), QStringLiteral("STAN_PHO"), [](const EditorContext &c) { return std::make_unique<FixedRowsRules>(c, QStringLiteral("NUMERO")); }},
        {QStringLiteral("Indoor"), QString(), [](const EditorContext &c) { return std::make_unique<IndoorRules>(c); }},
        {QStringLiteral("GUnits"), QString(), [](const EditorContext &c) { return std::make_unique<GuardUnitRules>(c); }},
        {QStringLiteral("Msgs"), QStringLiteral("STAN_MES"), [](const EditorContext &c) { return std::make_unique<FixedRowsRules>(c, QStringLiteral("NR")); }},
        {QStringLiteral("Users"), QStringLiteral("USR"), [](const EditorContext &c) { return std::make_unique<UserRules>(c); }},
    };
    return list;
}

// The comparison ignores case, so "access" and "ACCESS" both find the "Access" entry. The names in
// the list differ even without case, so at most one entry can match.
const EditorCatalog::Entry *EditorCatalog::find(const QString &name)
{
    for (const Entry &entry : entries())
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    // An unknown name gives nullptr, and callers must check for it before dereferencing.
    return nullptr;
}

QStringList EditorCatalog::names()
{
    QStringList list;
    // The names come out in catalog order, the same order the entries are declared in above.
    for (const Entry &entry : entries())
        list << entry.name;
    return list;
}
