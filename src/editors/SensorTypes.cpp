/*
 * Turns sensor groups into display text. Type names and editor titles come from language texts,
 * and list rows and tree captions are built from Group values that read takes from _Sensor. read
 * yields one Group for each row in table order, and listRow and nodeCaption format those Groups,
 * with listRow using name for the type column.
 */
#include "editors/SensorTypes.h"

#include "editors/SensorRules.h"
#include "frame/Lang.h"
#include "store/engine/Table.h"

namespace SensorTypes {

QString name(int type)
{
    static const char *const keys[] = {"F_Sens_MENSA00", "F_Sens_MENSA01", "F_Sens_MENSA02", "F_Sens_MENSA03",
                                       "F_Sens_MENSA04", "F_Sens_MENSA05", "F_Sens_MENSA06"};
    // The type's position in SensorRules::types() selects its key among the seven in `keys`.
    // Example: type 9 is at position 2 and gives F_Sens_MENSA02; a type not in the list gives
    // F_Sens_MENSA07.
    const qsizetype index = SensorRules::types().indexOf(type);
    if (index < 0)
        return Lang::text(QStringLiteral("F_Sens_MENSA07"));
    return Lang::text(QLatin1String(keys[index]));
}

QString title(int type)
{
    switch (type) {
    case 1:
        return Lang::text(QStringLiteral("F_Sensor_T1_caption"), QStringLiteral("Call to extra guard units"));
    case 2:
        return Lang::text(QStringLiteral("F_Sensor_T2_caption"), QStringLiteral("Message to Guard unit / activate relay"));
    case 9:
        return Lang::text(QStringLiteral("F_Sensor_T9_caption"), QStringLiteral("Message to Guard unit / activate relay"));
    case 6:
        return Lang::text(QStringLiteral("F_Sensor_T6_caption"), QStringLiteral("Simultaneous"));
    case 7:
        return Lang::text(QStringLiteral("F_Sensor_T7_caption"), QStringLiteral("Toggle Relay"));
    case 4:
        return Lang::text(QStringLiteral("F_Sensor_T4_caption"), QStringLiteral("Dialer"));
    case 5:
        return Lang::text(QStringLiteral("F_Sensor_T5_caption"), QStringLiteral("Incidence registering Only"));
    // Any other code falls back to name, which gives the F_Sens_MENSA07 text.
    default:
        return name(type);
    }
}

QList<Group> read(const QString &folder, const QString &prefix)
{
    QList<Group> groups;
    Table table(folder, prefix + QStringLiteral("_Sensor.db"));
    table.open();
    for (table.first(); !table.eof(); table.next()) {
        Group g;
        g.number = table.text(QStringLiteral("GRUPO"));
        g.description = table.text(QStringLiteral("DESCRIPCION"));
        // A null TIPO reads as 0, which name shows as the F_Sens_MENSA07 text.
        g.type = table.isNull(QStringLiteral("TIPO")) ? 0 : int(table.integer(QStringLiteral("TIPO")));
        g.time = table.text(QStringLiteral("TIEMPO"));
        // A null MINUTOS counts as seconds.
        g.minutes = !table.isNull(QStringLiteral("MINUTOS")) && table.boolean(QStringLiteral("MINUTOS"));
        groups << g;
    }
    return groups;
}

QStringList listRow(const Group &group)
{
    // A time that is empty, or reads as 0 (including text that is not a number), is shown with the
    // F_Sens_MENSA11 text instead of a figure.
    const bool instant = group.time.isEmpty() || group.time.toInt() == 0;
    return {group.number, group.description, name(group.type),
            instant ? Lang::text(QStringLiteral("F_Sens_MENSA11")) : group.time,
            group.minutes ? Lang::text(QStringLiteral("F_Sens_MENSA09")) : Lang::text(QStringLiteral("F_Sens_MENSA10"))};
}

QString nodeCaption(const Group &group) { return group.number + QLatin1Char(' ') + group.description; }

} // namespace SensorTypes
