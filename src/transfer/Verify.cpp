/*
 * Builds what a full send with users would write, then reads the same memory back and compares.
 * expected() runs each configuration kind's compiles and encodes its records, grouping the pieces
 * per record, then compiles and encodes the user list. compare() turns the records into merged,
 * chunked read spans plus spans for every user slot, fills one buffer for configuration and one
 * for users, then compares records by kind and index and users by user number. run() is compare()
 * with the unit's memory read as the reader.
 */
#include "transfer/Verify.h"

#include "link/CuCommands.h"
#include "store/engine/EngineError.h"
#include "transfer/Compile.h"
#include "transfer/EncodeError.h"
#include "transfer/ImageWrites.h"
#include "transfer/RecordEncoders.h"
#include "transfer/SendKinds.h"
#include "transfer/UserRecord.h"

#include <QMap>

#include <algorithm>

namespace Verify {

// The pieces are joined in write order, which is also the order compare() reads them back in, so
// equal content gives equal bytes.
QByteArray ExpectedRecord::bytes() const
{
    QByteArray b;
    for (const MemoryMap::MemoryWrite &w : writes)
        b += w.bytes;
    return b;
}

QString whatText(Difference::What what)
{
    switch (what) {
    case Difference::What::Different: return QStringLiteral("different");
    case Difference::What::MissingInUnit: return QStringLiteral("missing in the unit");
    case Difference::What::NotInTables: return QStringLiteral("not in the tables");
    }
    return QString();
}

// Any failed compile, or an EncodeError or EngineError thrown while reading or encoding, returns
// false with the reason. *out is assigned only on success, so it stays as it was on failure. Users
// are compiled after every configuration kind, and each _AXOUSR row is encoded with its row index.
bool expected(const QString &folder, const QString &prefix, Expected *out, QString *error)
{
    Expected e;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    try {
        for (const SendKinds::Kind *kind : SendKinds::configuration()) {
            for (Compile::Kind c : kind->compiles) {
                const Compile::Outcome o = Compile::run(c, folder, prefix);
                if (!o.ok)
                    return fail(QStringLiteral("the compile of %1 failed: %2").arg(Compile::kindName(c), o.error));
            }
            for (const SendKinds::Records &records : kind->writes) {
                if (records.record == RecordKind::LiftTimes)
                    continue; // sent in a request that has no read
                const QList<MemoryMap::MemoryWrite> writes = RecordEncoders::configurationWrites(
                    records.record, ImageWrites::readRows(folder, ImageWrites::tableFile(prefix, records.table)));
                // The pieces of one record follow each other.
                for (const MemoryMap::MemoryWrite &w : writes) {
                    // A new record starts when the kind or the record index changes: writes with
                    // indexes 0, 0, 1 give two records, the first with two pieces.
                    if (e.records.isEmpty() || e.records.constLast().kind != records.record
                        || e.records.constLast().index != w.recordIndex)
                        e.records.append(ExpectedRecord{records.record, w.recordIndex, {}});
                    e.records.last().writes.append(w);
                }
            }
        }
        const Compile::Outcome users = Compile::run(Compile::Kind::Users, folder, prefix);
        if (!users.ok)
            return fail(QStringLiteral("the compile of users failed: %1").arg(users.error));
        const QList<ImageRow> rows = ImageWrites::readRows(folder, ImageWrites::tableFile(prefix, QStringLiteral("_AXOUSR")));
        for (int i = 0; i < rows.size(); ++i)
            e.users.append(UserRecord::encode(rows[i], i));
    } catch (const EncodeError &x) {
        return fail(x.text());
    } catch (const EngineError &x) {
        return fail(x.text());
    }
    *out = std::move(e);
    return true;
}

namespace {

struct Span {
    int space;
    int address; // read address
    int length;
};

// The configuration places to read: the records' ranges merged where they
// touch, cut into chunks.
QList<Span> configurationSpans(const Expected &expected)
{
    QList<QPair<int, int>> ranges; // write address, end
    for (const ExpectedRecord &r : expected.records)
        for (const MemoryMap::MemoryWrite &w : r.writes)
            ranges.append({w.address, w.address + int(w.bytes.size())});
    std::sort(ranges.begin(), ranges.end());
    QList<QPair<int, int>> merged;
    for (const auto &r : std::as_const(ranges)) {
        if (!merged.isEmpty() && r.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged.append(r);
    }
    QList<Span> spans;
    for (const auto &m : std::as_const(merged))
        for (int a = m.first; a < m.second; a += kReadChunk)
            spans.append({MemoryMap::kConfigReadSpace, MemoryMap::readAddress(quint16(a)), std::min(kReadChunk, m.second - a)});
    return spans;
}

// Every slot from kFirstUserSlot to kLastUserSlot is read, slotsPerRead at a time. With 10 slots
// and 4 per read, the spans hold 4, 4 and 2 slots.
QList<Span> userSpans()
{
    QList<Span> spans;
    constexpr int slotsPerRead = kReadChunk / MemoryMap::kUserSlotSize;
    for (int slot = MemoryMap::kFirstUserSlot; slot <= MemoryMap::kLastUserSlot; slot += slotsPerRead) {
        const int count = std::min(slotsPerRead, MemoryMap::kLastUserSlot - slot + 1);
        spans.append({MemoryMap::kUserReadSpace, MemoryMap::userSlotReadAddress(slot), count * MemoryMap::kUserSlotSize});
    }
    return spans;
}

// The user number is big-endian in bytes 30 and 31; 0xFFFF means none and gives -1. The record
// must hold at least 32 bytes.
int userNumber(const QByteArray &record)
{
    const int n = quint8(record[30]) << 8 | quint8(record[31]);
    return n == 0xFFFF ? -1 : n;
}

// A slot holds a user unless the unit counts it empty; a name starting "[D"
// has byte 0 = 0x00 and is told apart by its user number.
bool holdsUser(const QByteArray &record)
{
    if (!UserRecord::isEmptySlot(record))
        return true;
    // A record numbered 0xFFFF gives -1 here, so an empty slot without a user number is never
    // counted.
    return quint8(record[0]) == 0x00 && userNumber(record) > 0;
}

struct Found {
    int slot;
    QByteArray record;
};

// Both sides are grouped by user number, and every slot holding a user adds to unitUsers. The
// numbers from both sides are merged and sorted, so the differences come out in ascending user
// number. Expected records without a number are grouped under -1.
void compareUsers(const Expected &expected, const QByteArray &userMemory, Result &r)
{
    QMap<int, QList<QByteArray>> want;
    QMap<int, QList<Found>> have;
    for (const QByteArray &u : expected.users)
        want[userNumber(u)].append(u);
    for (int slot = MemoryMap::kFirstUserSlot; slot <= MemoryMap::kLastUserSlot; ++slot) {
        const QByteArray record = userMemory.mid(slot * MemoryMap::kUserSlotSize, MemoryMap::kUserSlotSize);
        if (holdsUser(record)) {
            have[userNumber(record)].append({slot, record});
            ++r.unitUsers;
        }
    }
    QList<int> numbers = want.keys();
    for (int n : have.keys())
        if (!want.contains(n))
            numbers.append(n);
    std::sort(numbers.begin(), numbers.end());
    // Example for user 5: the tables want A and B, and the unit holds B in slot 12 and C in slot
    // 40. B matches and is dropped; A and C pair up as Different at slot 40. Nothing is left
    // missing on either side.
    for (int n : std::as_const(numbers)) {
        QList<QByteArray> w = want.value(n);
        QList<Found> h = have.value(n);
        // Records found exactly as expected match first; what is left pairs
        // up as changed, and the rest is missing on one side.
        for (qsizetype i = 0; i < w.size();) {
            const auto same = std::find_if(h.begin(), h.end(), [&](const Found &f) { return f.record == w[i]; });
            if (same != h.end()) {
                h.erase(same);
                w.removeAt(i);
            } else {
                ++i;
            }
        }
        const qsizetype paired = std::min(w.size(), h.size());
        for (qsizetype i = 0; i < paired; ++i)
            r.differences.append({Difference::What::Different, RecordKind::User, n, h[i].slot, w[i], h[i].record});
        for (qsizetype i = paired; i < w.size(); ++i)
            r.differences.append({Difference::What::MissingInUnit, RecordKind::User, n, -1, w[i], {}});
        for (qsizetype i = paired; i < h.size(); ++i)
            r.differences.append({Difference::What::NotInTables, RecordKind::User, n, h[i].slot, {}, h[i].record});
    }
}

} // namespace

// Every span is read before anything is compared. The configuration buffer starts zeroed and the
// user buffer starts at 0xFF. A stop or an unanswered read returns at once with complete false and
// no differences.
Result compare(const Expected &expected, const Reader &read, const Progress &progress)
{
    Result r;
    r.records = int(expected.records.size());
    r.users = int(expected.users.size());
    const QList<Span> spans = configurationSpans(expected) + userSpans();
    if (progress.started)
        progress.started(int(spans.size()));

    QByteArray config(MemoryMap::kConfigMemorySize, '\0');
    QByteArray users(MemoryMap::kUserSlots * MemoryMap::kUserSlotSize, char(0xFF));
    for (const Span &s : spans) {
        // Checked before each read, so a stop never cuts a read short.
        if (progress.stop && progress.stop()) {
            r.message = QStringLiteral("stopped before every read was made");
            return r;
        }
        QByteArray data;
        ++r.reads;
        // An answer shorter or longer than asked counts as unanswered. r.reads already includes
        // the failed read.
        if (!read(s.space, s.address, s.length, &data) || data.size() != s.length) {
            // The address is shown as four upper-case hex digits: 0x1a0 gives "01A0".
            r.message = QStringLiteral("the central unit did not answer the read of "
                                       "%1 bytes at %2 (space %3)")
                            .arg(s.length)
                            .arg(QStringLiteral("%1").arg(s.address, 4, 16, QLatin1Char('0')).toUpper())
                            .arg(s.space);
            return r;
        }
        // Configuration data is stored at the read address less kConfigReadOffset; the comparison
        // below takes each piece at its write address in this buffer.
        if (s.space == MemoryMap::kConfigReadSpace)
            config.replace(s.address - MemoryMap::kConfigReadOffset, s.length, data);
        else
            users.replace(s.address, s.length, data);
        if (progress.step)
            progress.step(r.reads);
    }
    r.complete = true;

    // Each record is compared as a whole. One difference is reported per record, at the address of
    // its first piece, holding all of its expected and found bytes.
    for (const ExpectedRecord &e : expected.records) {
        QByteArray found;
        for (const MemoryMap::MemoryWrite &w : e.writes)
            found += config.mid(w.address, w.bytes.size());
        const QByteArray want = e.bytes();
        if (found != want)
            r.differences.append({Difference::What::Different, e.kind, e.index, e.address(), want, found});
    }
    compareUsers(expected, users, r);
    return r;
}

// The caller must already have a connection open; this only supplies Mem_Read as the reader.
Result run(CuCommands &commands, const Expected &expected, const Progress &progress)
{
    return compare(
        expected,
        [&commands](int space, int address, int length, QByteArray *data) {
            return commands.Mem_Read(space, address, length, data);
        },
        progress);
}

} // namespace Verify
