#pragma once

#include "control_panel/PanelCommands.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The four reference devices of a central unit's decoder bus (devices A, B,
// C, D), kept in 8 bytes of the configuration area, two per device; 0xFF
// 0xFF for none. A device code is four hexadecimal digits: a figure first
// for an apartment (four BCD digits), 'A' for a sensor, 'B' for a relay,
// 'D' for an indoor device (three BCD digits each).
namespace PanelDecoderBus {

constexpr int kAddress = 6607;
constexpr int kReadAddress = 6607 + 16384;
constexpr int kSize = 8;
constexpr int kDevices = 4;

enum class Kind { None, Apartment, Sensor, Relay, Indoor };

// The kind's prefix of the display text: the language texts APA, SEN, REL
// and IND.
QString kindText(Kind kind);
// The kind of a code ("1234", "A123", "B005", "D042"); None for "" and for
// any code that is not of the catalogue.
Kind kindOf(const QString &code);

// "1234" -> "<APA>(1234)", "B005" -> "<REL>(005)"; empty for no device or a
// code of no kind.
QString displayText(const QString &code);
// The reverse: the code a display text names, empty when it names none.
QString codeFromDisplay(const QString &text);
// The two bytes of a code; 0xFF 0xFF for none.
QByteArray codeBytes(const QString &code);

// Devices A..D as codes ("" for none).
using Devices = std::array<QString, kDevices>;
QByteArray encodeRecord(const Devices &devices);
// A pair whose first byte is 0xFF is no device; any other pair is its four
// hexadecimal digits, upper case.
Devices decodeRecord(const QByteArray &bytes);

// The command line's device words: APA1234, REL005, SEN123, IND042, '-' for
// none. No value (and *error) for a word that is not of the catalogue.
std::optional<QString> parseDevice(const QString &word, QString *error = nullptr);
QString deviceWord(const QString &code); // "APA1234", "-" for none, "?C123" for
                                         // a code of no kind

// Mem_Read of the record without login; the value is the four device words.
PanelFrame::Work readDevices(Devices *read = nullptr);
// Login at level 'E', pause, page 1 opened, the 8 bytes written at 6607,
// page 1 closed (success when acknowledged), logout.
PanelFrame::Work writeDevices(PanelCommands::CodeOf code, const Devices &devices);
// Each device in turn, without login, tested with '(' 'p' 1 and its two
// bytes: answered when the answer was ')'. Results in *answered (false for
// none); the unit succeeds when every device it holds answered.
PanelFrame::Work testDevices(const Devices &devices, std::array<std::optional<bool>, kDevices> *answered = nullptr);

// The catalogue of every device code: one branch per kind (apartments, then
// indoor devices, relays and sensors), each level a digit more: "1xxx",
// "12xx", "123x", "1234" for apartments, "1xx", "12x", "123" for the others.
// A node's children are its ten next digits; a leaf (a node without
// children) is a full code.
struct CatalogueBranch {
    Kind kind;
    int digits; // 4 for apartments, 3 for the others
};
QList<CatalogueBranch> catalogueBranches();
// The label of a node: `prefix` digits followed by 'x' up to `digits`.
QString nodeLabel(const QString &prefix, int digits);
// The text a leaf dropped on a field gives: the branch text, "(", the leaf,
// ")".
QString leafText(Kind kind, const QString &leaf);

} // namespace PanelDecoderBus
