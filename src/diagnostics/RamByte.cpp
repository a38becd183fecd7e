/*
 * Parses a memory-byte address of exactly four hex digits and formats a read byte, so 10 gives
 * "$0A".
 */
#include "diagnostics/RamByte.h"

#include <QRegularExpression>

namespace RamByte {

bool parseAddress(const QString &text, int *address)
{
    static const QRegularExpression four(QStringLiteral("^[0-9A-Fa-f]{4}$"));
    if (!four.match(text).hasMatch())
        return false;
    *address = text.toInt(nullptr, 16);
    return true;
}

QString text(uint8_t value) { return QStringLiteral("$%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace RamByte
