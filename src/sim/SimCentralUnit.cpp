/*
 * Simulates one central unit on the bus: its configuration memory, its user memory (whose first
 * bytes also hold the access codes), its incidences and its answers to each PC command.
 * handleFrame() passes a frame to process(), which changes state and returns the answer. send()
 * then applies any configured fault and schedules the encoded frame on the bus. Memory writes may
 * be staged in an open page (commands K, 8, 9) and are then applied only when the page is closed.
 * Incidences are kept either as stored records for download by I, or as pending records pushed
 * with H and repeated until the PC acknowledges them.
 */
#include "sim/SimCentralUnit.h"

#include "common/FactoryCodes.h"

#include <QTimer>

#include <algorithm>
#include <utility>

#include "sim/SimBus.h"

namespace {
constexpr quint8 kAck = 0x06;
constexpr quint8 kPcAddress = SimFrameCodec::kPcAddress;

// Big-endian: bytes 0x01 0x2C give 300.
quint16 be16(const QByteArray &b, int at)
{
    return quint16((quint8(b.at(at)) << 8) | quint8(b.at(at + 1)));
}

void appendBe16(QByteArray &b, int value)
{
    b.append(char((value >> 8) & 0xFF));
    b.append(char(value & 0xFF));
}

// Only right for 0..99: 47 gives 0x47.
char bcd(int value)
{
    return char(((value / 10) << 4) | (value % 10));
}

// -1 when the byte is not two decimal digits.
int fromBcd(quint8 b)
{
    // 0x47 gives 47; 0x4A gives -1 because its low digit is above 9.
    if ((b >> 4) > 9 || (b & 0x0F) > 9)
        return -1;
    return (b >> 4) * 10 + (b & 0x0F);
}

// Truncates to five bytes or pads with spaces: "12" becomes "12" followed by three spaces.
QByteArray padCode(const QByteArray &code)
{
    QByteArray c = code.left(5);
    while (c.size() < 5)
        c.append(' ');
    return c;
}

bool isUserSlot(int slot)
{
    return slot >= SimCentralUnit::kFirstUserSlot && slot <= SimCentralUnit::kLastUserSlot;
}
} // namespace

QByteArray SimCentralUnit::factoryCode(CodeKind kind)
{
    switch (kind) {
    case ReadCode:
        // Only the read code is padded here; the other three are returned as they are, and
        // setCode() pads them when storing.
        return QByteArray(FactoryCodes::kRead).leftJustified(5, ' ');
    case ReadWriteCode:
        return QByteArray(FactoryCodes::kReadWrite);
    case ProgrammingCode:
        return QByteArray(FactoryCodes::kProgramming);
    case IncidenceCode:
        return QByteArray(FactoryCodes::kRegistering);
    }
    return {};
}

// Both memories start filled with 0xFF, which slotEmpty() and code() treat as blank.
SimCentralUnit::SimCentralUnit(SimBus *bus, int address)
    : QObject(bus), m_bus(bus), m_address(address), m_config(kConfigSize, char(0xFF)),
      m_users(kSlotCount * kSlotSize, char(0xFF))
{
    m_pushTimer = new QTimer(this);
    m_pushTimer->setSingleShot(true);
    connect(m_pushTimer, &QTimer::timeout, this, &SimCentralUnit::pushNow);
    // Relies on ReadCode..IncidenceCode being consecutive values.
    for (int k = ReadCode; k <= IncidenceCode; ++k)
        setCode(CodeKind(k), factoryCode(CodeKind(k)));
    m_clock.start();
}

SimCentralUnit::~SimCentralUnit() = default;

void SimCentralUnit::refuseWrites(int page, int from, int to)
{
    m_refusedWrites.append(Range{page, from, to});
}

void SimCentralUnit::ignoreReads(int space, int from, int to)
{
    m_ignoredReads.append(Range{space, from, to});
}

void SimCentralUnit::setLateAnswers(const QList<int> &delaysMs)
{
    // The list is used cyclically from its first entry on the next answer.
    m_lateDelays = delaysMs;
    m_lateIndex = 0;
}

