#include "transfer/Send.h"

#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"
#include "store/InstallationFile.h"
#include "store/StoreError.h"
#include "store/engine/EngineError.h"
#include "store/engine/Table.h"
#include "transfer/Compile.h"
#include "transfer/CuBracket.h"
#include "transfer/EncodeError.h"
#include "transfer/ImageWrites.h"
#include "transfer/MemoryMap.h"
#include "transfer/RecordEncoders.h"
#include "transfer/UserRecord.h"

#include <QHash>

using MemoryMap::MemoryWrite;

QString userSortIndex(UserSort sort)
{
    switch (sort) {
    case UserSort::Name: return QStringLiteral("I_NAME");
    case UserSort::User: return QStringLiteral("I_USER");
    case UserSort::Code: return QStringLiteral("I_CODE");
    case UserSort::Door: return QStringLiteral("I_DOOR");
    case UserSort::None: break;
    }
    return QString();
}

QStringList SendResult::failedCaptions() const
{
    QStringList list;
    for (const KindResult &k : kinds)
        if (!k.sent)
            list << k.caption;
    return list;
}

namespace {

using ImageWrites::readRows;
using ImageWrites::tableFile;

QString hexAddress(int address) { return QString::number(address); }

const QString kStoppedMessage = QStringLiteral("stopped by the operator");

// Why a kind failed when the line itself went away: that, whatever else.
QString unlessLineLost(CuCommands &commands, const QString &message)
{
    return commands.link().lineLost() ? Link::lineLostText() : message;
}

// The writes of a kind the unit refused (NAK) or left unanswered: counted
// apart, since a refusal and a silence call for different remedies.
struct WriteFailures {
    int refused = 0;
    int unanswered = 0;
    QString firstRefused;
    QString firstUnanswered;

    void add(bool refusal, const MemoryWrite &w)
    {
        const QString where = Lang::text(QStringLiteral("SEND_WRITE_AT"), QStringLiteral("record %1, address %2"))
                                  .arg(w.recordIndex)
                                  .arg(hexAddress(w.address));
        if (refusal) {
            if (refused++ == 0)
                firstRefused = where;
        } else if (unanswered++ == 0) {
            firstUnanswered = where;
        }
    }
    QString message(int total) const
    {
        QStringList parts;
        auto add = [&](int count, const char *key, const char *text, const QString &first) {
            if (count > 0)
                parts << Lang::text(QLatin1String(key), QLatin1String(text)).arg(count).arg(total).arg(first);
        };
        add(refused, "SEND_WRITES_REFUSED", "the central unit refused %1 of %2 writes (first: %3)", firstRefused);
        add(unanswered, "SEND_WRITES_UNANSWERED", "the central unit did not answer %1 of %2 writes (first: %3)", firstUnanswered);
        return parts.join(QStringLiteral("; "));
    }
};

} // namespace

struct Sender::Run {
    SendRequest request;
    QString prefix;
    QString caption; // L_TABLA: what a failure is listed under
    SendResult result;
    bool fullSend = false;
    bool pageOpen = false;
    QList<int> inOpenPage; // results written in the open page 1, sent only when it closes well
    bool resetDue = false; // a kind whose "Reset now?" waits for its being written was written
};

Sender::Sender(CuCommands &commands) : m_commands(commands) {}

SendResult Sender::confirm(const SendRequest &request)
{
    Run run;
    run.request = request;
    run.prefix = request.installation + QLatin1Char('_') + request.block;
    run.caption = request.kindCaption;

    const QList<const SendKinds::SendKind *> sends = SendKinds::forCaption(request.kindCaption);
    if (sends.isEmpty()) {
        run.result.connectionMessage = QStringLiteral("Nothing to send for \"%1\".").arg(request.kindCaption);
        return run.result;
    }

    // The CUs of the installation: the connection logs into the block's CU
    // only when it is one of them.
    QList<int> cus;
    try {
        for (const BlockRecord &b : InstallationFile(request.folder, request.installation).readBlocks())
            cus << b.code();
    } catch (const StoreError &) {
        cus << request.cu;
    }

    CuBracket bracket(m_commands, m_monitor);
    if (!bracket.open(request.installation, request.cu, cus, m_general)) {
        run.result.connectionMessage = bracket.failureText();
        return run.result;
    }
    run.result.connected = true;
    for (const SendKinds::SendKind *send : sends)
        runSendKind(run, *send);
    bracket.close();
    return run.result;
}

