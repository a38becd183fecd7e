#pragma once

#include "control_panel/PanelCommands.h"

#include <QByteArray>
#include <QString>

// The two-line message the panels of a central unit show on their displays:
// user record 1023, first line in bytes 0..15, second in 16..31. The message
// is present when byte 0 is neither 0 nor 0xFF.
namespace PanelMessage {

constexpr int kRecord = 1023;
constexpr int kLineLength = 16;

struct MessageRow {
    QString line1;
    QString line2;
};

// A line as the keys of the grid let it be typed: figures, letters A to Z
// and a to z and spaces, at most 16 characters. Empty when valid.
QString lineError(const QString &line);
// Record 1023 with both lines padded on the right with spaces.
QByteArray encodeRecord(const QByteArray &record, const MessageRow &row);
// The lines of a record, leaving out the bytes 0xFF (and 0) and the padding;
// both empty when no message is present.
MessageRow decodeRecord(const QByteArray &record);
// "\"LINE 1\" \"LINE 2\"".
QString rowText(const MessageRow &row);

// Login with the code (level 'E', 'L' or 'U'): pause, the header, the
// message read (into *read), logout.
PanelFrame::Work readMessage(PanelCommands::CodeOf code, MessageRow *read = nullptr);
// The send on a connected unit: record 1023 read first (a failed read
// writes nothing), the lines put in it and written back; the header read
// again in every case.
bool sendMessage(CuCommands &c, const MessageRow &row, PanelResult &r);
// Login (level 'E', 'L' or 'U'), sendMessage, logout.
PanelFrame::Work writeMessage(PanelCommands::CodeOf code, const MessageRow &row);

} // namespace PanelMessage
