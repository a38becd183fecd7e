#pragma once

#include <QString>

#include <cstdint>

// The memory-byte diagnostic: one byte of a central unit's memory read with
// request '3' (address, 0x02), answered 'C' and the byte.
namespace RamByte {

// Four hexadecimal digits, "63CB" or "63cb"; false for anything else.
bool parseAddress(const QString &text, int *address);
// "$" and the byte in two upper-case hexadecimal digits.
QString text(uint8_t value);

} // namespace RamByte