void SimCentralUnit::clearRequestFaults()
{
    m_refusedWrites.clear();
    m_ignoredReads.clear();
    m_lateDelays.clear();
}

// Example with an answer delay of 50: at 1000 ms with late 200, due is 1250 and 200 is returned.
// At 1010 ms with late 0, due stays 1250 and 190 is returned, so the second answer still leaves
// after the first.
int SimCentralUnit::nextLateDelay()
{
    if (m_lateDelays.isEmpty())
        return 0;
    const int late = qMax(0, m_lateDelays.at(m_lateIndex));
    m_lateIndex = (m_lateIndex + 1) % int(m_lateDelays.size());
    // One answer at a time: a shorter delay does not overtake a longer one.
    const qint64 now = m_clock.elapsed();
    const qint64 due = qMax(now + m_answerDelayMs + late, m_lastAnswerDueMs);
    m_lastAnswerDueMs = due;
    return int(due - now - m_answerDelayMs);
}

void SimCentralUnit::setFault(Fault fault, int count, int param)
{
    m_fault = fault;
    // A count of -1 means the fault stays until replaced. For Fault::None the count is forced to
    // -1.
    m_faultCount = fault == Fault::None ? -1 : count;
    m_faultParam = param;
}

// --- codes and identity ---------------------------------------------------------

void SimCentralUnit::setCode(CodeKind kind, const QByteArray &code)
{
    // Code kind k is kept in bytes k*5..k*5+4 of user memory, so loading or writing those user
    // bytes also changes the codes.
    m_users.replace(int(kind) * 5, 5, padCode(code));
}

QByteArray SimCentralUnit::code(CodeKind kind) const
{
    const QByteArray stored = m_users.mid(int(kind) * 5, 5);
    const quint8 first = quint8(stored.at(0));
    // Blank memory (first byte 0x00 or 0xFF) falls back to the factory code, e.g. after
    // eraseUsers().
    if (first == 0x00 || first == 0xFF)
        return factoryCode(kind);
    return stored;
}

QDateTime SimCentralUnit::dateTime() const
{
    // Holds the seven 'P' parameter bytes: year, weekday, month, day, hour, minute. The weekday at
    // index 1 is skipped here.
    if (m_dateTime.size() < 6)
        return {};
    const int year = fromBcd(quint8(m_dateTime.at(0)));
    const int month = fromBcd(quint8(m_dateTime.at(2)));
    const int day = fromBcd(quint8(m_dateTime.at(3)));
    const int hour = fromBcd(quint8(m_dateTime.at(4)));
    const int minute = fromBcd(quint8(m_dateTime.at(5)));
    return QDateTime(QDate(2000 + year, month, day), QTime(hour, minute));
}

// --- memory ----------------------------------------------------------------------

QByteArray SimCentralUnit::config(int address, int length) const
{
    // Out-of-range requests give an empty array, not a clipped one.
    if (address < 0 || length < 0 || address + length > kConfigSize)
        return {};
    return m_config.mid(address, length);
}

void SimCentralUnit::setConfig(int address, const QByteArray &bytes)
{
    if (address < 0 || address + bytes.size() > kConfigSize)
        return;
    m_config.replace(address, bytes.size(), bytes);
}

QByteArray SimCentralUnit::slot(int n) const
{
    if (n < 0 || n >= kSlotCount)
        return {};
    return m_users.mid(n * kSlotSize, kSlotSize);
}

void SimCentralUnit::setSlot(int n, const QByteArray &record)
{
    if (n < 0 || n >= kSlotCount)
        return;
    // Longer records are cut and shorter ones padded with 0xFF. m_occupied only grows here;
    // setting a slot empty never lowers it.
    QByteArray r = record.left(kSlotSize);
    while (r.size() < kSlotSize)
        r.append(char(0xFF));
    m_users.replace(n * kSlotSize, kSlotSize, r);
    if (isUserSlot(n) && !slotEmpty(r))
        m_occupied = qMax(m_occupied, n);
}

