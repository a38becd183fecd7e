#pragma once

#include "transfer/MemoryMap.h"
#include "transfer/RecordKind.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class CuCommands;

// Whether a central unit holds what its block would send: the block is
// compiled, every configuration record a full send writes and every user
// record of the user list are assembled, then the same places are read back
// from the unit (memory reads only: no page is opened, nothing is written)
// and compared. Configuration records are compared by kind and record,
// users by user number, wherever they sit in the user memory.
//
// What the unit is never asked for cannot be compared: the lift times go in
// a request that has no read, and the three control-panel blocks are no part
// of a send.
namespace Verify {

// One configuration record as a send writes it: its pieces, in order.
struct ExpectedRecord {
    RecordKind kind = RecordKind::Profile;
    int index = 0;
    QList<MemoryMap::MemoryWrite> writes;
    quint16 address() const { return writes.isEmpty() ? 0 : writes.first().address; }
    QByteArray bytes() const;
};

struct Expected {
    QList<ExpectedRecord> records; // in the order of a full send
    QList<QByteArray> users;       // 32-byte user records, in `_AXOUSR` order
};

// Compiles the block `prefix` and assembles what a full send with users
// writes. False with the reason (a compile that failed, a row the encoders
// refuse) in *error.
bool expected(const QString &folder, const QString &prefix, Expected *out, QString *error);

struct Difference {
    enum class What { Different, MissingInUnit, NotInTables };
    What what = What::Different;
    RecordKind kind = RecordKind::Profile;
    int record = -1;  // record index; for users the user number (-1: none)
    int address = -1; // configuration write address; for users the slot in the
                      // unit (-1: none)
    QByteArray expected;
    QByteArray found;
};
QString whatText(Difference::What what); // "different", "missing in the unit",
                                         // "not in the tables"

// Reads `length` bytes at a read address of a space; false when the unit
// did not give them.
using Reader = std::function<bool(int space, int address, int length, QByteArray *data)>;

// Memory spans read at once: a whole number of user slots, well inside what
// one answer frame carries.
constexpr int kReadChunk = 4 * MemoryMap::kUserSlotSize;

struct Progress {
    std::function<void(int maximum)> started; // reads to make
    std::function<void(int done)> step;
    std::function<bool()> stop; // true: no further read
};

struct Result {
    bool complete = false; // every read was answered (the comparison covers everything)
    QString message;       // why not
    int records = 0;       // configuration records compared
    int users = 0;         // users in the tables
    int unitUsers = 0;     // users found in the unit
    int reads = 0;         // memory reads made
    QList<Difference> differences;
    bool identical() const { return complete && differences.isEmpty(); }
};

// Reads the places of `expected` and every user slot through `read`, and
// compares.
Result compare(const Expected &expected, const Reader &read, const Progress &progress = {});

// The comparison against the unit of a connection the caller has opened
// (CuBracket).
Result run(CuCommands &commands, const Expected &expected, const Progress &progress = {});

} // namespace Verify
