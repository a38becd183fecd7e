/*
 * Maps decoder-bus device codes between four forms: the four-character code ("1234", "A123"), its
 * two bytes in the unit's record, the command-line word ("APA1234", "SEN123") and the display text
 * of the catalogue. kindOf classifies a code, and nearly every other conversion starts from it.
 * readDevices, writeDevices and testDevices wrap the byte form in PanelFrame work that reads the
 * 8-byte record, writes it after a login, or queries each device in turn. catalogueBranches,
 * nodeLabel and leafText give the depth and labels of the catalogue tree whose leaves displayText
 * and codeFromDisplay convert.
 */
#include "control_panel/PanelDecoderBus.h"

#include "frame/Lang.h"
#include "link/CuCommands.h"

namespace PanelDecoderBus {

namespace {

// True only when every character is an ASCII figure 0 to 9, so an empty string also passes;
// callers check the length before calling it.
bool figures(const QString &text)
{
    for (QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}

// The first hex digit that marks a sensor, relay or indoor code; apartments and None get the null
// character, since an apartment code starts with a figure instead of a letter.
QChar kindLetter(Kind kind)
{
    switch (kind) {
    case Kind::Sensor: return QLatin1Char('A');
    case Kind::Relay: return QLatin1Char('B');
    case Kind::Indoor: return QLatin1Char('D');
    default: return QChar();
    }
}

// The command line's word for each kind.
const char *kindWord(Kind kind)
{
    switch (kind) {
    case Kind::Apartment: return "APA";
    case Kind::Sensor: return "SEN";
    case Kind::Relay: return "REL";
    case Kind::Indoor: return "IND";
    default: return "";
    }
}

} // namespace

// Each kind's text comes from Lang::text with its three-letter key and an English default; None
// gives an empty string.
QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Apartment: return Lang::text(QStringLiteral("APA"), QStringLiteral("Apartments"));
    case Kind::Sensor: return Lang::text(QStringLiteral("SEN"), QStringLiteral("Sensors"));
    case Kind::Relay: return Lang::text(QStringLiteral("REL"), QStringLiteral("Relays"));
    case Kind::Indoor: return Lang::text(QStringLiteral("IND"), QStringLiteral("Indoor panels"));
    case Kind::None: break;
    }
    return QString();
}

// Four figures make an apartment. Otherwise the first character, upper-cased so that 'b005' is a
// relay too, picks the kind, and the three characters after it must be figures; 'A12F' fails that
// test and is None.
Kind kindOf(const QString &code)
{
    if (code.size() != 4)
        return Kind::None;
    if (figures(code))
        return Kind::Apartment;
    if (!figures(code.mid(1)))
        return Kind::None;
    switch (code.at(0).toUpper().toLatin1()) {
    case 'A': return Kind::Sensor;
    case 'B': return Kind::Relay;
    case 'D': return Kind::Indoor;
    default: return Kind::None;
    }
}

// Apartment codes show all four figures and other kinds drop their letter: 'B005' gives the relay
// text followed by '(005)'.
QString displayText(const QString &code)
{
    const Kind kind = kindOf(code);
    switch (kind) {
    case Kind::None: return QString();
    case Kind::Apartment: return leafText(kind, code);
    default: return leafText(kind, code.mid(1));
    }
}

QString codeFromDisplay(const QString &text)
{
    // Works back from the last ')': the figures are the three or four characters just before it,
    // and the kind is the first of apartment, relay, sensor or indoor whose text appears anywhere
    // in the string. With a relay text of 'Relays', 'Relays(005)' has close 10 and digits
    // 'Relays(005', giving 'B005'.
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (close < 0)
        return QString();
    const QString digits = text.left(close);
    for (Kind kind : {Kind::Apartment, Kind::Relay, Kind::Sensor, Kind::Indoor}) {
        if (!text.contains(kindText(kind)))
            continue;
        if (kind == Kind::Apartment)
            return digits.size() >= 4 ? digits.right(4) : QString();
        return digits.size() >= 3 ? kindLetter(kind) + digits.right(3) : QString();
    }
    return QString();
}

// The four characters are read as hex, so 'D042' gives 0xD0 0x42 and '1234' gives 0x12 0x34; an
// empty or non-catalogue code gives the 0xFF 0xFF that marks no device.
QByteArray codeBytes(const QString &code)
{
    if (kindOf(code) == Kind::None)
        return QByteArray(2, char(0xFF));
    return QByteArray::fromHex(code.toLatin1());
}

// Two bytes per device in order A to D, so a full Devices array gives the 8-byte record.
QByteArray encodeRecord(const Devices &devices)
{
    QByteArray out;
    for (const QString &code : devices)
        out += codeBytes(code);
    return out;
}

Devices decodeRecord(const QByteArray &bytes)
{
    Devices devices;
    // Stops after four devices or at the end of the bytes, so a short record leaves the later
    // devices empty; only the first byte of each pair is tested for 0xFF.
    for (int i = 0; i < kDevices && i * 2 + 1 < bytes.size(); ++i) {
        if (uint8_t(bytes[i * 2]) == 0xFF)
            continue;
        // Bytes 0xB0 0x05 give 'B005'.
        devices[size_t(i)] = QString::fromLatin1(bytes.mid(i * 2, 2).toHex().toUpper());
    }
    return devices;
}