bool SimCentralUnit::loadMemory(const QByteArray &memory)
{
    // Only an image of exactly config plus all slots is accepted. The highest occupied user slot
    // is then found by scanning down and stopping at the first non-empty one, or left at 0 if none
    // is.
    if (memory.size() != kConfigSize + kSlotCount * kSlotSize)
        return false;
    m_config = memory.left(kConfigSize);
    m_users = memory.mid(kConfigSize);
    m_occupied = 0;
    for (int s = kLastUserSlot; s >= kFirstUserSlot && m_occupied == 0; --s)
        if (!slotEmpty(slot(s)))
            m_occupied = s;
    return true;
}

// Only the first byte decides emptiness.
bool SimCentralUnit::slotEmpty(const QByteArray &record)
{
    if (record.isEmpty())
        return true;
    const quint8 first = quint8(record.at(0));
    return first == 0x00 || first == 0xFF;
}

int SimCentralUnit::userCount() const
{
    int n = 0;
    for (int s = kFirstUserSlot; s <= kLastUserSlot; ++s)
        if (!slotEmpty(m_users.mid(s * kSlotSize, 1)))
            ++n;
    return n;
}

void SimCentralUnit::eraseUsers()
{
    // This also blanks the codes kept in user memory, so code() returns the factory codes
    // afterwards.
    m_users.fill(char(0xFF));
    m_occupied = 0;
}

void SimCentralUnit::setDecoderDevice(quint16 code, bool present)
{
    if (present)
        m_devices.insert(code);
    else
        m_devices.remove(code);
}

void SimCentralUnit::setAccessPointFailing(int accessPoint, bool failing)
{
    if (failing)
        m_failingAccess.insert(accessPoint);
    else
        m_failingAccess.remove(accessPoint);
}

int SimCentralUnit::pageSize(int page) const
{
    switch (page) {
    case 1:
        return kConfigSize;
    case 2:
    case 3:
        // Pages 2 and 3 each cover one half of user memory.
        return kSlotCount * kSlotSize / 2;
    default:
        return 0;
    }
}

// Page 1 replaces the whole configuration. Pages 2 and 3 copy the staged half back, then raise
// m_occupied from the slots spanned by each staged write only.
void SimCentralUnit::commitPage(int page)
{
    if (page == 1) {
        m_config = m_staging;
    } else {
        const int base = (page - 2) * pageSize(2);
        m_users.replace(base, m_staging.size(), m_staging);
        for (int idx : std::as_const(m_stagedLog)) {
            const MemoryWrite &w = m_writeLog.at(idx);
            const int first = (base + w.address) / kSlotSize;
            const int last = (base + w.address + w.bytes.size() - 1) / kSlotSize;
            for (int s = first; s <= last; ++s)
                if (isUserSlot(s) && !slotEmpty(slot(s)))
                    m_occupied = qMax(m_occupied, s);
        }
    }
    // Staged writes are marked applied only here; a logout, restart or another K drops them
    // unmarked.
    for (int idx : std::as_const(m_stagedLog))
        m_writeLog[idx].applied = true;
    m_stagedLog.clear();
    m_staging.clear();
    m_openPage = 0;
}

void SimCentralUnit::logWrite(const MemoryWrite &write)
{
    m_writeLog.append(write);
    emit memoryWritten(write);
}

bool SimCentralUnit::writeAllowed() const
{
    // Without required login every write is allowed. Otherwise any of the levels E, L or U allows
    // it.
    return !m_requireLogin || m_level == 'E' || m_level == 'L' || m_level == 'U';
}

// --- incidences ------------------------------------------------------------------

QByteArray SimCentralUnit::incidenceRecord(quint8 type, const QDateTime &when, const QByteArray &params)
{
    // The layout is type byte, then day, month, two-digit year, hour and minute in BCD, then the
    // parameters. This is not the field order of the 'P' command.
    QByteArray r;
    r.append(char(type));
    r.append(bcd(when.date().day()));
    r.append(bcd(when.date().month()));
    r.append(bcd(when.date().year() % 100));
    r.append(bcd(when.time().hour()));
    r.append(bcd(when.time().minute()));
    r.append(params);
    return r;
}

