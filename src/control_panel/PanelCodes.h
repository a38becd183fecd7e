#pragma once

#include "control_panel/PanelCommands.h"

#include <QByteArray>
#include <QString>

#include <array>

struct UserHeader;

// The central unit's four access codes and its number of code digits. The
// codes live in bytes 0..19 of user record 0 (read, read/write,
// programming, incidences; 5 bytes each), bytes 20..31 are written back as
// read; the digits byte is read with 0x1E and written with '&'.
namespace PanelCodes {

constexpr int kCodeLength = 5;
constexpr int kDefaultDigits = 6;
// Written in place of a read/write code left blank.
inline constexpr char kDefaultReadWriteCode[] = "QTZLM";

enum Code { Read, ReadWrite, Programming, Incidences };

struct CodesRow {
    std::array<QString, 4> codes; // as typed or read; empty for an absent code
    int digits = kDefaultDigits;
};

// A code as the keys of the grid let it be typed: upper case, figures,
// letters A to Z and spaces, at most five characters. Empty when valid,
// else why not.
QString codeError(const QString &code);
// Upper-cased; what the grid does to each key.
QString normalised(const QString &code);
// Digits below 4 or above 6 go out as 6.
int digitsToSend(int digits);

// Record 0 with the row's codes in place: read, read/write and programming
// codes padded on the right with spaces, the incidences code on the left; a
// blank read/write code becomes the default code. Bytes 20..31 stay as in
// `record0`.
QByteArray encodeRecord(const QByteArray &record0, const CodesRow &row);
// The row the header shows: each present code (first byte neither 0 nor
// 0xFF) without its padding, absent codes empty.
CodesRow rowFromHeader(const UserHeader &header);
// "read R readwrite W programming P incidences I digits N", '-' for an
// absent code.
QString rowText(const CodesRow &row);

// Login with the code, at level 'E' only: pause, the user-memory header, the
// row read (into *read when given), logout.
PanelFrame::Work readCodes(PanelCommands::CodeOf code, CodesRow *read = nullptr);
// The send on a connected unit: record 0 read first (a failed read writes
// nothing), the codes put in it and written back, the digits with '&', the
// header read twice.
bool sendCodes(CuCommands &c, const CodesRow &row, PanelResult &r);
// Login at level 'E', pause, header, sendCodes, logout.
PanelFrame::Work writeCodes(PanelCommands::CodeOf code, const CodesRow &row);

} // namespace PanelCodes
