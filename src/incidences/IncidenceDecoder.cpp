/*
 * Turns raw incidence records into display text and table fields. decode reads the common header
 * (type byte, BCD date and time) and hands the rest to TypeDecoder, which reads parameters at
 * offsets chosen by the type, fills the fields of DecodedIncidence, builds its info line and sets
 * the link used to look up a user, sensor, relay or message. Bytes reads 0xFF past the end and
 * remembers it, so a truncated record still decodes and is then flagged short.
 */
#include "incidences/IncidenceDecoder.h"

const QStringList &IncidenceFields::names()
{
    // The order matches values(), twelve entries each.
    static const QStringList list{
        QStringLiteral("Type"),  QStringLiteral("Date"),   QStringLiteral("Time"),          QStringLiteral("Access Block"),
        QStringLiteral("Access"), QStringLiteral("Decoder Block"), QStringLiteral("Decoder"), QStringLiteral("User"),
        QStringLiteral("Device"), QStringLiteral("Mode"),  QStringLiteral("Code"),          QStringLiteral("Name")};
    return list;
}

QStringList IncidenceFields::values() const
{
    return {type, date, time, accessBlock, access, decoderBlock, decoder, user, device, mode, code, name};
}

QString IncidenceDecoder::bcd(uint8_t byte)
{
    // E.g. 0x25 gives 2 * 10 + 5, shown "25"; a byte above 0x99 shows "FF".
    if (byte > 0x99)
        return QStringLiteral("FF");
    return two((byte >> 4) * 10 + (byte & 0x0F));
}

// two(7) gives "07"; wider values are not cut, two(123) gives "123".
QString IncidenceDecoder::two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// E.g. 0x0a gives "0A".
QString IncidenceDecoder::hex2(uint8_t byte) { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); }

QString IncidenceDecoder::modeText(uint8_t byte)
{
    static const char *const names[] = {"DD", "XX", "NN", "TX", "TD", "MX", "MD"};
    // E.g. 4 gives "TX"; any value outside 1 to 7 shows its decimal number.
    if (byte >= 1 && byte <= 7)
        return QLatin1String(names[byte - 1]);
    return QString::number(byte);
}

QString IncidenceDecoder::codeText(const QByteArray &bytes)
{
    // A byte past the end reads as 0xFF.
    auto at = [&](int i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0xFF); };
    QString code;
    // A first byte below 0x30, the character '0', marks a card: ten hex digits from bytes 1 to 5.
    if (at(0) < 0x30) {
        // A card: the five bytes after the marker in hexadecimal.
        for (int i = 1; i <= 5; ++i)
            code += hex2(at(i));
        return code;
    }
    // Otherwise six characters: below '0' a blank, digits as they are, above '9' shifted by 7,
    // e.g. 0x3A becomes 0x41, 'A'.
    for (int i = 0; i < 6; ++i) {
        const uint8_t b = at(i);
        if (b < 0x30)
            code += QLatin1Char(' ');
        else if (b > 0x39)
            code += QChar(char16_t(b + 7));
        else
            code += QLatin1Char(char(b));
    }
    return code;
}

namespace {

// The record's bytes; one past the end reads as 0xFF and marks it short.
class Bytes {
public:
    // Only a reference is kept, so the record must outlive the Bytes, as it does in decode.
    explicit Bytes(const QByteArray &record) : m_record(record) {}
    uint8_t operator[](int i) const
    {
        if (i < m_record.size())
            return uint8_t(m_record[i]);
        // m_short is mutable so that const reads can record the overrun.
        m_short = true;
        return 0xFF;
    }
    QByteArray from(int i, int n) const
    {
        QByteArray out;
        for (int k = 0; k < n; ++k)
            out.append(char((*this)[i + k]));
        return out;
    }
    bool isShort() const { return m_short; }

private:
    const QByteArray &m_record;
    mutable bool m_short = false;
};

// Decodes the parameters of one record into `d`, by its type.
class TypeDecoder {
public:
    // f aliases d.fields; everything is held by reference, so the object lives only for one run
    // call.
    TypeDecoder(const IncidenceTexts &t, const Bytes &b, DecodedIncidence &d) : t(t), b(b), d(d), f(d.fields) {}

    QString access(int a)
    {
        // Plain decimal, not BCD: bytes 0x03 and 0x12 give "03/18".
        f.accessBlock = IncidenceDecoder::two(b[a]);
        f.access = IncidenceDecoder::two(b[a + 1]);
        return f.accessBlock + QLatin1Char('/') + f.access;
    }

