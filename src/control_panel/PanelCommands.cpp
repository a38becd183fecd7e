/*
 * Builds each control-panel command as a PanelFrame::Work lambda that captures its inputs when
 * built and later runs on one CuCommands connection, filling PanelResult's ok, value or reason.
 * setDateTime, writeDst and writeAudio log in through loginFor, send one request and log out.
 * readDst and readAudio send without a login, readVersion logs in at any level, and reset works
 * inside a CuBracket. The summer/winter record is kept as BCD pairs: encodeDst and decodeDst
 * convert between DstRecord fields (-1 for empty) and its 8 bytes, and dstError and parseDstPoint
 * check what is typed.
 */
#include "control_panel/PanelCommands.h"

#include "link/CuCommands.h"
#include "link/Link.h"
#include "transfer/CuBracket.h"

#include <QRegularExpression>

namespace PanelCommands {

namespace {

bool inRange(int v, int low, int high) { return v >= low && v <= high; }

// A pair of fields as the two bytes the CU keeps: each field's two decimal
// digits read as one hexadecimal byte; FF FF when either field is empty.
void appendPair(QByteArray &out, int first, int second)
{
    // A negative field is an empty one; one empty field blanks the whole pair.
    if (first < 0 || second < 0) {
        out.append(char(0xFF)).append(char(0xFF));
        return;
    }
    // BCD: day 25 and month 3 become bytes 0x25 and 0x03. Each field must be 0..99 for its tens to
    // fit in a nibble.
    out.append(char(((first / 10) << 4) | (first % 10)));
    out.append(char(((second / 10) << 4) | (second % 10)));
}

// A byte read back as its two hexadecimal digits taken as a decimal number;
// -1 when they are not two figures.
int pairField(uint8_t byte)
{
    // 0x25 gives 25; 0x3A gives -1 because A is not a figure.
    const int high = byte >> 4, low = byte & 0x0F;
    return high > 9 || low > 9 ? -1 : high * 10 + low;
}

void readPair(const QByteArray &bytes, int offset, int *first, int *second)
{
    const auto a = uint8_t(bytes.at(offset)), b = uint8_t(bytes.at(offset + 1));
    // An unset pair leaves both outputs as they were, which for a fresh DstRecord is -1.
    if (a == 0xFF)
        return;
    // Checking the second byte too means a garbled byte such as 0xFF in second place also leaves
    // the pair unset.
    const int f = pairField(a), s = pairField(b);
    if (f < 0 || s < 0)
        return;
    *first = f;
    *second = s;
}

QString two(int v) { return v < 0 ? QStringLiteral("--") : QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

DateTimeFields dateTimeFields(const QDateTime &at)
{
    DateTimeFields f;
    const QDate d = at.date();
    const QTime t = at.time();
    // Only the last two digits of the year go out, and dayOfWeek counts Monday as 1 and Sunday as
    // 7.
    f.year = d.year() % 100;
    f.weekday = d.dayOfWeek();
    f.month = d.month();
    f.day = d.day();
    f.hour = t.hour();
    f.minute = t.minute();
    return f;
}

PanelFrame::Work setDateTime(CodeOf code, const QDateTime &at)
{
    // The fields are taken when the work is built, not when it runs, so a slow connection sends
    // the time that was asked for.
    const DateTimeFields f = dateTimeFields(at);
    return [code, f](CuCommands &c, PanelResult &r) {
        if (!loginFor(c, code, r))
            return;
        r.ok = c.Set_Bcd_Date_Time(f.year, f.weekday, f.month, f.day, f.hour, f.minute);
        if (!r.ok)
            r.reason = QStringLiteral("the date and time were not accepted");
        c.Cu_Logout();
    };
}

bool loginFor(CuCommands &c, const CodeOf &code, PanelResult &r, bool levelE)
{
    // An empty CodeOf logs in with an empty code.
    if (!c.Cu_Login(code ? code(r.target) : QString())) {
        r.reason = QStringLiteral("login refused");
        return false;
    }
    // On the wrong level loginFor logs out itself, so callers return without a logout of their
    // own.
    if (levelE && c.loginLevel() != 'E') {
        r.reason = QStringLiteral("logged in at level %1, not E").arg(QLatin1Char(c.loginLevel()));
        c.Cu_Logout();
        return false;
    }
    // The pause comes only after an accepted login, before the caller's first request.
    c.link().Pause_Ms(kLoginPauseMs);
    return true;
}

// --- summer/winter change ------------------------------------------------------

QString dstError(const DstRecord &record)
{
    QStringList bad;
    const auto check = [&bad](const char *which, const DstPoint &p) {
        const QString w = QLatin1String(which);
        // Negative fields are empty and are not reported, so an all-empty record passes.
        if (p.day >= 0 && !inRange(p.day, 1, 31))
            bad << QStringLiteral("%1 day %2 outside 1 to 31").arg(w).arg(p.day);
        if (p.month >= 0 && !inRange(p.month, 1, 12))
            bad << QStringLiteral("%1 month %2 outside 1 to 12").arg(w).arg(p.month);
        if (p.hour >= 0 && !inRange(p.hour, 0, 23))
            bad << QStringLiteral("%1 hour %2 outside 0 to 23").arg(w).arg(p.hour);
        if (p.minute >= 0 && !inRange(p.minute, 0, 59))
            bad << QStringLiteral("%1 minute %2 outside 0 to 59").arg(w).arg(p.minute);
    };
    check("begin", record.begin);
    check("end", record.end);
    return bad.join(QStringLiteral("; "));
}

QByteArray encodeDst(const DstRecord &record)
{
    QByteArray out;
    out.reserve(kDstSize);
    // Begin, then end, each as day/month then hour/minute: 4 pairs, 8 bytes, in the order
    // decodeDst reads them.
    for (const DstPoint *p : {&record.begin, &record.end}) {
        appendPair(out, p->day, p->month);
        appendPair(out, p->hour, p->minute);
    }
    return out;
}

DstRecord decodeDst(const QByteArray &bytes)
{
    DstRecord r;
    // Too few bytes gives a record with every field at -1.
    if (bytes.size() < kDstSize)
        return r;
    readPair(bytes, 0, &r.begin.day, &r.begin.month);
    readPair(bytes, 2, &r.begin.hour, &r.begin.minute);
    readPair(bytes, 4, &r.end.day, &r.end.month);
    readPair(bytes, 6, &r.end.hour, &r.end.minute);
    return r;
}

QString dstPointText(const DstPoint &p)
{
    return two(p.day) + QLatin1Char('/') + two(p.month) + QLatin1Char(' ') + two(p.hour) + QLatin1Char(':') + two(p.minute);
}

std::optional<DstPoint> parseDstPoint(const QString &text)
{
    // Accepts "25/03/02:00", "-/02:00", "25/03/-" and "-/-". Fields are one or two figures with no
    // range check, so dstError is still needed.
    static const QRegularExpression re(QStringLiteral("^(?:(\\d{1,2})/(\\d{1,2})|-)/(?:(\\d{1,2}):(\\d{1,2})|-)$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // A group that did not take part in the match (the "-" branch) captures nothing and gives -1.
    const auto field = [&m](int n) { return m.captured(n).isEmpty() ? -1 : m.captured(n).toInt(); };
    return DstPoint{field(1), field(2), field(3), field(4)};
}

PanelFrame::Work readDst(DstRecord *read)
{
    return [read](CuCommands &c, PanelResult &r) {
        QByteArray bytes;
        // No login: the read goes to page 0 at kDstReadAddress, while writeDst writes page 1 at
        // kDstAddress.
        if (!c.Mem_Read(0, kDstReadAddress, kDstSize, &bytes) || bytes.size() < kDstSize) {
            r.reason = QStringLiteral("the summer/winter record was not read");
            return;
        }
        const DstRecord d = decodeDst(bytes);
        if (read)
            *read = d;
        // For example "begin 25/03 02:00 end --/-- --:--" when the end is unset.
        r.value = QStringLiteral("begin ") + dstPointText(d.begin) + QStringLiteral(" end ") + dstPointText(d.end);
        r.ok = true;
    };
}

PanelFrame::Work writeDst(CodeOf code, const DstRecord &record)
{
    const QByteArray bytes = encodeDst(record);
    return [code, bytes](CuCommands &c, PanelResult &r) {
        if (!loginFor(c, code, r))
            return;
        // r.ok is taken from the page close only.
        c.Mem_Open_Page(1);
        c.Mem_Write(kDstAddress, bytes);
        r.ok = c.Mem_Close_Page(1);
        if (!r.ok)
            r.reason = QStringLiteral("the configuration page was not closed");
        c.Cu_Logout();
    };
}

// --- versions -------------------------------------------------------------------------

QString versionText(const QByteArray &chars)
{
    // Positions 0 and 2 are the two '?'s: chars "34" give "3.4", "3x" gives "3.?", and fewer than
    // two chars leave the rest as '?'.
    QString text = QStringLiteral("?.?");
    const auto figure = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (chars.size() > 0 && figure(chars[0]))
        text[0] = QLatin1Char(chars[0]);
    if (chars.size() > 1 && figure(chars[1]))
        text[2] = QLatin1Char(chars[1]);
    return text;
}

PanelFrame::Work readVersion(CodeOf code)
{
    return [code](CuCommands &c, PanelResult &r) {
        // Unlike loginFor, this login accepts any level.
        if (!c.Cu_Login(code ? code(r.target) : QString())) {
            r.reason = QStringLiteral("login refused");
            return;
        }
        c.link().Pause_Ms(kLoginPauseMs);
        r.value = versionText(c.version());
        r.ok = true;
        c.Cu_Logout();
    };
}

// --- audio timing ------------------------------------------------------------------

QString audioError(int minimum, int conversation)
{
    QStringList bad;
    // Each out-of-range field adds one phrase, and the result is empty when both are in range.
    if (!inRange(minimum, kAudioMinimumLow, kAudioMinimumHigh))
        bad << QStringLiteral("minimum %1 outside %2 to %3").arg(minimum).arg(kAudioMinimumLow).arg(kAudioMinimumHigh);
    if (!inRange(conversation, kAudioConversationLow, kAudioConversationHigh))
        bad << QStringLiteral("conversation %1 outside %2 to %3")
                   .arg(conversation)
                   .arg(kAudioConversationLow)
                   .arg(kAudioConversationHigh);
    return bad.join(QStringLiteral("; "));
}

PanelFrame::Work readAudio()
{
    return [](CuCommands &c, PanelResult &r) {
        // Both stay 0 unless the read fills them.
        uint8_t minimum = 0, conversation = 0;
        if (!c.readAudioTiming(&minimum, &conversation)) {
            r.reason = QStringLiteral("the audio timing was not read");
            return;
        }
        // 99 marks a field the unit holds no value for.
        const auto field = [](uint8_t v) { return v == kAudioUnset ? QStringLiteral("-") : QString::number(v); };
        r.value = QStringLiteral("minimum ") + field(minimum) + QStringLiteral(" conversation ") + field(conversation);
        r.ok = true;
    };
}

PanelFrame::Work writeAudio(CodeOf code, int minimum, int conversation)
{
    return [code, minimum, conversation](CuCommands &c, PanelResult &r) {
        if (!loginFor(c, code, r))
            return;
        // The casts keep only the low byte, so values should pass audioError first; only an 0x06
        // answer counts as accepted.
        r.ok = c.writeAudioTiming(uint8_t(minimum), uint8_t(conversation)) == 0x06;
        if (!r.ok)
            r.reason = QStringLiteral("the audio timing was not accepted");
        c.Cu_Logout();
    };
}

// --- resets -------------------------------------------------------------------------------

std::optional<Reset> parseReset(const QString &word)
{
    static const QList<std::pair<QString, Reset>> words{{QStringLiteral("codes"), Reset::Codes},
                                                        {QStringLiteral("messages"), Reset::Messages},
                                                        {QStringLiteral("restart"), Reset::Restart},
                                                        {QStringLiteral("users"), Reset::Users},
                                                        {QStringLiteral("config"), Reset::Config}};
    // The match is exact and case-sensitive: "Codes" gives nullopt.
    for (const auto &[w, kind] : words)
        if (w == word)
            return kind;
    return std::nullopt;
}

namespace {

// Clears the first byte of some fields of user record n, read first: a read
// that fails writes nothing.
bool clearRecordBytes(CuCommands &c, int n, std::initializer_list<int> offsets, PanelResult &r)
{
    QByteArray record;
    // User record n lies at n * 32 in page 1.
    if (!c.Mem_Read(1, n * 32, 32, &record) || record.size() != 32) {
        r.reason = QStringLiteral("user record %1 was not read; nothing written").arg(n);
        return false;
    }
    for (int o : offsets)
        record[o] = 0;
    c.Write_User_Record(n, record);
    c.Read_User_Header();
    return true;
}

void resetUsers(CuCommands &c, PanelResult &r)
{
    // The codes, digits and message read at connection are written back
    // after the erase. Bytes 20..31 of record 0 keep what the unit held:
    // read now, so that a unit that cannot be read is not erased.
    const UserHeader header = c.userHeader();
    QByteArray record0;
    if (!c.Mem_Read(1, 0, 32, &record0) || record0.size() != 32) {
        r.reason = QStringLiteral("user record 0 was not read; nothing erased");
        return;
    }
    // The codes, digits and message are written back even when the erase was refused, and r.ok
    // reflects the erase alone.
    r.ok = c.eraseAllUsers();
    if (!r.ok)
        r.reason = QStringLiteral("the erase was not accepted");
    for (int i = 0; i < 4; ++i)
        record0.replace(i * 5, 5, header.codes[size_t(i)].leftJustified(5, char(0), true));
    c.Write_User_Record(0, record0);
    c.writeCodeDigits(header.codeDigits);
    // The display message goes back to record 1023 only when it holds the full 32 bytes.
    if (header.displayMessage.size() == 32)
        c.Write_User_Record(1023, header.displayMessage);
}

} // namespace

PanelFrame::Work reset(Reset kind, const QString &installation, const QList<int> &installationCus, CodeOf code)
{
    return [kind, installation, installationCus, code](CuCommands &c, PanelResult &r) {
        if (code)
            c.setSavedProgrammingCode(code(r.target).toLatin1().leftJustified(5, ' ', true));
        CuBracket bracket(c);
        // A failed open leaves nothing to close; the bracket's own text explains why.
        if (!bracket.open(installation, r.target.cu, installationCus)) {
            r.reason = bracket.failureText();
            return;
        }
        switch (kind) {
        case Reset::Codes:
            // The first byte of each of the four codes of record 0.
            r.ok = clearRecordBytes(c, 0, {0, 5, 10, 15}, r);
            break;
        case Reset::Messages:
            // Record 1023 holds the display message; only its first byte is cleared.
            r.ok = clearRecordBytes(c, 1023, {0}, r);
            break;
        case Reset::Restart:
            c.link().Pause_Ms(kLoginPauseMs);
            c.restartCu();
            r.ok = true;
            break;
        case Reset::Users:
            resetUsers(c, r);
            break;
        case Reset::Config: {
            // One 0xFF byte at address 0, then 100 ms before page 1 is closed; the close is tried
            // only after a successful write.
            const bool written = c.Mem_Write(0, QByteArray(1, char(0xFF)));
            bool closed = false;
            if (written) {
                c.link().Pause_Ms(100);
                closed = c.Mem_Close_Page(1);
            }
            // The unit is restarted even when the write or close failed.
            c.restartCu();
            r.ok = written && closed;
            if (!r.ok)
                r.reason = QStringLiteral("the configuration reset was not accepted");
            break;
        }
        }
        // Reached for every kind once the open succeeded, including after a restart.
        bracket.close();
    };
}

} // namespace PanelCommands
