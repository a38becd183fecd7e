#pragma once

#include "control_panel/PanelFrame.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class CuCommands;

// The simple commands of the control panel, each as the work of one central
// unit inside PanelFrame. The code a command logs in with comes from
// `CodeOf` (the code dialog's text in the windows, --code or the block's
// saved programming code in the CLI).
namespace PanelCommands {

using CodeOf = std::function<QString(const PanelTarget &)>;

constexpr int kLoginPauseMs = 250;

// Cu_Login with the target's code; with `levelE` only level 'E' goes on
// (any other level logs out). After an accepted login, the pause the unit
// needs before the next request. False with the reason in `r`.
bool loginFor(CuCommands &c, const CodeOf &code, PanelResult &r, bool levelE = true);

// --- date and time ---------------------------------------------------------
struct DateTimeFields {
    int year = 0;    // last two digits
    int weekday = 1; // 1 Monday .. 7 Sunday
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;  // seconds are sent as 0
};
DateTimeFields dateTimeFields(const QDateTime &at);
// Login, at level 'E' only: pause, 'P' with the fields, logout.
PanelFrame::Work setDateTime(CodeOf code, const QDateTime &at);

// --- summer/winter change ----------------------------------------------------
// Configuration record at 345: begin day, month, hour, minute, end day,
// month, hour, minute, one BCD byte each; 0xFF 0xFF for an unset pair.
constexpr int kDstAddress = 345;
constexpr int kDstReadAddress = 345 + 16384;
constexpr int kDstSize = 8;

// One change point; -1 for an empty field. A pair (day/month, hour/minute)
// is sent only when both its fields are filled.
struct DstPoint {
    int day = -1;
    int month = -1;
    int hour = -1;
    int minute = -1;
};
struct DstRecord {
    DstPoint begin;
    DstPoint end;
};
// The fields out of range (day 1..31, month 1..12, hour 0..23, minute 0..59),
// empty when all are valid or empty.
QString dstError(const DstRecord &record);
QByteArray encodeDst(const DstRecord &record);
DstRecord decodeDst(const QByteArray &bytes);
// "DD/MM HH:MM", with "--" for each empty field.
QString dstPointText(const DstPoint &point);
// Parses "DD/MM/HH:MM"; "-" stands for an unset pair: "-/02:00", "25/03/-".
std::optional<DstPoint> parseDstPoint(const QString &text);

// Mem_Read of the record, no login. The value: "begin .. end ..".
PanelFrame::Work readDst(DstRecord *read = nullptr);
// Login, at 'E': pause, open page 1, write the 8 bytes at 345, close page 1;
// success when the close answered 0x06.
PanelFrame::Work writeDst(CodeOf code, const DstRecord &record);

// --- versions ----------------------------------------------------------------
// "?.?" with each '?' replaced by its version character when it is a figure.
QString versionText(const QByteArray &versionChars);
PanelFrame::Work readVersion(CodeOf code);

// --- audio timing ---------------------------------------------------------
constexpr int kAudioMinimumLow = 10, kAudioMinimumHigh = 30;          // seconds
constexpr int kAudioConversationLow = 3, kAudioConversationHigh = 25; // tens of seconds
constexpr int kAudioUnset = 99;
QString audioError(int minimum, int conversation);
// ',' without login; 99 leaves a field empty.
PanelFrame::Work readAudio();
// Login, at 'E': pause, '-' with minimum and conversation, logout.
PanelFrame::Work writeAudio(CodeOf code, int minimum, int conversation);

// --- resets -----------------------------------------------------------------
// Each reset reaches its CU through the programming connection (login, BRX
// isolation, user-memory header) of the installation's CUs.
enum class Reset { Codes, Messages, Restart, Users, Config };
std::optional<Reset> parseReset(const QString &word);
// With `code` set, it becomes the saved programming code the connection
// logs in with; without, the connection asks as it is set up to.
PanelFrame::Work reset(Reset kind, const QString &installation, const QList<int> &installationCus, CodeOf code = {});

} // namespace PanelCommands
