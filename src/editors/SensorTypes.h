#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the sensor editor shows of the sensor groups: type names, the
// group list of the "General" page (all groups or one type's) and the
// tree's group captions.
namespace SensorTypes {

// The type's name (language texts F_Sens_MENSA00..06 in the order 1, 2, 9,
// 6, 7, 4, 5; F_Sens_MENSA07 for any other code).
QString name(int type);
// The type editor's title ("Call to extra guard units", ...).
QString title(int type);

struct Group {
    QString number;
    QString description;
    int type = 0;
    QString time;   // TIEMPO as text, empty when null
    bool minutes = false;
};

// The groups of _Sensor in table order.
QList<Group> read(const QString &folder, const QString &prefix);

// One row of the "General" list: number, description, type name, time
// (F_Sens_MENSA11 when empty or 0) and unit (F_Sens_MENSA09 minutes,
// F_Sens_MENSA10 seconds).
QStringList listRow(const Group &group);

// A tree node under its type: group digit, a space and the description.
QString nodeCaption(const Group &group);

} // namespace SensorTypes