void Sender::runSendKind(Run &run, const SendKinds::SendKind &send)
{
    if (send.configuration) {
        fullConfiguration(run, send.users);
        return;
    }
    for (const QString &key : send.kinds) {
        const SendKinds::Kind *kind = SendKinds::find(key);
        if (!kind)
            continue;
        if (kind->userList) {
            sendUsers(run);
            continue;
        }
        run.resetDue = false;
        sendConfigKind(run, *kind);
        if (kind->reset == SendKinds::Reset::Always || (kind->reset == SendKinds::Reset::WhenWritten && run.resetDue))
            askReset(run);
    }
}

void Sender::fullConfiguration(Run &run, bool withUsers)
{
    if (withUsers) {
        run.caption = Lang::word(QStringLiteral("USR"));
        sendUsers(run);
    }
    run.fullSend = true;
    run.resetDue = false;
    for (const SendKinds::Kind *kind : SendKinds::configuration()) {
        run.caption = Lang::word(kind->key);
        sendConfigKind(run, *kind);
    }
    run.fullSend = false;
    run.caption = run.request.kindCaption;
    if (run.resetDue)
        askReset(run);
}

bool Sender::stopRequested(Run &run) const
{
    if (!run.result.stopped && m_stopRequest && m_stopRequest())
        run.result.stopped = true;
    return run.result.stopped;
}

void Sender::askReset(Run &run)
{
    // A stopped send leaves the unit as it is: no restart is offered.
    if (run.result.stopped)
        return;
    run.result.resetAsked = true;
    if (!Dialogs::instance().confirm(Lang::text(QStringLiteral("F_Asist01_M1"), QStringLiteral("Reset now?"))))
        return;
    // The unit restarts at once: the request is sent without waiting.
    m_commands.link().Exchange(QByteArray(1, 'J'), 0, m_commands.link().currentCu());
    run.result.resetSent = true;
}