void SimCentralUnit::addIncidence(const QByteArray &record)
{
    // While the PC is registered and output is on, the record is pushed. A push starts at once
    // unless one is awaiting its ack or already scheduled; otherwise the record is kept for
    // download with I.
    if (m_pcRegistered && m_output) {
        m_pending.append(record);
        if (m_awaiting != AwaitingAck::Push && !m_pushTimer->isActive())
            schedulePush(0);
    } else {
        m_stored.append(record);
    }
}

void SimCentralUnit::pushIncidence(const QByteArray &record)
{
    // Unlike addIncidence() the record always waits in the pending list. It is pushed once N 1 and
    // N 3 have both been received.
    m_pending.append(record);
    if (m_pcRegistered && m_output && m_awaiting != AwaitingAck::Push && !m_pushTimer->isActive())
        schedulePush(0);
}

void SimCentralUnit::schedulePush(int delayMs)
{
    m_pushTimer->start(qMax(0, delayMs));
}

void SimCentralUnit::pushNow()
{
    if (!m_pcRegistered || !m_output || m_pending.isEmpty()) {
        // With nothing to push, only a pending Push wait is cleared; a Stored wait is kept.
        m_awaiting = m_awaiting == AwaitingAck::Push ? AwaitingAck::None : m_awaiting;
        return;
    }
    m_awaiting = AwaitingAck::Push;
    ++m_pushFrames;
    // The first pending record stays first until an ack removes it, so each repeat sends the same
    // record.
    send(kPcAddress, QByteArray(1, 'H') + m_pending.first());
    // Repeated until the PC acknowledges it.
    m_pushTimer->start(qMax(1, m_repeatMs));
}

void SimCentralUnit::stopPushing()
{
    m_pushTimer->stop();
    // What was not acknowledged stays in the unit, to be downloaded later.
    m_stored.append(m_pending);
    m_pending.clear();
    if (m_awaiting == AwaitingAck::Push)
        m_awaiting = AwaitingAck::None;
}

// --- the line ---------------------------------------------------------------------

void SimCentralUnit::send(quint8 to, const QByteArray &data, int extraDelay)
{
    Fault f = m_fault;
    const int param = m_faultParam;
    // A count of 0 disables the fault for this frame. A positive count is spent by one each frame,
    // so a count of 2 affects exactly two frames, and the fault clears after the second.
    if (m_faultCount == 0) {
        f = Fault::None;
    } else if (m_faultCount > 0 && --m_faultCount == 0) {
        m_fault = Fault::None;
        m_faultCount = -1;
    }
    // A silent frame is not counted in m_framesSent.
    if (f == Fault::Silent)
        return;
    int delay = m_answerDelayMs + extraDelay;
    if (f == Fault::Late)
        delay += param >= 0 ? param : 3000;
    quint8 source = quint8(m_address);
    // Without a parameter the source is the next address, wrapping: unit 63 claims to be 0.
    if (f == Fault::WrongAddress)
        source = quint8(param >= 0 ? param : (m_address + 1) % 64);
    ++m_framesSent;
    // secondEtx() is read when the frame is built, not when the timer delivers it.
    m_bus->sendToPc(SimFrameCodec::encode(to, source, data, m_bus->secondEtx(), f == Fault::BadChecksum),
                    delay);
}

void SimCentralUnit::handleFrame(const SimFrame &frame, bool broadcast, bool parityOk)
{
    if (!parityOk)
        return; // the unit cannot read a line set to the wrong parity
    m_received.append(frame);
    emit frameReceived(frame);
    bool reply = false;
    // process() sets reply to false for frames that get no answer at all.
    const QByteArray answer = process(frame, reply);
    // Nobody answers a frame meant for all units: the answers would collide.
    if (reply && !broadcast)
        send(frame.source, answer, nextLateDelay());
}

