/*
 * Converts between a list of incidence types and the 24 enable bytes a central unit keeps, and
 * moves those bytes to and from the unit. parseTypes and typesText convert between the list and
 * its text, and encodeEnables and decodeEnables between the list and the bytes. readEnables and
 * writeEnables move the bytes, and readSelection and writeSelection wrap them in a login and
 * logout as PanelFrame work.
 */
#include "control_panel/PanelIncidenceSelection.h"

#include "link/CuCommands.h"

#include <algorithm>

namespace PanelIncidenceSelection {

std::optional<Types> parseTypes(const QString &text, QString *error)
{
    Types types;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return types;
    // Parts are trimmed, each type is kept once and the list is sorted, so ' 3, 1,3' gives 1,3. An
    // empty part, as in '1,,2', fails toInt and is refused.
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        bool ok = false;
        const int type = part.trimmed().toInt(&ok);
        if (!ok || type < 1 || type > kTypes) {
            if (error)
                *error = QStringLiteral("\"%1\" is not an incidence type 1 to %2").arg(part.trimmed()).arg(kTypes);
            return std::nullopt;
        }
        if (!types.contains(type))
            types << type;
    }
    std::sort(types.begin(), types.end());
    return types;
}

QString typesText(const Types &types)
{
    if (types.isEmpty())
        return QStringLiteral("-");
    QStringList parts;
    for (int t : types)
        parts << QString::number(t);
    return parts.join(QLatin1Char(','));
}

QByteArray encodeEnables(const Types &types)
{
    // All 24 bytes start at 0, so any type not listed is written as not reported, and types
    // outside 1 to 24 are skipped. Types 1 and 17 set bytes 0 and 16 to 0xFF.
    QByteArray bytes(kTypes, char(0));
    for (int t : types)
        if (t >= 1 && t <= kTypes)
            bytes[t - 1] = char(0xFF);
    return bytes;
}

Types decodeEnables(const QByteArray &bytes)
{
    Types types;
    // A short input gives only the types its bytes cover.
    for (int i = 0; i < kTypes && i < bytes.size(); ++i)
        if (bytes[i] != 0)
            types << i + 1;
    return types;
}

std::optional<Types> readEnables(CuCommands &c)
{
    QByteArray bytes;
    // Read at kAddress plus 16384; fewer than 24 bytes counts as no answer.
    if (!c.Mem_Read(0, kReadAddress, kTypes, &bytes) || bytes.size() < kTypes)
        return std::nullopt;
    return decodeEnables(bytes);
}

bool writeEnables(CuCommands &c, const Types &types)
{
    c.Mem_Open_Page(1);
    c.Mem_Write(kAddress, encodeEnables(types));
    // Success rests on the page close alone.
    return c.Mem_Close_Page(1);
}

PanelFrame::Work readSelection(PanelCommands::CodeOf code, Types *read)
{
    return [code, read](CuCommands &c, PanelResult &r) {
        // A refused login returns with no logout; after a login, the logout is sent whether or not
        // the read succeeded.
        if (!PanelCommands::loginFor(c, code, r, false))
            return;
        if (const std::optional<Types> types = readEnables(c)) {
            if (read)
                *read = *types;
            r.value = typesText(*types);
            r.ok = true;
        } else {
            r.reason = QStringLiteral("the incidence selection was not read");
        }
        c.Cu_Logout();
    };
}

PanelFrame::Work writeSelection(PanelCommands::CodeOf code, const Types &types)
{
    return [code, types](CuCommands &c, PanelResult &r) {
        if (!PanelCommands::loginFor(c, code, r, false))
            return;
        r.ok = writeEnables(c, types);
        if (!r.ok)
            r.reason = QStringLiteral("the configuration page was not closed");
        c.Cu_Logout();
    };
}

} // namespace PanelIncidenceSelection
