/*
 * Converts the four access codes between typed text, the user-memory header and the 32 bytes of
 * user record 0, and builds the works PanelFrame runs. readCodes logs in, reads the header and
 * turns it into a CodesRow and a text line. writeCodes logs in, reads the header and hands over to
 * sendCodes. sendCodes reads record 0 afresh, lays the codes into it with encodeRecord, writes it
 * and then sends the digit count. codeError and normalised check typed codes before a row is
 * built.
 */
#include "control_panel/PanelCodes.h"

#include "link/CuCommands.h"

namespace PanelCodes {

namespace {

bool codeCharacter(QChar ch)
{
    // Lower-case letters fail here, so a code must go through normalised() before it is checked.
    return ch == QLatin1Char(' ') || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
           || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'));
}

QString codeText(const QByteArray &bytes)
{
    QString text;
    // Bytes 0 and 0xFF are dropped wherever they occur, then the space padding is trimmed: "12", a
    // space and a 0 byte give "12".
    for (char ch : bytes)
        if (uint8_t(ch) != 0 && uint8_t(ch) != 0xFF)
            text += QChar::fromLatin1(ch);
    return text.trimmed();
}

} // namespace

QString normalised(const QString &code) { return code.toUpper(); }

QString codeError(const QString &code)
{
    // Length is checked first, so an over-long code reports only its length, even when it also
    // holds bad characters.
    if (code.size() > kCodeLength)
        return QStringLiteral("\"%1\" has %2 characters, at most %3").arg(code).arg(code.size()).arg(kCodeLength);
    for (QChar ch : code)
        if (!codeCharacter(ch))
            return QStringLiteral("\"%1\": only figures, letters A to Z and spaces").arg(code);
    return QString();
}

// 3 and 7 go out as 6; 4, 5 and 6 go out unchanged.
int digitsToSend(int digits) { return digits < 4 || digits > 6 ? kDefaultDigits : digits; }

QByteArray encodeRecord(const QByteArray &record0, const CodesRow &row)
{
    // The third argument truncates, so the result is exactly 32 bytes: a shorter record is padded
    // with zero bytes and a longer one is cut.
    QByteArray record = record0.leftJustified(32, char(0), true);
    const auto bytes = [&row](int i) { return row.codes[size_t(i)].toLatin1().left(kCodeLength); };
    QByteArray readWrite = bytes(ReadWrite).leftJustified(kCodeLength, ' ');
    // A code of spaces only counts as blank too, and gets the default code.
    if (readWrite.trimmed().isEmpty())
        readWrite = QByteArray(kDefaultReadWriteCode);
    record.replace(0, kCodeLength, bytes(Read).leftJustified(kCodeLength, ' '));
    record.replace(5, kCodeLength, readWrite);
    record.replace(10, kCodeLength, bytes(Programming).leftJustified(kCodeLength, ' '));
    // Right-justified: an incidences code "12" is stored as three spaces and "12".
    record.replace(15, kCodeLength, bytes(Incidences).rightJustified(kCodeLength, ' '));
    return record;
}

CodesRow rowFromHeader(const UserHeader &header)
{
    CodesRow row;
    // The four slots follow the Code enum order: Read, ReadWrite, Programming, Incidences.
    for (size_t i = 0; i < 4; ++i)
        row.codes[i] = header.codePresent[i] ? codeText(header.codes[i]) : QString();
    row.digits = header.codeDigits;
    return row;
}

QString rowText(const CodesRow &row)
{
    const auto code = [&row](int i) { return row.codes[size_t(i)].isEmpty() ? QStringLiteral("-") : row.codes[size_t(i)]; };
    return QStringLiteral("read %1 readwrite %2 programming %3 incidences %4 digits %5")
        .arg(code(Read), code(ReadWrite), code(Programming), code(Incidences))
        .arg(row.digits);
}

PanelFrame::Work readCodes(PanelCommands::CodeOf code, CodesRow *read)
{
    // The `read` pointer is captured as it is, so what it points to must still live when
    // PanelFrame runs the work.
    return [code, read](CuCommands &c, PanelResult &r) {
        if (!PanelCommands::loginFor(c, code, r))
            return;
        // Both the header request and its codesRead flag must succeed before the codes are
        // trusted.
        if (!c.Read_User_Header() || !c.userHeader().codesRead) {
            r.reason = QStringLiteral("the codes were not read");
        } else {
            const CodesRow row = rowFromHeader(c.userHeader());
            if (read)
                *read = row;
            r.value = rowText(row);
            r.ok = true;
        }
        // Logout runs whether the read worked or not; on a refused login loginFor has already
        // returned and logged out itself where needed.
        c.Cu_Logout();
    };
}

bool sendCodes(CuCommands &c, const CodesRow &row, PanelResult &r)
{
    QByteArray record0;
    // Page 1 from offset 0, 32 bytes: user record 0, the same place clearRecordBytes reaches with
    // n * 32.
    if (!c.Mem_Read(1, 0, 32, &record0) || record0.size() != 32) {
        c.Read_User_Header();
        r.reason = QStringLiteral("user record 0 was not read; nothing written");
        return false;
    }
    const bool written = c.Write_User_Record(0, encodeRecord(record0, row));
    // The digit count is sent only when the record was written, and is accepted only on an 0x06
    // answer.
    const bool digits = written && c.writeCodeDigits(digitsToSend(row.digits)) == 0x06;
    c.Read_User_Header();
    c.Read_User_Header();
    // A failed record write hides any digit failure, because the digits were then never sent.
    if (!written)
        r.reason = QStringLiteral("the codes were not accepted");
    else if (!digits)
        r.reason = QStringLiteral("the number of digits was not accepted");
    r.ok = written && digits;
    return r.ok;
}

PanelFrame::Work writeCodes(PanelCommands::CodeOf code, const CodesRow &row)
{
    return [code, row](CuCommands &c, PanelResult &r) {
        if (!PanelCommands::loginFor(c, code, r))
            return;
        // The header is read before sendCodes, which then reads record 0 itself.
        c.Read_User_Header();
        sendCodes(c, row, r);
        c.Cu_Logout();
    };
}

} // namespace PanelCodes