std::optional<QString> parseDevice(const QString &word, QString *error)
{
    // '-' is the word for no device and gives an empty code, not an error.
    if (word == QLatin1String("-"))
        return QString();
    const QString upper = word.toUpper();
    // The first prefix the word starts with decides the kind; a wrong count of figures after it
    // ends the search with an error instead of trying the other kinds. So 'rel005' gives 'B005',
    // while 'APA123' is refused.
    for (Kind kind : {Kind::Apartment, Kind::Sensor, Kind::Relay, Kind::Indoor}) {
        const QString prefix = QLatin1String(kindWord(kind));
        if (!upper.startsWith(prefix))
            continue;
        const QString digits = upper.mid(prefix.size());
        const int wanted = kind == Kind::Apartment ? 4 : 3;
        if (digits.size() == wanted && figures(digits))
            return kind == Kind::Apartment ? digits : kindLetter(kind) + digits;
        break;
    }
    if (error)
        *error = QStringLiteral("\"%1\" is not a device of the catalogue (APA0000..APA9999, "
                                "SEN, REL or IND 000..999, - for none)")
                     .arg(word);
    return std::nullopt;
}

QString deviceWord(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("-");
    const Kind kind = kindOf(code);
    switch (kind) {
    // A code of no kind is still shown, marked with '?'.
    case Kind::None: return QLatin1Char('?') + code;
    case Kind::Apartment: return QLatin1String(kindWord(kind)) + code;
    default: return QLatin1String(kindWord(kind)) + code.mid(1);
    }
}

PanelFrame::Work readDevices(Devices *read)
{
    return [read](CuCommands &c, PanelResult &r) {
        QByteArray bytes;
        // The record is read at kAddress plus 16384 with no login; a short answer counts as a
        // failure and leaves *read untouched.
        if (!c.Mem_Read(0, kReadAddress, kSize, &bytes) || bytes.size() < kSize) {
            r.reason = QStringLiteral("the decoder bus record was not read");
            return;
        }
        const Devices devices = decodeRecord(bytes);
        if (read)
            *read = devices;
        QStringList words;
        for (const QString &code : devices)
            words << deviceWord(code);
        r.value = words.join(QLatin1Char(' '));
        r.ok = true;
    };
}

PanelFrame::Work writeDevices(PanelCommands::CodeOf code, const Devices &devices)
{
    const QByteArray bytes = encodeRecord(devices);
    return [code, bytes](CuCommands &c, PanelResult &r) {
        // A refused login returns before any write and sends no logout; once logged in, the logout
        // follows whatever the close gave.
        if (!PanelCommands::loginFor(c, code, r))
            return;
        c.Mem_Open_Page(1);
        c.Mem_Write(kAddress, bytes);
        // Success rests on the page close alone.
        r.ok = c.Mem_Close_Page(1);
        if (!r.ok)
            r.reason = QStringLiteral("the configuration page was not closed");
        c.Cu_Logout();
    };
}

PanelFrame::Work testDevices(const Devices &devices, std::array<std::optional<bool>, kDevices> *answered)
{
    return [devices, answered](CuCommands &c, PanelResult &r) {
        QStringList words;
        QStringList silent;
        // Each entry of *answered is cleared first, so an empty device leaves its entry without a
        // value. r.ok is true when no held device failed to answer, which includes the case where
        // no device is held.
        for (size_t i = 0; i < devices.size(); ++i) {
            if (answered)
                (*answered)[i].reset();
            if (devices[i].isEmpty()) {
                words << QStringLiteral("-");
                continue;
            }
            const QByteArray bytes = codeBytes(devices[i]);
            const bool ok = c.testDecoderDevice(uint8_t(bytes[0]), uint8_t(bytes[1]));
            if (answered)
                (*answered)[i] = ok;
            words << deviceWord(devices[i]) + (ok ? QStringLiteral(":ok") : QStringLiteral(":failed"));
            if (!ok)
                silent << deviceWord(devices[i]);
        }
        r.value = words.join(QLatin1Char(' '));
        r.ok = silent.isEmpty();
        if (!r.ok)
            r.reason = QStringLiteral("no answer from ") + silent.join(QStringLiteral(", "));
    };
}

QList<CatalogueBranch> catalogueBranches()
{
    return {{Kind::Apartment, 4}, {Kind::Indoor, 3}, {Kind::Relay, 3}, {Kind::Sensor, 3}};
}

// Pads with 'x' up to the full depth: prefix '12' at 4 digits gives '12xx'.
QString nodeLabel(const QString &prefix, int digits) { return prefix + QString(digits - prefix.size(), QLatin1Char('x')); }

QString leafText(Kind kind, const QString &leaf) { return kindText(kind) + QLatin1Char('(') + leaf + QLatin1Char(')'); }

} // namespace PanelDecoderBus