    QString decoder(int a)
    {
        f.decoderBlock = IncidenceDecoder::two(b[a]);
        const uint8_t d1 = b[a + 1];
        const uint8_t d2 = b[a + 2];
        // E.g. block 3 with 0x12, 0x34 gives decoder "1234", shown "03/1234"; with 0x9A, 0x05 the
        // field is "9A05" but "03/05" is shown; above 0x9A the byte is hex, 0xA1, 0x05 giving
        // "A105".
        if (d1 == 0x9A) {
            f.decoder = QStringLiteral("9A") + IncidenceDecoder::bcd(d2);
            return f.decoderBlock + QLatin1Char('/') + IncidenceDecoder::bcd(d2);
        }
        f.decoder = (d1 < 0x9A ? IncidenceDecoder::bcd(d1) : IncidenceDecoder::hex2(d1)) + IncidenceDecoder::bcd(d2);
        return f.decoderBlock + QLatin1Char('/') + f.decoder;
    }

    QString user(int a)
    {
        // High byte first: 0x01, 0x02 gives 258, "00258", which also fills codeColumn; 65535 is
        // shown as "Unknown" while the field keeps "65535".
        const int number = b[a] * 256 + b[a + 1];
        f.user = QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
        d.codeColumn = f.user;
        return number == 65535 ? QStringLiteral("Unknown") : f.user;
    }

    // A sensor, relay, indoor panel (first hexadecimal digit a letter: the
    // last three digits) or a message or apartment (a figure: all four).
    QString element(int a, bool *isMessage = nullptr)
    {
        // The block comes from cu, not the record. E.g. cu 7 with 0xA0, 0x12 gives "A012", decoder
        // "012", shown "07/012"; 0x01, 0x23 keeps all of "0123" after the apartment word.
        const QString h = IncidenceDecoder::hex2(b[a]) + IncidenceDecoder::hex2(b[a + 1]);
        f.decoderBlock = IncidenceDecoder::two(d.cu);
        const bool letter = h.at(0).isLetter();
        if (isMessage)
            *isMessage = !letter;
        if (letter) {
            f.decoder = h.right(3);
            return f.decoderBlock + QLatin1Char('/') + f.decoder;
        }
        f.decoder = h;
        return f.decoderBlock + QLatin1Char('/') + t.apartment + QLatin1Char(' ') + h;
    }

    QString mode(int a)
    {
        // The field keeps the number; the shown text comes from modeText.
        f.mode = QString::number(b[a]);
        return IncidenceDecoder::modeText(b[a]);
    }

    QString device(int a)
    {
        const uint8_t kind = b[a];
        f.device = QString::number(kind);
        // Kind 5 reads byte a + 2 and takes the block from cu; kind 7 reads a + 1 and a + 2; other
        // kinds read only byte a.
        switch (kind) {
        case 0: return QStringLiteral("Host ");
        case 1: return QStringLiteral("Modem ");
        case 2: return QStringLiteral("Dialer ");
        case 3: return QStringLiteral("PC ");
        case 4: return QStringLiteral("Printer ");
        case 5:
            f.accessBlock = IncidenceDecoder::two(d.cu);
            f.access = IncidenceDecoder::two(b[a + 2]);
            return QStringLiteral("Panel  ") + f.accessBlock + QLatin1Char('/') + f.access;
        case 6: return QStringLiteral("Memory ");
        case 7: {
            // The device on the decoder bus, made as an element is.
            const QString h = IncidenceDecoder::hex2(b[a + 1]) + IncidenceDecoder::hex2(b[a + 2]);
            f.decoderBlock = IncidenceDecoder::two(d.cu);
            const QChar first = h.at(0);
            f.decoder = first.isLetter() ? h.right(3) : h;
            QString shown = f.decoderBlock + QLatin1Char('/');
            // First hex digit A is a sensor, B a relay, D an indoor panel, a figure an apartment.
            if (first == QLatin1Char('A'))
                shown += t.sensorWord + QLatin1Char(' ') + f.decoder;
            else if (first == QLatin1Char('B'))
                shown += t.relayWord + QLatin1Char(' ') + f.decoder;
            else if (first == QLatin1Char('D'))
                shown += t.indoorWord + QLatin1Char(' ') + f.decoder;
            else if (first.isDigit())
                shown += t.apartment + QLatin1Char(' ') + f.decoder;
            else
                shown += f.decoder; // another letter: a device without a name of its own
            return QStringLiteral("Decoder Bus ") + shown;
        }
        default: return QStringLiteral("???");
        }
    }

    QString code(int a)
    {
        // Six bytes from a, padded with 0xFF when the record ends early.
        f.code = IncidenceDecoder::codeText(b.from(a, 6));
        return f.code;
    }

    void linkUser()
    {
        // Must run after user(), since it tests f.user; the lookup block is byte 8, the one shown
        // before the user number.
        d.link = IncidenceLink::User;
        d.linkText = t.user;
        // "Unknown" (65535) names nobody: no lookup.
        if (f.user != QLatin1String("65535")) {
            d.lookupCu = b[8];
            d.lookupKey = f.user;
        }
    }

    void linkElement(IncidenceLink kind)
    {
        // Uses f.decoder as element() set it, so it must follow that call.
        d.link = kind;
        d.linkText = kind == IncidenceLink::Relay ? t.relay : t.sensor;
        d.lookupCu = d.cu;
        d.lookupKey = f.decoder;
    }

