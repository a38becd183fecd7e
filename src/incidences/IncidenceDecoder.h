#pragma once

#include "incidences/IncidenceTexts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The twelve fields of one decoded incidence, in the order of a line of the
// registering file: Type, Date, Time, Access Block, Access, Decoder Block,
// Decoder, User, Device, Mode, Code, Name.
struct IncidenceFields {
    QString type, date, time, accessBlock, access, decoderBlock, decoder, user, device, mode, code, name;

    // "Type,Date,Time,...,Code,Name": the header line of a registering file.
    static const QStringList &names();
    QStringList values() const;
    // The values joined by "," (no quoting, as the registering file has it).
    QString csvLine() const { return values().join(QLatin1Char(',')); }
};

// What a decoded incidence names, for the lookup of its description.
enum class IncidenceLink { None, User, Sensor, Relay, Message };

// One incidence decoded into text: the list row (date/time, event, info,
// link, code column, icon) and the fields of its line.
struct DecodedIncidence {
    int type = 0;          // the record's type byte
    int cu = 0;            // the central unit that reported it
    IncidenceFields fields;
    QString dateTime;      // `Date` " " `Time`
    QString event;         // the type's text, "???" outside 1..24
    QString info;          // the decoded parameters
    IncidenceLink link = IncidenceLink::None;
    QString linkText;      // the "Link" column: user, sensor or relay text, "LEE_TABLA_MENS", or ""
    QString codeColumn;    // the "Code" column: the 5-digit user number when a user is named
    int icon = -1;         // type - 1 for types 1..24, else -1

    // What the lookup needs: the block's CU and the key in its table.
    int lookupCu = -1;     // the CU whose block holds the named item
    QString lookupKey;     // user number (5 digits), sensor or relay number (3 digits), message number (2 digits)
    QString desc;          // the "Desc" column, filled by the lookup
    bool shortRecord = false; // the record ended before the bytes its type reads
};

// The field decoders and the per-type table: an incidence record (the bytes
// after the answer code 'H': type, BCD day, month, year, hour, minute, then
// the parameters of its type) into texts. A record shorter than its type
// needs reads the missing bytes as 0xFF, so they show as "FF" or as their
// "nothing there" values and the incidence is still shown and logged.
class IncidenceDecoder {
public:
    explicit IncidenceDecoder(IncidenceTexts texts = IncidenceTexts::current()) : m_texts(std::move(texts)) {}

    const IncidenceTexts &texts() const { return m_texts; }
    void setTexts(const IncidenceTexts &texts) { m_texts = texts; }

    // Decodes `record`, reported by central unit `cu`.
    DecodedIncidence decode(const QByteArray &record, int cu) const;

    // --- the field decoders ------------------------------------------------
    // "FF" above 0x99, else the tens (high nibble) and units (low nibble) in
    // two digits.
    static QString bcd(uint8_t byte);
    // A byte in decimal, at least two digits.
    static QString two(int value);
    // Two upper-case hexadecimal digits.
    static QString hex2(uint8_t byte);
    // The mode names: 1 DD, 2 XX, 3 NN, 4 TX, 5 TD, 6 MX, 7 MD, any other the figure.
    static QString modeText(uint8_t byte);
    // A keypad code (six characters) or a card (ten hexadecimal digits) from offset 0 of `bytes`.
    static QString codeText(const QByteArray &bytes);

private:
    IncidenceTexts m_texts;
};
