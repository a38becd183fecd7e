#include "editors/EditorCatalog.h"

#include "editors/DeviceRules.h"
#include "editors/RelayRules.h"
#include "editors/SensorRules.h"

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