    void run(int type)
    {
        const QChar sp = QLatin1Char(' ');
        // The operands of + have no fixed evaluation order, so a part that must be read first goes
        // into a local; this matters in types 10, 11 and 22, where a later step reads fields an
        // earlier one set.
        switch (type) {
        case 1: {
            const QString dec = decoder(8);
            d.info = dec + sp + t.from + sp + access(6);
            break;
        }
        case 2: {
            const QString acc = access(6);
            d.info = acc + sp + t.from + sp + decoder(8);
            break;
        }
        case 3:
        case 6: {
            const QString acc = access(6);
            d.info = acc + sp + t.user + sp + IncidenceDecoder::two(b[8]) + QLatin1Char('/') + user(9);
            if (type == 6) {
                // Byte 11 is shown as a character: 0 becomes a blank, 0x41 gives " (A)"; it
                // replaces f.mode.
                const uint8_t m = b[11];
                const QChar c = m == 0 ? sp : QChar(char16_t(m));
                f.mode = c;
                d.info += QStringLiteral(" (") + c + QLatin1Char(')');
            }
            linkUser();
            break;
        }
        case 4: {
            bool message = false;
            d.info = element(6, &message);
            // A four-figure element looks up the message table, keyed by byte 8 as two digits; a
            // letter links the sensor.
            if (message) {
                d.link = IncidenceLink::Message;
                d.linkText = QStringLiteral("LEE_TABLA_MENS");
                d.lookupCu = d.cu;
                d.lookupKey = IncidenceDecoder::two(b[8]);
            } else {
                linkElement(IncidenceLink::Sensor);
            }
            break;
        }
        case 5:
        case 19:
            d.info = element(6);
            linkElement(IncidenceLink::Relay);
            break;
        case 23:
            d.info = element(6);
            linkElement(IncidenceLink::Sensor);
            break;
        case 7:
        case 13:
        case 14: d.info = access(6); break;
        case 8:
        case 9: {
            const QString acc = access(6);
            d.info = acc + sp + mode(8);
            break;
        }
        case 10:
        case 11: {
            const QString el = element(8);
            d.info = el + sp + t.from + sp + access(6);
            // access(6) has already run, so f.access is this record's access; with "99" no user
            // part is added and bytes 10 and 11 are not read.
            if (f.access != QLatin1String("99"))
                d.info += sp + t.user + sp + user(10);
            linkElement(IncidenceLink::Sensor);
            break;
        }
        case 12: d.info = device(6); break;
        case 15:
        case 16: d.info = decoder(6); break;
        case 17: {
            const QString acc = access(6);
            d.info = acc + sp + t.code + sp + code(8);
            break;
        }
        case 18:
        case 20:
        case 21:
            // These types carry only the central unit as block.
            f.accessBlock = IncidenceDecoder::two(d.cu);
            d.info = f.accessBlock;
            break;
        case 22: {
            // The first decoder moves into the access fields and the second, bytes 9 to 11, fills
            // the decoder fields, e.g. "01/1234 <from> 02/5678".
            d.info = decoder(6);
            f.accessBlock = f.decoderBlock;
            f.access = f.decoder;
            f.decoderBlock.clear();
            f.decoder.clear();
            d.info += sp + t.from + sp + decoder(9);
            break;
        }
        case 24: {
            d.info = access(6);
            const uint8_t p = b[8];
            // Any value other than 1 or 2 adds nothing.
            if (p == 1)
                d.info += QStringLiteral(" - ") + t.param1;
            else if (p == 2)
                d.info += QStringLiteral(" - ") + t.param2;
            break;
        }
        // An unknown type leaves info empty; only the header fields are set.
        default: break;
        }
    }

private:
    const IncidenceTexts &t;
    const Bytes &b;
    DecodedIncidence &d;
    IncidenceFields &f;
};

} // namespace

DecodedIncidence IncidenceDecoder::decode(const QByteArray &record, int cu) const
{
    DecodedIncidence d;
    const Bytes b(record);
    d.cu = cu;
    // E.g. an empty record reads 0xFF everywhere: type 255, date "FF/FF/FF", and it ends up
    // flagged short.
    d.type = b[0];
    IncidenceFields &f = d.fields;
    f.type = QString::number(d.type);
    f.date = bcd(b[1]) + QLatin1Char('/') + bcd(b[2]) + QLatin1Char('/') + bcd(b[3]);
    f.time = bcd(b[4]) + QLatin1Char(':') + bcd(b[5]);
    d.dateTime = f.date + QLatin1Char(' ') + f.time;
    d.event = m_texts.typeText(d.type);
    // An icon is set only for types 1 to kTypeCount, type 1 giving icon 0.
    if (d.type >= 1 && d.type <= IncidenceTexts::kTypeCount)
        d.icon = d.type - 1;
    TypeDecoder(m_texts, b, d).run(d.type);
    // Read after run so it covers every byte read during decoding.
    d.shortRecord = b.isShort();
    return d;
}
