/*
 * Reads and writes the two-line display message kept in user record 1023 of a central unit.
 * encodeRecord and decodeRecord convert between the 32-byte record and a MessageRow, lineError
 * checks typed lines, and rowText formats a row for the result. readMessage takes the message from
 * the user header. sendMessage reads the record, puts the lines into it and writes it back, and
 * writeMessage wraps it in a login and logout.
 */
#include "control_panel/PanelMessage.h"

#include "link/CuCommands.h"

namespace PanelMessage {

namespace {

// ASCII only, so accented letters and punctuation are refused.
bool lineCharacter(QChar ch)
{
    return ch == QLatin1Char(' ') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
}

QString lineText(const QByteArray &bytes)
{
    QString text;
    // 0 and 0xFF are dropped wherever they occur, then the trailing spaces, so the padding added
    // by encodeRecord disappears.
    for (char ch : bytes)
        if (uint8_t(ch) != 0 && uint8_t(ch) != 0xFF)
            text += QChar::fromLatin1(ch);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QString lineError(const QString &line)
{
    // The length is checked before the characters; an empty line is valid.
    if (line.size() > kLineLength)
        return QStringLiteral("\"%1\" has %2 characters, at most %3").arg(line).arg(line.size()).arg(kLineLength);
    for (QChar ch : line)
        if (!lineCharacter(ch))
            return QStringLiteral("\"%1\": only figures, letters and spaces").arg(line);
    return QString();
}

QByteArray encodeRecord(const QByteArray &record, const MessageRow &row)
{
    // The record is first cut or zero-filled to 32 bytes, and each line is cut to 16 characters
    // and padded with spaces. An empty line1 with line2 'HELLO' gives 16 spaces, then 'HELLO' and
    // 11 spaces; byte 0 is then a space, so the record still counts as holding a message.
    QByteArray out = record.leftJustified(32, char(0), true);
    out.replace(0, kLineLength, row.line1.toLatin1().left(kLineLength).leftJustified(kLineLength, ' '));
    out.replace(kLineLength, kLineLength, row.line2.toLatin1().left(kLineLength).leftJustified(kLineLength, ' '));
    return out;
}

MessageRow decodeRecord(const QByteArray &record)
{
    // A record shorter than 32 bytes also counts as holding no message.
    if (record.size() < 32 || uint8_t(record[0]) == 0 || uint8_t(record[0]) == 0xFF)
        return {};
    return {lineText(record.left(kLineLength)), lineText(record.mid(kLineLength, kLineLength))};
}

QString rowText(const MessageRow &row) { return QStringLiteral("\"%1\" \"%2\"").arg(row.line1, row.line2); }

PanelFrame::Work readMessage(PanelCommands::CodeOf code, MessageRow *read)
{
    return [code, read](CuCommands &c, PanelResult &r) {
        if (!PanelCommands::loginFor(c, code, r, false))
            return;
        // The message comes from the user header, not from a record read, and requires the
        // header's displayRead flag.
        if (!c.Read_User_Header() || !c.userHeader().displayRead) {
            r.reason = QStringLiteral("the message was not read");
        } else {
            const MessageRow row = decodeRecord(c.userHeader().displayMessage);
            if (read)
                *read = row;
            r.value = rowText(row);
            r.ok = true;
        }
        c.Cu_Logout();
    };
}

bool sendMessage(CuCommands &c, const MessageRow &row, PanelResult &r)
{
    QByteArray record;
    // The record is read from memory 1 at byte offset 1023 * 32 = 32736, and must come back as
    // exactly 32 bytes.
    if (!c.Mem_Read(1, kRecord * 32, 32, &record) || record.size() != 32) {
        r.reason = QStringLiteral("user record 1023 was not read; nothing written");
    } else if (!c.Write_User_Record(kRecord, encodeRecord(record, row))) {
        r.reason = QStringLiteral("the message was not accepted");
    } else {
        // After acceptance the header is read and the login pause is waited; the header is then
        // read once more below, which happens in every case.
        c.Read_User_Header();
        c.link().Pause_Ms(PanelCommands::kLoginPauseMs);
        r.ok = true;
    }
    c.Read_User_Header();
    return r.ok;
}

PanelFrame::Work writeMessage(PanelCommands::CodeOf code, const MessageRow &row)
{
    return [code, row](CuCommands &c, PanelResult &r) {
        // The logout is sent even when loginFor refused.
        if (PanelCommands::loginFor(c, code, r, false))
            sendMessage(c, row, r);
        c.Cu_Logout();
    };
}

} // namespace PanelMessage
