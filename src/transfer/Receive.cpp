/*
 * Reads user and configuration records back from a central unit and stores them in the block's
 * tables. extractUsers reads every occupied user slot, from the highest down, and replaces the
 * _Users table only when no slot timed out. receiveConfiguration reads the scheduler and
 * relay-group records. It rewrites the image tables so they hold exactly what was answered, and
 * replaces the matching rows of _Scheduler and _Rele. Each table change runs inside inTransaction,
 * so a failure leaves that table unchanged.
 */
#include "transfer/Receive.h"

#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "store/UserCodes.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "transfer/MemoryMap.h"
#include "transfer/RecordDecoders.h"
#include "transfer/UserRecord.h"

#include <QMap>

namespace Receive {

namespace {

// Builds the same name as ImageWrites::tableFile: prefix, suffix, ".db".
QString tableFile(const QString &prefix, const QString &suffix) { return prefix + suffix + QStringLiteral(".db"); }

// Runs `body` on an open table inside one transaction; rollback on error.
void inTransaction(Table &t, const std::function<void()> &body)
{
    t.beginTransaction();
    try {
        body();
        t.commit();
    } catch (...) {
        // A record still being edited or appended is cancelled before the rollback. The exception
        // is then rethrown, so callers still see the failure.
        if (t.state() != Table::State::Browse)
            t.cancel();
        t.rollback();
        throw;
    }
}

// The slot is kept with the decoded fields because the stored position is derived from it
// (memPosFromSlot).
struct ExtractedUser {
    int slot = 0;
    UserRecord::Fields fields;
};

// A time of four digits read back: empty when its hours are above 23 or
// its minutes above 59 (an unset time reads as 0xFF 0xFF or as garbage).
QVariant validTime(const QVariant &v)
{
    const QString t = v.toString();
    // The hours and minutes are compared as two-character strings. "0930" is kept; "2460" fails
    // because "24" > "23", and "1275" fails because "75" > "59". A string that is not four
    // characters long also becomes empty.
    if (t.size() != 4 || t.left(2) > QLatin1String("23") || t.mid(2) > QLatin1String("59"))
        return QVariant();
    return t;
}

} // namespace

// Returns counts of users, holes, timeouts and error slots. ok is set only when the table was
// written or nothing was occupied; otherwise message says why.
ExtractResult extractUsers(CuCommands &commands, const QString &folder, const QString &prefix, const ExtractProgress &progress)
{
    ExtractResult r;
    const UserHeader &header = commands.userHeader();
    // The cached header is trusted unless it is invalid or claims more users than the unit can
    // hold; in either case it is read again from the unit.
    int occupied = header.valid ? header.occupiedCount : MemoryMap::kNoMemoryPosition;
    if (!header.valid || occupied > MemoryMap::kUnitCapacity) {
        commands.Read_User_Header();
        occupied = commands.userHeader().valid ? commands.userHeader().occupiedCount : MemoryMap::kNoMemoryPosition;
    }
    if (!commands.userHeader().valid || occupied == MemoryMap::kNoMemoryPosition) {
        r.message = QStringLiteral("the central unit did not give its user counts");
        return r;
    }
    // A count above capacity after the re-read is clamped, so the loop never asks for more slots
    // than the unit has.
    occupied = qMin(occupied, MemoryMap::kUnitCapacity);
    if (progress.started)
        progress.started(occupied);

    QList<ExtractedUser> users;
    int unansweredInARow = 0;
    // Slots are visited from the highest occupied one downwards. Any slot above kLastUserSlot is
    // counted as an error hole without being read.
    for (int slot = occupied; slot >= MemoryMap::kFirstUserSlot; --slot) {
        ++r.total;
        QString name, number, code;
        if (slot > MemoryMap::kLastUserSlot) {
            ++r.errorSlots;
            ++r.holes;
            name = QStringLiteral("[ERROR]");
        } else {
            QByteArray data;
            if (!commands.Mem_Read(MemoryMap::kUserReadSpace, MemoryMap::userSlotReadAddress(slot), MemoryMap::kUserSlotSize, &data)
                || data.size() != MemoryMap::kUserSlotSize) {
                ++r.timedOut;
                ++r.holes;
                name = QStringLiteral("Tout");
                // A lost line ends the read at once, before the unanswered-in-a-row rule is
                // applied.
                if (commands.link().lineLost()) {
                    r.message = Link::lineLostText();
                    return r;
                }
                // Three unanswered slots in a row abort the read. Any answered slot resets the
                // count, even one that does not decode.
                if (++unansweredInARow >= 3) {
                    r.message = QStringLiteral("the central unit stopped answering at slot %1; the users were not changed").arg(slot);
                    return r;
                }
            } else if (const std::optional<UserRecord::Fields> f = UserRecord::decode(data)) {
                unansweredInARow = 0;
                users << ExtractedUser{slot, *f};
                ++r.users;
                name = f->name;
                // The user number is padded to five digits, so 42 shows as "00042"; a negative
                // number means none, and the field stays empty.
                number = f->userNumber >= 0 ? QStringLiteral("%1").arg(f->userNumber, 5, 10, QLatin1Char('0')) : QString();
                code = f->code;
            } else {
                unansweredInARow = 0;
                ++r.holes;
            }
        }
        // Progress is reported for every slot, holes included, with the running totals.
        if (progress.slot)
            progress.slot(r.users, r.holes, r.total, name, number, code);
    }
    // One timed-out slot is enough to keep the old table, because a partial list would drop users
    // that were not read.
    if (r.timedOut > 0) {
        r.message = QStringLiteral("%1 slot(s) could not be read; the users were not changed").arg(r.timedOut);
        return r;
    }
    // With nothing occupied, the table is left as it is and the result is still ok.
    if (occupied == 0) {
        r.ok = true;
        return r;
    }
    try {
        Table t(folder, tableFile(prefix, QStringLiteral("_Users")));
        t.open();
        inTransaction(t, [&] {
            // The table is emptied and refilled inside one transaction, so an engine error leaves
            // the previous users in place.
            t.emptyTable();
            for (const ExtractedUser &u : std::as_const(users)) {
                const UserRecord::Fields &f = u.fields;
                t.append();
                t.setInteger(QStringLiteral("MEM_POS_RELATIVA"), MemoryMap::memPosFromSlot(u.slot));
                t.setText(QStringLiteral("NOMBRE"), f.name);
                t.setText(QStringLiteral("PISO_USR"), f.floor);
                t.setText(QStringLiteral("PTA_PIN"), f.door);
                // Code and its kind are written only when the record has both a code kind and a
                // non-empty code.
                if (f.codeKind != UserRecord::CodeKind::None && !f.code.isEmpty()) {
                    t.setText(QStringLiteral("CODIGO"), f.code);
                    t.setText(QStringLiteral("TIPO_USR"), UserCodes::kindText(f.code));
                }
                if (!f.device.isEmpty()) {
                    // A device starting with 'A' or 'B' (any case) stores its next three
                    // characters, so "A012" stores "012" with the word SEN. A device starting with
                    // a digit is stored whole with the word APA. Any other first character leaves
                    // both fields unset.
                    const QChar first = f.device.at(0).toUpper();
                    if (first == QLatin1Char('A')) {
                        t.setText(QStringLiteral("DISPOSITIVO"), f.device.mid(1, 3));
                        t.setText(QStringLiteral("TIPO_DISPOSITIVO"), Lang::word(QStringLiteral("SEN")));
                    } else if (first == QLatin1Char('B')) {
                        t.setText(QStringLiteral("DISPOSITIVO"), f.device.mid(1, 3));
                        t.setText(QStringLiteral("TIPO_DISPOSITIVO"), Lang::word(QStringLiteral("REL")));
                    } else if (first.isDigit()) {
                        t.setText(QStringLiteral("DISPOSITIVO"), f.device);
                        t.setText(QStringLiteral("TIPO_DISPOSITIVO"), Lang::word(QStringLiteral("APA")));
                    }
                }
                t.setInteger(QStringLiteral("PERFIL"), f.level);
                if (f.hasLift())
                    t.setInteger(QStringLiteral("ASCENSOR"), f.lift);
                t.setBoolean(QStringLiteral("DESB"), f.unlock);
                if (f.userNumber >= 0)
                    t.setText(QStringLiteral("N_USUARIO"), QStringLiteral("%1").arg(f.userNumber, 5, 10, QLatin1Char('0')));
                t.post();
            }
        });
    } catch (const EngineError &e) {
        r.message = e.text();
        return r;
    }
    r.ok = true;
    return r;
}

// Problems from both phases are gathered into one message. A table error in the scheduler phase
// does not stop the relay-group phase.
ConfigResult receiveConfiguration(CuCommands &commands, const QString &folder, const QString &prefix,
                                  const std::function<void(const QString &, int)> &progress)
{
    ConfigResult r;
    QStringList problems;

    // Reads every record of a kind; unanswered records are absent from the map.
    auto readAll = [&](RecordKind kind) {
        QMap<int, QByteArray> records;
        const MemoryMap::Region &region = MemoryMap::region(kind);
        // Reading stops once the line is lost. Records that fail or come back with the wrong size
        // are left out of the map, which is how "answered" is told apart below.
        for (int i = 0; i < region.count && !commands.link().lineLost(); ++i) {
            QByteArray data;
            if (commands.Mem_Read(MemoryMap::kConfigReadSpace, MemoryMap::readAddress(region.address(i)), region.size, &data)
                && data.size() == region.size)
                records.insert(i, data);
        }
        return records;
    };

    // --- scheduler -------------------------------------------------------------
    if (progress)
        progress(Lang::word(QStringLiteral("SCH")), 0);
    const QMap<int, QByteArray> plans = readAll(RecordKind::Scheduler);
    r.schedulerRead = int(plans.size());
    // With no answers at all, neither scheduler table is touched.
    if (plans.isEmpty()) {
        problems << QStringLiteral("no scheduler record was answered");
    } else {
        try {
            QMap<int, ImageRow> rows;
            for (auto it = plans.constBegin(); it != plans.constEnd(); ++it) {
                ImageRow row = RecordDecoders::decode(RecordKind::Scheduler, it.value());
                row.set(QStringLiteral("START"), validTime(row.value(QStringLiteral("START"))));
                row.set(QStringLiteral("END"), validTime(row.value(QStringLiteral("END"))));
                rows.insert(it.key(), row);
            }
            // The holiday flag is not read from the unit: it comes back false.
            static const char *const imageFlags[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU", "SINCRO"};
            // Both flag arrays are indexed together, so the k-th image flag fills the k-th table
            // column; for example, "MO" goes to "LU" and "SINCRO" to "SINCRO".
            static const char *const tableFlags[] = {"LU", "MA", "MI", "JU", "VI", "SA", "DO", "SINCRO"};
            Table image(folder, tableFile(prefix, QStringLiteral("_AXOSCH")));
            image.open();
            inTransaction(image, [&] {
                // Every image row is rewritten. Answered numbers get the decoded values;
                // unanswered ones get null text and false flags, so the image shows only what the
                // unit gave back.
                for (image.first(); !image.eof(); image.next()) {
                    const int nr = int(image.integer(QStringLiteral("NR")));
                    const bool answered = rows.contains(nr);
                    const ImageRow row = rows.value(nr);
                    image.edit();
                    for (const char *f : {"DESC", "DEVICE", "START", "END"})
                        image.setValue(QLatin1String(f), answered ? QVariant(row.text(QLatin1String(f))) : QVariant());
                    for (const char *f : imageFlags)
                        image.setBoolean(QLatin1String(f), answered && row.value(QLatin1String(f)).toBool());
                    image.setBoolean(QStringLiteral("HOLIDAY"), false);
                    image.post();
                }
            });
            Table plansTable(folder, tableFile(prefix, QStringLiteral("_Scheduler")));
            plansTable.open();
            inTransaction(plansTable, [&] {
                // Only rows whose number was answered are removed; the cursor moves on only past
                // rows that are kept. Rows of unanswered numbers stay as they were.
                for (plansTable.first(); !plansTable.eof();) {
                    if (rows.contains(int(plansTable.integer(QStringLiteral("NUMERO")))))
                        plansTable.deleteRecord();
                    else
                        plansTable.next();
                }
                for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                    const ImageRow &row = it.value();
                    const QString device = row.text(QStringLiteral("DEVICE"));
                    // An answered plan with no device is deleted above and not re-added, so it
                    // ends up absent from the table.
                    if (device.isEmpty())
                        continue;
                    plansTable.append();
                    plansTable.setInteger(QStringLiteral("NUMERO"), it.key());
                    plansTable.setText(QStringLiteral("DESCRIPCION"), row.text(QStringLiteral("DESC")));
                    plansTable.setText(QStringLiteral("START"), row.text(QStringLiteral("START")));
                    plansTable.setText(QStringLiteral("END"), row.text(QStringLiteral("END")));
                    // A device starting with 'A' gets the word SEN and any other gets REL. The
                    // next three characters are stored, so "B005" stores "005".
                    const bool sensor = device.startsWith(QLatin1Char('A'), Qt::CaseInsensitive);
                    plansTable.setText(QStringLiteral("TIPO_DISPOSITIVO"), Lang::word(sensor ? QStringLiteral("SEN") : QStringLiteral("REL")));
                    plansTable.setText(QStringLiteral("DISPOSITIVO"), device.mid(1, 3));
                    for (int k = 0; k < 8; ++k)
                        plansTable.setBoolean(QLatin1String(tableFlags[k]), row.value(QLatin1String(imageFlags[k])).toBool());
                    plansTable.setBoolean(QStringLiteral("HOLIDAYS"), false);
                    plansTable.post();
                    ++r.schedulerImported;
                }
            });
        } catch (const EngineError &e) {
            problems << e.text();
        }
    }

    // --- relay groups ------------------------------------------------------------
    if (progress)
        progress(Lang::word(QStringLiteral("REL")), 1);
    const QMap<int, QByteArray> groups = readAll(RecordKind::RelayGroup);
    r.relaysRead = int(groups.size());
    if (groups.isEmpty()) {
        problems << QStringLiteral("no relay group record was answered");
    } else {
        try {
            QMap<int, ImageRow> rows;
            for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
                ImageRow row = RecordDecoders::decode(RecordKind::RelayGroup, it.value());
                // INIT comes from byte 18 of the raw record; any non-zero value becomes "1".
                row.set(QStringLiteral("INIT"), quint8(it.value().at(18)) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                rows.insert(it.key(), row);
            }
            Table image(folder, tableFile(prefix, QStringLiteral("_AXOREL")));
            image.open();
            inTransaction(image, [&] {
                for (image.first(); !image.eof(); image.next()) {
                    const int nr = int(image.integer(QStringLiteral("NR")));
                    const bool answered = rows.contains(nr);
                    const ImageRow row = rows.value(nr);
                    image.edit();
                    image.setValue(QStringLiteral("DESC"), answered ? QVariant(row.text(QStringLiteral("DESC"))) : QVariant());
                    image.setValue(QStringLiteral("TIME"), answered ? QVariant(row.text(QStringLiteral("TIME"))) : QVariant());
                    image.setBoolean(QStringLiteral("VALID"), answered && row.value(QStringLiteral("VALID")).toBool());
                    // Unanswered groups are marked "0", the same as an answered group whose byte
                    // was zero.
                    image.setText(QStringLiteral("INIT"), answered ? row.text(QStringLiteral("INIT")) : QStringLiteral("0"));
                    image.post();
                }
            });
            Table rele(folder, tableFile(prefix, QStringLiteral("_Rele")));
            rele.open();
            inTransaction(rele, [&] {
                for (rele.first(); !rele.eof();) {
                    if (rows.contains(int(rele.integer(QStringLiteral("GRUPO")))))
                        rele.deleteRecord();
                    else
                        rele.next();
                }
                for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                    const ImageRow &row = it.value();
                    // As with scheduler devices, an answered group without a time is removed and
                    // not re-added.
                    if (row.isEmpty(QStringLiteral("TIME")))
                        continue;
                    rele.append();
                    rele.setInteger(QStringLiteral("GRUPO"), it.key());
                    rele.setText(QStringLiteral("DESCRIPCION"), row.text(QStringLiteral("DESC")));
                    rele.setBoolean(QStringLiteral("VALIDO"), row.value(QStringLiteral("VALID")).toBool());
                    rele.setInteger(QStringLiteral("TIEMPO"), row.text(QStringLiteral("TIME")).toInt());
                    // INIT "1" is stored as "On"; anything else is stored as "Off".
                    rele.setText(QStringLiteral("ESTADO"), row.text(QStringLiteral("INIT")) == QLatin1String("1") ? QStringLiteral("On") : QStringLiteral("Off"));
                    rele.post();
                    ++r.relaysImported;
                }
            });
        } catch (const EngineError &e) {
            problems << e.text();
        }
    }
    if (progress)
        progress(QString(), 2);
    // The lost-line text goes first so the operator sees it before the consequences it caused.
    if (commands.link().lineLost())
        problems.prepend(Link::lineLostText());
    // Success needs no problems and every record answered: 32 scheduler and 10 relay group
    // records. For example, 31 scheduler answers give ok false and add "31 of 32 scheduler records
    // answered". A count of zero was already reported above, so it adds nothing here.
    r.ok = problems.isEmpty() && r.schedulerRead == 32 && r.relaysRead == 10;
    if (r.schedulerRead < 32 && r.schedulerRead > 0)
        problems << QStringLiteral("%1 of 32 scheduler records answered").arg(r.schedulerRead);
    if (r.relaysRead < 10 && r.relaysRead > 0)
        problems << QStringLiteral("%1 of 10 relay group records answered").arg(r.relaysRead);
    r.message = problems.join(QStringLiteral("; "));
    return r;
}

// Returns no value when the counters cannot be read.
std::optional<MemoryCounts> userMemory(CuCommands &commands)
{
    MemoryCounts c;
    if (!commands.readUserCounters(&c.users, &c.occupied))
        return std::nullopt;
    return c;
}

} // namespace Receive