void Sender::sendConfigKind(Run &run, const SendKinds::Kind &kind)
{
    KindResult k;
    k.key = kind.key;
    k.caption = run.caption;
    if (m_listener.kindStarted)
        m_listener.kindStarted(k.caption);
    // In a full send all kinds share page 1, which the last one closes.
    const bool closesPage = !run.fullSend || &kind == SendKinds::configuration().constLast();

    auto finish = [&](bool sent, const QString &message) {
        k.sent = sent;
        k.message = message;
        run.result.kinds << k;
        if (m_listener.writeDone)
            m_listener.writeDone(sent);
    };
    // Closes page 1 when this kind is the one to close it; the kinds written
    // in the page are sent only when the close is acknowledged.
    auto closePage = [&]() -> bool {
        if (!run.pageOpen)
            return true;
        run.pageOpen = false;
        const bool closed = m_commands.Mem_Close_Page(MemoryMap::kConfigPage);
        if (!closed) {
            for (int index : std::as_const(run.inOpenPage)) {
                KindResult &earlier = run.result.kinds[index];
                if (earlier.sent) {
                    earlier.sent = false;
                    earlier.message = QStringLiteral("configuration page 1 was not closed: nothing of it was kept");
                }
            }
        }
        run.inOpenPage.clear();
        return closed;
    };

    // Stopped: nothing more of the send is written; the page left open by
    // the kinds before is closed so that what they wrote is kept.
    if (stopRequested(run)) {
        closePage();
        finish(false, kStoppedMessage);
        return;
    }
    if (m_commands.link().lineLost()) {
        // Nothing reaches the unit any more: the kind is not tried, and the
        // page the kinds before it were written in can no longer close.
        if (closesPage)
            closePage();
        finish(false, Link::lineLostText());
        return;
    }

    // Compile; a compile that fails sends nothing of the kind rather than
    // whatever an earlier compile left in the image table.
    for (Compile::Kind c : kind.compiles) {
        Compile::Progress progress{m_listener.compileStarted, m_listener.compileStep};
        const Compile::Outcome o = Compile::run(c, run.request.folder, run.prefix, progress);
        if (m_listener.compileDone)
            m_listener.compileDone(o.ok);
        if (!o.ok) {
            if (closesPage && run.fullSend)
                closePage();
            finish(false, Lang::text(QStringLiteral("SEND_COMPILE_NOT_WRITTEN"),
                                     QStringLiteral("not written: the compile of %1 failed (%2)"))
                              .arg(Compile::kindName(c), o.error));
            return;
        }
    }

    ImageWrites::KindWrites w;
    try {
        w = ImageWrites::kindWrites(kind, run.request.folder, run.prefix);
    } catch (const EncodeError &e) {
        if (closesPage && run.fullSend)
            closePage();
        finish(false, e.text());
        return;
    } catch (const EngineError &e) {
        if (closesPage && run.fullSend)
            closePage();
        finish(false, e.text());
        return;
    }

    if (m_listener.writeStarted)
        m_listener.writeStarted(int(w.writes.size()));
    if (!run.pageOpen) {
        if (!m_commands.Mem_Open_Page(MemoryMap::kConfigPage)) {
            finish(false, unlessLineLost(m_commands, QStringLiteral("the central unit did not open configuration page 1")));
            return;
        }
        run.pageOpen = true;
    }

    // A refused write fails the kind, and the rest of its records are
    // still written; only a unit that stops answering ends the kind early.
    WriteFailures failures;
    QString stopped;
    int unanswered = 0;
    int done = 0;
    for (const MemoryWrite &mw : std::as_const(w.writes)) {
        if (stopRequested(run)) {
            stopped = kStoppedMessage;
            break;
        }
        if (m_commands.Mem_Write(mw.address, mw.bytes)) {
            unanswered = 0;
        } else {
            const bool refusal = m_commands.lastResult() != 0;
            failures.add(refusal, mw);
            unanswered = refusal ? 0 : unanswered + 1;
            if (m_commands.link().lineLost() || unanswered >= kGiveUpAfterUnanswered) {
                stopped = Lang::text(QStringLiteral("SEND_STOPPED_ANSWERING"),
                                     QStringLiteral("the central unit stopped answering (record %1); the rest of this kind was not sent"))
                              .arg(mw.recordIndex);
                break;
            }
        }
        if (m_listener.writeStep)
            m_listener.writeStep(++done);
    }
    const bool allWritten = failures.refused == 0 && failures.unanswered == 0 && stopped.isEmpty();
    QString message = failures.message(int(w.writes.size()));
    if (!stopped.isEmpty())
        message = message.isEmpty() ? stopped : message + QStringLiteral("; ") + stopped;

    bool closed = true;
    if (closesPage || run.result.stopped) {
        closed = closePage();
        if (!closed && message.isEmpty())
            message = QStringLiteral("configuration page 1 was not closed");
    } else {
        run.inOpenPage << int(run.result.kinds.size());
    }

    if (!w.liftTimes.isEmpty() && !run.result.stopped) {
        // The set-lift-times request; the unit's answer carries nothing.
        m_commands.setParameter(MemoryMap::kSetLiftTimesParameter, w.liftTimes);
    }
    const bool sent = allWritten && closed;
    if (kind.reset == SendKinds::Reset::WhenWritten)
        run.resetDue = sent;
    finish(sent, unlessLineLost(m_commands, message));
}