QByteArray SimCentralUnit::process(const SimFrame &frame, bool &reply)
{
    reply = true;
    const QByteArray nak(1, char(kNak));
    const QByteArray ack(1, char(kAck));
    const QByteArray p = frame.params();
    const quint8 command = frame.code();

    switch (command) {
    case 0x01: // are you there
        return ack;

    case 0x06: // the PC acknowledges what this unit sent last
        reply = false;
        // The ack goes to whichever kind of record was sent last. For a push, the next pending
        // record follows after the answer delay plus 20 ms.
        if (m_awaiting == AwaitingAck::Push) {
            m_pushTimer->stop();
            if (!m_pending.isEmpty())
                m_pending.removeFirst();
            m_awaiting = AwaitingAck::None;
            if (!m_pending.isEmpty())
                schedulePush(m_answerDelayMs + 20);
        } else if (m_awaiting == AwaitingAck::Stored) {
            if (!m_stored.isEmpty())
                m_stored.removeFirst();
            m_awaiting = AwaitingAck::None;
        }
        return {};

    case 0x19: { // user-memory counters
        // The answer is 0x1A, then the number of non-empty user slots and the highest occupied
        // slot, both as 16-bit big-endian values.
        QByteArray a(1, 0x1A);
        appendBe16(a, userCount());
        appendBe16(a, m_occupied);
        return a;
    }

    case 0x1B: // erase users
        // Only the exact parameter ":" is accepted.
        if (p != ":" || !writeAllowed())
            return nak;
        eraseUsers();
        return ack;

    case 0x1E:
        return QByteArray(1, 0x1F) + char(m_digits);

    case '&':
        if (p.size() != 1 || !writeAllowed())
            return nak;
        m_digits = quint8(p.at(0));
        return ack;

    case '(': { // test a device on the decoder bus
        if (p.size() != 4 || p.at(0) != 'p')
            return nak;
        // The device code is parameter bytes 2..3, big-endian; byte 1 is not checked.
        if (!m_devices.contains(be16(p, 2))) {
            reply = false; // the device did not answer, so neither does the unit
            return {};
        }
        return QByteArray(1, ')');
    }

    case '*': // test an access point or guard unit
        if (p.size() != 3)
            return nak;
        // Byte 0 names the access point; a failing one answers 0x16 instead of an ack.
        return QByteArray(1, char(m_failingAccess.contains(quint8(p.at(0))) ? 0x16 : kAck));

    case ',':
        return QByteArray(1, 'L') + char(m_audio[0]) + char(m_audio[1]);

    case '-':
        if (p.size() != 2 || !writeAllowed())
            return nak;
        m_audio[0] = quint8(p.at(0));
        m_audio[1] = quint8(p.at(1));
        return ack;

    case '0': { // insert a user after the last occupied slot
        // Refused inserts are logged too, with slot -1 and not applied.
        MemoryWrite w{'0', 0, 0, -1, p, false};
        if (p.size() != kSlotSize || !writeAllowed() || m_occupied >= kLastUserSlot) {
            logWrite(w);
            return nak;
        }
        // Inserts always go after the highest occupied slot and never fill holes left by '1'.
        const int s = m_occupied + 1;
        m_users.replace(s * kSlotSize, kSlotSize, p);
        m_occupied = s;
        w.slot = s;
        // Slots below 512 map to page 2 and the rest to page 3. Slot 515 gives page 3 at address 3
        // * kSlotSize.
        w.page = s < 512 ? 2 : 3;
        w.address = (s % 512) * kSlotSize;
        w.applied = true;
        logWrite(w);
        return QByteArray(1, 0x40);
    }

    case '1': { // delete the user at a slot, leaving a hole
        if (p.size() != 2 || !writeAllowed())
            return nak;
        const int s = be16(p, 0);
        MemoryWrite w{'1', s < 512 ? 2 : 3, (s % 512) * kSlotSize, s, QByteArray(kSlotSize, char(0xFF)), false};
        // Slots beyond the highest occupied one are refused. A delete never lowers m_occupied.
        if (!isUserSlot(s) || s > m_occupied) {
            logWrite(w);
            return nak;
        }
        m_users.replace(s * kSlotSize, kSlotSize, w.bytes);
        w.applied = true;
        logWrite(w);
        return QByteArray(1, 'A');
    }

    case '3': // one byte of RAM
        if (p.size() != 3)
            return nak;
        return QByteArray(1, 'C') + char(ramByte(be16(p, 0)));

    case '7': { // memory read
        if (p.size() != 4)
            return nak;
        const int space = quint8(p.at(0));
        const int address = be16(p, 1);
        const int length = quint8(p.at(3));
        // A matching ignored range silences the unit before the parameters are validated.
        for (const Range &r : std::as_const(m_ignoredReads)) {
            if (r.touches(space, address, length)) {
                reply = false;
                return {};
            }
        }
        if (length < 1 || length > 253)
            return nak;
        if (space == 0) {
            // Space 0 addresses configuration from kConfigReadBase, so kConfigReadBase itself
            // reads config byte 0.
            const int a = address - kConfigReadBase;
            if (a < 0 || a + length > kConfigSize)
                return nak;
            return QByteArray(1, 'G') + m_config.mid(a, length);
        }
        if (space == 1) {
            // Space 1 addresses user memory from 0, the code bytes included.
            if (address + length > m_users.size())
                return nak;
            return QByteArray(1, 'G') + m_users.mid(address, length);
        }
        return nak;
    }

    case '8': { // memory write, staged in the open page
        if (p.size() < 3)
            return nak;
        const int address = be16(p, 0);
        const QByteArray bytes = p.mid(2);
        MemoryWrite w{'8', m_openPage, address, -1, bytes, false};
        // With no page open, the bounds are checked against the configuration size.
        const int size = m_openPage ? pageSize(m_openPage) : pageSize(1);
        const bool refused = std::any_of(m_refusedWrites.cbegin(), m_refusedWrites.cend(), [&](const Range &r) {
            return r.touches(m_openPage, address, int(bytes.size()));
        });
        if (refused || bytes.size() > kMaxWrite || address + bytes.size() > size || !writeAllowed()) {
            logWrite(w);
            return nak;
        }
        if (m_openPage >= 2)
            w.slot = ((m_openPage - 2) * 512) + address / kSlotSize;
        logWrite(w);
        if (m_openPage) {
            m_staging.replace(address, bytes.size(), bytes);
            // The index points at the write logged just above, for commitPage() to mark.
            m_stagedLog.append(m_writeLog.size() - 1);
        }
        // With no page open the write is acknowledged but changes nothing.
        return ack;
    }

    case '9': { // close (commit) a page
        if (p.size() != 1 || !writeAllowed())
            return nak;
        const int page = quint8(p.at(0));
        // With nothing open the page byte is not compared and the close is acknowledged.
        if (m_openPage == 0)
            return ack; // nothing staged
        if (page != m_openPage)
            return nak;
        commitPage(page);
        return ack;
    }

    case ';': { // login
        // Codes are compared padded, in the order programming, read-write, read; a failed login
        // also clears any earlier level.
        const QByteArray c = padCode(p);
        char level = 'X';
        if (c == code(ProgrammingCode))
            level = 'E';
        else if (c == code(ReadWriteCode))
            level = 'U';
        else if (c == code(ReadCode))
            level = 'L';
        m_level = level == 'X' ? 0 : level;
        // The answer is '<' with the level and the version, or '<X' alone on failure.
        QByteArray a = QByteArray(1, '<') + level;
        if (level != 'X')
            a += m_version;
        return a;
    }

    case '=': // logout; what is staged and not committed is lost
        m_level = 0;
        m_openPage = 0;
        m_staging.clear();
        m_stagedLog.clear();
        return ack;

    case 'I': // next stored incidence
        if (m_stored.isEmpty())
            return ack;
        m_awaiting = AwaitingAck::Stored;
        return QByteArray(1, 'H') + m_stored.first();

    case 'J': // restart
        if (!writeAllowed())
            return nak;
        // Besides being counted, a restart ends the session the way a logout does.
        ++m_restarts;
        m_level = 0;
        m_openPage = 0;
        m_staging.clear();
        m_stagedLog.clear();
        return ack;

    case 'K': { // open a page
        if (p.size() != 1 || !writeAllowed())
            return nak;
        const int page = quint8(p.at(0));
        if (pageSize(page) == 0)
            return nak;
        // Opening a page drops what another open page had staged.
        m_stagedLog.clear();
        m_openPage = page;
        // Staging starts as a copy of the current page contents, so a write changes only its own
        // bytes.
        m_staging = page == 1 ? m_config : m_users.mid((page - 2) * pageSize(2), pageSize(2));
        return ack;
    }

    case 'N': { // PC and incidence output registration
        // Byte 0 selects the action 0..3. Bytes 1..5 must equal the incidence code, which is the
        // factory one if unset.
        if (p.size() != 6 || quint8(p.at(0)) > 3)
            return nak;
        if (p.mid(1, 5) != code(IncidenceCode))
            return nak;
        switch (p.at(0)) {
        case 0:
            m_pcRegistered = false;
            stopPushing();
            break;
        case 1:
            m_pcRegistered = true;
            if (m_output && !m_pending.isEmpty())
                schedulePush(m_answerDelayMs + 20);
            break;
        case 2:
            m_output = false;
            stopPushing();
            break;
        case 3:
            m_output = true;
            if (m_pcRegistered && !m_pending.isEmpty())
                schedulePush(m_answerDelayMs + 20);
            break;
        }
        return ack;
    }

    case 'O': // clear stored incidences
        m_stored.clear();
        if (m_awaiting == AwaitingAck::Stored)
            m_awaiting = AwaitingAck::None;
        return ack;

    case 'P': { // date and time
        if (p.size() != 7 || !writeAllowed())
            return nak;
        const int year = fromBcd(quint8(p.at(0)));
        const int weekday = fromBcd(quint8(p.at(1)));
        const int month = fromBcd(quint8(p.at(2)));
        const int day = fromBcd(quint8(p.at(3)));
        const int hour = fromBcd(quint8(p.at(4)));
        const int minute = fromBcd(quint8(p.at(5)));
        // qMax turns a bad month or day digit (-1) into 0, which makes the QDate invalid. Byte 6
        // is not checked.
        if (year < 0 || weekday < 1 || weekday > 7 || !QDate(2000 + year, qMax(month, 0), qMax(day, 0)).isValid()
            || hour < 0 || hour > 23 || minute < 0 || minute > 59)
            return nak;
        m_dateTime = p;
        return ack;
    }

    case 'S': // a parameter
        if (p.isEmpty() || !writeAllowed())
            return nak;
        // Keyed by the first byte; a later write replaces the value.
        m_parameters.insert(quint8(p.at(0)), p.mid(1));
        return ack;

    case 'Y': { // where is a user stored, and where is the user
        if (p.size() != 2)
            return nak;
        const quint16 number = be16(p, 0);
        // Only slots up to m_occupied are searched, for the user number in record bytes 30..31.
        // The answer is 'Z', the user's zone (0xFF if unknown), then the slot, big-endian.
        for (int s = kFirstUserSlot; s <= m_occupied; ++s) {
            const QByteArray r = slot(s);
            if (!slotEmpty(r) && be16(r, 30) == number) {
                QByteArray a(1, 'Z');
                a.append(char(m_zones.value(number, 0xFF)));
                appendBe16(a, s);
                return a;
            }
        }
        return nak;
    }

    case 'b': { // overwrite the user at a slot
        if (p.size() != 2 + kSlotSize || !writeAllowed())
            return nak;
        const int s = be16(p, 0);
        MemoryWrite w{'b', s < 512 ? 2 : 3, (s % 512) * kSlotSize, s, p.mid(2), false};
        if (!isUserSlot(s)) {
            logWrite(w);
            return nak;
        }
        m_users.replace(s * kSlotSize, kSlotSize, w.bytes);
        // An empty record is written as well, but only a non-empty one raises m_occupied.
        if (!slotEmpty(w.bytes))
            m_occupied = qMax(m_occupied, s);
        w.applied = true;
        logWrite(w);
        return ack;
    }

    case 'c': // BRX isolation
        if (p.size() != 1)
            return nak;
        m_isolation = quint8(p.at(0));
        return ack;

    default:
        // Every command not listed above gets a NAK.
        return nak; // a command this unit does not know
    }
}
