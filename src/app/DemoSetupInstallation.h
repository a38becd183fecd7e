#pragma once

#include <QString>

// The demonstration installation of `make run`: "Demo" with the blocks
// "North" on central unit 00 and "South" on 01 (units of the demonstration
// bus), each with access points 0 to 3, zones, an area, profiles,
// timetables, relays and sensors with their descriptions, messages and
// twelve users, all made through the store's own operations; and a warning
// rule that turns a forced door into a warning window. The demonstration
// bus's incidences name these doors, users, sensors and relays.
namespace DemoSetup {

inline constexpr const char *kInstallation = "Demo";

// Creates the installation in `workFolder` unless its file exists; returns
// its path, or an empty text with *error on failure.
QString createInstallation(const QString &workFolder, QString *error);

} // namespace DemoSetup
