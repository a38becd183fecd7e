#pragma once

#include "control_panel/PanelCommands.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Which incidence types a central unit reports: 24 bytes in the
// configuration area, one per type 1..24 in order; 0 means the type is not
// reported, any other value (0xFF when written) that it is.
namespace PanelIncidenceSelection {

constexpr int kTypes = 24;
constexpr int kAddress = 6576;
constexpr int kReadAddress = 6576 + 16384;

// The reported types, 1..24 ascending.
using Types = QList<int>;

// "1,2,3,17" (spaces allowed); "-" or nothing for no type. No value when a
// part is not a type 1 to 24.
std::optional<Types> parseTypes(const QString &text, QString *error = nullptr);
QString typesText(const Types &types); // "1,2,3,17", "-" for none
QByteArray encodeEnables(const Types &types);
Types decodeEnables(const QByteArray &bytes);

// Mem_Read of the enables on the unit the link is on; no value when it was
// not answered.
std::optional<Types> readEnables(CuCommands &c);
// Page 1 opened, the 24 bytes written at 6576, page 1 closed: true when the
// close was acknowledged.
bool writeEnables(CuCommands &c, const Types &types);

// Login (level 'E', 'L' or 'U'), the enables read (into *read), logout.
PanelFrame::Work readSelection(PanelCommands::CodeOf code, Types *read = nullptr);
// Login (level 'E', 'L' or 'U'), writeEnables, logout.
PanelFrame::Work writeSelection(PanelCommands::CodeOf code, const Types &types);

} // namespace PanelIncidenceSelection