void Sender::sendUsers(Run &run)
{
    KindResult k;
    k.key = QStringLiteral("USR");
    k.caption = run.caption;
    if (m_listener.kindStarted)
        m_listener.kindStarted(k.caption);
    auto finish = [&](bool sent, const QString &message) {
        k.sent = sent;
        k.message = message;
        run.result.kinds << k;
        if (m_listener.writeDone)
            m_listener.writeDone(sent);
    };
    if (stopRequested(run)) {
        finish(false, kStoppedMessage);
        return;
    }

    if (m_commands.link().lineLost()) {
        finish(false, Link::lineLostText());
        return;
    }

    // The block must be the installation's block of that CU.
    try {
        if (!InstallationFile(run.request.folder, run.request.installation).findBlockRecord(run.request.block, run.request.cu)) {
            finish(false, QStringLiteral("block %1 with central unit %2 is not in the installation file")
                              .arg(run.request.block).arg(run.request.cu));
            return;
        }
    } catch (const StoreError &e) {
        finish(false, e.what());
        return;
    }

    const UserSort sort = m_sortChooser ? m_sortChooser() : UserSort::None;
    const Compile::Outcome compiled = Compile::run(Compile::Kind::Users, run.request.folder, run.prefix,
                                                   {m_listener.compileStarted, m_listener.compileStep});
    if (m_listener.compileDone)
        m_listener.compileDone(compiled.ok);
    if (!compiled.ok) {
        finish(false, QStringLiteral("compile of users: %1").arg(compiled.error));
        return;
    }

    // The list in the chosen order; at most 1020 users reach the unit.
    const QString imageFile = tableFile(run.prefix, QStringLiteral("_AXOUSR"));
    QList<ImageRow> rows;
    QList<MemoryWrite> writes;
    try {
        rows = readRows(run.request.folder, imageFile, userSortIndex(sort));
        if (rows.size() > MemoryMap::kMaxUsers)
            rows = rows.mid(0, MemoryMap::kMaxUsers);
        // Every record is assembled before the unit is erased: a refused row
        // must not leave the unit without users.
        writes = UserRecord::listWrites(rows);
    } catch (const EncodeError &e) {
        finish(false, e.text());
        return;
    } catch (const EngineError &e) {
        finish(false, e.text());
        return;
    }

    // The erase clears the header slots too; they are written back with what
    // was read at connection, so unless both were read nothing is erased.
    const UserHeader &header = m_commands.userHeader();
    if (!header.complete()) {
        finish(false, Lang::text(QStringLiteral("SEND_HEADER_NOT_READ"),
                                 QStringLiteral("not sent: the system codes (slot 0) and the display message (slot 1023) were not "
                                                "both read at connection, so the central unit was not erased")));
        return;
    }
    // A stop asked for during the compile leaves the unit's users as they are.
    if (stopRequested(run)) {
        finish(false, kStoppedMessage);
        return;
    }
    if (m_listener.writeStarted)
        m_listener.writeStarted(int(writes.size()));
    if (!m_commands.eraseAllUsers()) {
        finish(false, unlessLineLost(m_commands, QStringLiteral("the central unit did not erase its users")));
        return;
    }

    bool ok = true;
    QString message;
    QByteArray codes;
    for (const QByteArray &c : header.codes)
        codes += c.leftJustified(MemoryMap::kSystemCodeLength, '\0', true);
    if (!m_commands.Write_User_Record(MemoryMap::kCodesSlot, MemoryMap::codesSlotRecord(codes))) {
        ok = false;
        message = QStringLiteral("header slot 0 (system codes) not written back");
    }
    m_commands.writeCodeDigits(header.codeDigits);
    const QByteArray display = header.displayMessage.size() == MemoryMap::kUserSlotSize
        ? header.displayMessage
        : MemoryMap::displaySlotRecord(header.displayMessage.left(16), header.displayMessage.mid(16, 16));
    if (!m_commands.Write_User_Record(MemoryMap::kDisplaySlot, display)) {
        ok = false;
        if (message.isEmpty())
            message = QStringLiteral("header slot 1023 (display message) not written back");
    }

    // The list: page 2 up to slot 511, then page 3; the first failed write
    // ends it. A slot counts only once its page has closed well.
    QHash<int, int> positionOfRow; // row index -> MEM_POS_RELATIVA
    int done = 0;
    bool stopped = false;
    const bool modem = m_commands.link().modemConnection();
    for (int page : {int(MemoryMap::kUserPageLow), int(MemoryMap::kUserPageHigh)}) {
        QList<int> pageRows;
        for (int i = 0; i < writes.size(); ++i)
            if (writes[i].page == page)
                pageRows << i;
        if (pageRows.isEmpty() || stopped)
            continue;
        if (!m_commands.Mem_Open_Page(page)) {
            ok = false;
            stopped = true;
            message = QStringLiteral("the central unit did not open user page %1").arg(page);
            break;
        }
        QList<int> written;
        for (int i : std::as_const(pageRows)) {
            if (stopRequested(run)) {
                ok = false;
                stopped = true;
                message = kStoppedMessage;
                break;
            }
            const MemoryWrite &mw = writes[i];
            const bool acked = m_commands.Mem_Write(mw.address, mw.bytes) || m_commands.Mem_Write(mw.address, mw.bytes);
            if (!acked) {
                ok = false;
                stopped = true;
                message = m_commands.lastResult() != 0
                    ? Lang::text(QStringLiteral("SEND_USER_REFUSED"),
                                 QStringLiteral("user slot %1 refused by the central unit; the list stops there"))
                          .arg(mw.recordIndex)
                    : Lang::text(QStringLiteral("SEND_USER_UNANSWERED"),
                                 QStringLiteral("user slot %1 not answered by the central unit; the list stops there"))
                          .arg(mw.recordIndex);
                break;
            }
            written << i;
            ++done;
            if (m_listener.writeStep)
                m_listener.writeStep(done);
            if (modem && done % 100 == 0)
                m_commands.setBrxIsolation(m_commands.link().settings().Isolate_BRX);
        }
        if (!m_commands.Mem_Close_Page(page)) {
            ok = false;
            stopped = true;
            if (message.isEmpty())
                message = QStringLiteral("user page %1 was not closed").arg(page);
            break;
        }
        for (int i : std::as_const(written))
            positionOfRow.insert(i, MemoryMap::memPosFromSlot(writes[i].recordIndex));
    }
    m_commands.Read_User_Header();

    // The unit was erased: every user's memory position now follows what the
    // unit holds, the slot less one, or none.
    try {
        QHash<qint64, QVariant> positionByUser;
        for (int i = 0; i < rows.size(); ++i) {
            const QVariant pos = positionOfRow.contains(i) ? QVariant(positionOfRow.value(i)) : QVariant();
            positionByUser.insert(rows[i].value(QStringLiteral("AUTO_PK_EN_PLUS")).toLongLong(), pos);
        }
        auto carry = [&](const QString &suffix, const QString &keyField) {
            Table t(run.request.folder, tableFile(run.prefix, suffix));
            t.open();
            t.beginTransaction();
            try {
                for (t.first(); !t.eof(); t.next()) {
                    if (m_listener.tableWork)
                        m_listener.tableWork();
                    const QVariant pos = positionByUser.value(t.integer(keyField));
                    if (t.value(QStringLiteral("MEM_POS_RELATIVA")) == pos && t.isNull(QStringLiteral("MEM_POS_RELATIVA")) == pos.isNull())
                        continue;
                    t.edit();
                    t.setValue(QStringLiteral("MEM_POS_RELATIVA"), pos);
                    t.post();
                }
                t.commit();
            } catch (...) {
                if (t.state() != Table::State::Browse)
                    t.cancel();
                t.rollback();
                throw;
            }
        };
        carry(QStringLiteral("_AXOUSR"), QStringLiteral("AUTO_PK_EN_PLUS"));
        carry(QStringLiteral("_Users"), QStringLiteral("AUTO_PK"));
    } catch (const EngineError &e) {
        ok = false;
        if (message.isEmpty())
            message = QStringLiteral("memory positions not recorded: %1").arg(e.text());
    }
    finish(ok, ok ? message : unlessLineLost(m_commands, message));
}
