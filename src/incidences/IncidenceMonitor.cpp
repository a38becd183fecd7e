/*
 * Runs incidence registering and download over one Link. The constructor's handler queues each
 * arriving 'H' frame while m_accepting is set. The incidence timer runs processPending(), which
 * acknowledges each queued frame to its sender and passes it through handleIncidence(): decode,
 * lookup, list row, log file and table, warning rules and mail. pcOn, pcOff, download and the
 * Central commands hold the link with hold()/release() under a scope guard and open the port with
 * openPort(). Other operations borrow the port through the nested closePort()/reopenPort() count,
 * and each kind of fault is reported once per session.
 */
#include "incidences/IncidenceMonitor.h"

#include "frame/ProgramLog.h"
#include "link/CuCommands.h"
#include "link/FrameCodec.h"
#include "link/Link.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScopeGuard>

#include <malloc.h>

namespace {
// The log is put on the disk once a second while registering.
constexpr int kSyncMs = 1000;
// The name under which the link is held; the busy message in hold() shows another holder's
// operation.
const char kOperation[] = "incidence registering";

// Two-digit, zero-padded: 5 gives "05".
QString cuText(int cu) { return QStringLiteral("%1").arg(cu, 2, 10, QLatin1Char('0')); }
} // namespace

IncidenceMonitor::IncidenceMonitor(Link &link, CuCommands &commands, QObject *parent)
    : QObject(parent), m_link(link), m_commands(commands)
{
    m_timer.setInterval(kTimerMs);
    connect(&m_timer, &QTimer::timeout, this, &IncidenceMonitor::processPending);
    m_syncTimer.setInterval(kSyncMs);
    connect(&m_syncTimer, &QTimer::timeout, this, [this] { m_log.sync(); });

    // Every 'H' that arrives outside a download is kept at once: the link
    // has one answer buffer, and the next frame would overwrite it.
    connect(&m_link, &Link::incidenceArrived, this, [this] {
        // The link's pending flag is cleared even when frames are not accepted, so a frame outside
        // registering is dropped.
        m_link.clearIncidencePending();
        if (m_accepting)
            m_queue.append(Pending{m_link.answerParams(), m_link.answerer()});
    });

    // Log faults share the "log" kind, so only the first one per session is told.
    m_log.setErrorHandler([this](const QString &text) { reportProblem(QStringLiteral("log"), text); });
    connect(&m_mailer, &Mailer::failed, this, [this](const QString &, const QString &, const QString &error) {
        // Every mail that did not leave is recorded and told.
        ProgramLog::write(error);
        emit problem(error);
    });
    connect(&m_mailer, &Mailer::sent, this, [this](const QString &recipient) { emit mailSent(recipient); });
}

IncidenceMonitor::~IncidenceMonitor()
{
    m_timer.stop();
    m_syncTimer.stop();
    m_log.close();
}

// --- set-up ------------------------------------------------------------------------

bool IncidenceMonitor::setInstallation(const QString &workFolder, const QString &systemFolder,
                                       const QString &installation, const QHash<int, QString> &blocks)
{
    // The lookup, log and rules are rebound below, which must not happen under a running session.
    if (m_registering || downloading())
        return false;
    m_workFolder = workFolder;
    m_systemFolder = systemFolder;
    m_installation = installation;
    m_blocks = blocks;
    m_lookup.setInstallation(workFolder, installation, blocks);
    m_log.setFolders(workFolder, systemFolder);
    m_rules.setTable(workFolder, installation);
    return true;
}

void IncidenceMonitor::setPresent(const QList<int> &cus)
{
    // A set drops duplicate CUs; present() returns them sorted.
    m_present = QSet<int>(cus.cbegin(), cus.cend());
}

QList<int> IncidenceMonitor::present() const
{
    QList<int> cus(m_present.cbegin(), m_present.cend());
    std::sort(cus.begin(), cus.end());
    return cus;
}

void IncidenceMonitor::reloadTexts() { m_decoder.setTexts(IncidenceTexts::current()); }

QList<int> IncidenceMonitor::targets(int cu) const
{
    // A negative `cu` means every present CU, so the result may be empty.
    if (cu >= 0)
        return {cu};
    return present();
}

void IncidenceMonitor::reportProblem(const QString &kind, const QString &text)
{
    // An empty text does not mark its kind. pcOn and download clear m_reported, so each kind is
    // told once per session.
    if (text.isEmpty() || m_reported.contains(kind))
        return;
    m_reported.insert(kind);
    ProgramLog::write(text);
    emit problem(text);
}

// --- holding the link ------------------------------------------------------------------------

bool IncidenceMonitor::hold(QString *why)
{
    if (!m_link.beginOperation(QLatin1String(kOperation))) {
        if (why)
            *why = QStringLiteral("The link is in use (%1); try again when it ends.")
                       .arg(m_link.operationUnderWay() ? m_link.operation() : QStringLiteral("an exchange"));
        return false;
    }
    // m_holding lets release() end only operations this monitor began, and lets processPending()
    // run while we hold the link.
    m_holding = true;
    return true;
}

void IncidenceMonitor::release()
{
    // release() may be called again without a second endOperation().
    if (m_holding)
        m_link.endOperation();
    m_holding = false;
}

// --- the port ------------------------------------------------------------------------

bool IncidenceMonitor::openPort(QString *why)
{
    // Over a modem the port is never opened here; it must already be open for a call.
    if (m_link.modemConnection()) {
        // Over a modem the port stays open for the whole call.
        if (m_link.systemPort() && m_link.systemPort()->isOpen())
            return true;
        if (why)
            *why = QStringLiteral("The installation is reached by modem and no call is up.");
        return false;
    }
    QString error;
    if (!m_link.openSystemPort(&error)) {
        if (why)
            *why = error;
        return false;
    }
    return true;
}

void IncidenceMonitor::closePortOnDirectLine()
{
    if (!m_link.modemConnection())
        m_link.closeSystemPort();
}

void IncidenceMonitor::closePort()
{
    // Operations may borrow the port inside one another (a control panel
    // command inside the panel's own bracket): the port comes back when the
    // outermost one ends.
    if (m_suspendDepth++ == 0)
        closePortOnDirectLine();
}

void IncidenceMonitor::reopenPort()
{
    // A reopen without a matching close, at depth 0, is ignored.
    if (m_suspendDepth == 0 || --m_suspendDepth > 0)
        return;
    // The port is reopened only while registering on a direct line; over a modem it was never
    // closed.
    if (m_registering && !m_link.modemConnection()) {
        QString why;
        if (!m_link.openSystemPort(&why))
            reportProblem(QStringLiteral("port"), QStringLiteral("Registering cannot reopen its port: %1").arg(why));
    }
}

// --- PC-ON / PC-OFF ------------------------------------------------------------------------

void IncidenceMonitor::addResultRow(bool ok, const QString &text, int cu)
{
    const QDateTime now = QDateTime::currentDateTime();
    IncidenceRow row;
    // Result rows use the same sequence as incidences: with m_sequence 7 the row sorts as "00008".
    row.sort = QStringLiteral("%1").arg(++m_sequence, 5, 10, QLatin1Char('0'));
    row.dateTime = now.toString(QStringLiteral("dd/MM/yy HH:mm"));
    row.event = (ok ? QStringLiteral("OK ") : QStringLiteral("NO ")) + text;
    row.info = cuText(cu) + QLatin1Char(' ') + m_blocks.value(cu);
    row.icon = ok ? IncidenceRow::kIconOk : IncidenceRow::kIconFailed;
    emit rowAdded(row);
    // The result goes into the log table too, with no name.
    m_log.insertRow(now, row.event, row.info, QString());
}

bool IncidenceMonitor::pcOn(int cu, QString *why)
{
    if (m_registering || downloading()) {
        if (why)
            *why = QStringLiteral("Registering is already on.");
        return false;
    }
    const QList<int> cus = targets(cu);
    if (cus.isEmpty()) {
        if (why)
            *why = QStringLiteral("No central unit of the installation answered the last test.");
        return false;
    }
    if (!hold(why))
        return false;
    // The guard releases the link on every return path below, including the early failures.
    const auto released = qScopeGuard([this] { release(); });
    if (!openPort(why))
        return false;
    reloadTexts();
    m_reported.clear();
    m_target = cu;
    m_logKind = IncidenceLog::Registering;
    // The log, the queue and m_accepting are set before the commands go out, so an 'H' arriving
    // during PC-ON is queued.
    m_log.open(IncidenceLog::Registering);
    m_queue.clear();
    m_hasLast = false;
    m_accepting = true;

    bool any = false;
    for (int c : cus) {
        // Each target gets its own command and result row; one answer is enough to start
        // registering.
        const bool ok = m_commands.Pc_On_Off(1, c);
        addResultRow(ok, m_decoder.texts().pcOn, c);
        any = any || ok;
    }
    // No unit answered, so the set-up above is undone.
    if (!any) {
        m_accepting = false;
        m_queue.clear();
        m_log.close();
        closePortOnDirectLine();
        if (why)
            *why = QStringLiteral("No central unit answered PC-ON.");
        return false;
    }
    // The sequence restarts after the result rows, so the first incidence sorts as "00001".
    m_registering = true;
    m_sinceTrim = 0;
    m_sequence = 0;
    m_sinceRestart = 0;
    m_link.setNoAnswerYet(true);
    m_link.setStopFlag(false);
    m_timer.start();
    m_syncTimer.start();
    emit stateChanged();
    return true;
}

bool IncidenceMonitor::pcOff()
{
    // Already off counts as success.
    if (!m_registering)
        return true;
    if (!hold())
        return false;
    const auto released = qScopeGuard([this] { release(); });
    // What the units already sent is taken first: once unregistered they
    // keep whatever was not acknowledged for a later download.
    processPending();
    bool all = true;
    // The targets are taken again from the current present set when the target is all CUs.
    for (int c : targets(m_target)) {
        const bool ok = m_commands.Pc_On_Off(0, c);
        addResultRow(ok, m_decoder.texts().pcOff, c);
        all = all && ok;
    }
    // If any unit fails to answer, registering stays on; stop() can end it regardless.
    if (all)
        endRegistering();
    return all;
}

void IncidenceMonitor::stop()
{
    if (!m_registering)
        return;
    // Also covers the link being held by someone else, which makes pcOff() fail.
    if (!pcOff())
        endRegistering();
}

void IncidenceMonitor::endRegistering()
{
    // The timers stop first, so no tick reaches the log after it closes.
    m_timer.stop();
    m_syncTimer.stop();
    m_accepting = false;
    m_queue.clear();
    m_registering = false;
    closePortOnDirectLine();
    m_log.close();
    emit stateChanged();
}

QList<int> IncidenceMonitor::toEachTarget(int cu, const std::function<bool(int)> &command)
{
    QList<int> answered;
    QString why;
    if (!hold(&why)) {
        reportProblem(QStringLiteral("busy"), why);
        return answered;
    }
    const auto released = qScopeGuard([this] { release(); });
    // A port that was closed before is closed again afterwards, unless registering needs it.
    const bool hadPort = m_link.systemPort() && m_link.systemPort()->isOpen();
    if (!openPort(&why)) {
        reportProblem(QStringLiteral("port"), why);
        return answered;
    }
    // Each command runs with its own CU current; the previous one comes back after the loop.
    const uint8_t saved = m_link.currentCu();
    for (int c : targets(cu)) {
        m_link.setCurrentCu(uint8_t(c));
        if (command(c))
            answered << c;
    }
    m_link.setCurrentCu(saved);
    if (!hadPort && !m_registering)
        closePortOnDirectLine();
    return answered;
}

QList<int> IncidenceMonitor::centralOn(int cu, bool resetStored)
{
    return toEachTarget(cu, [this, resetStored](int c) {
        // With `resetStored`, each CU first gets clearStoredIncidences, then its Pc_On_Off(3).
        if (resetStored)
            m_commands.clearStoredIncidences();
        return m_commands.Pc_On_Off(3, c);
    });
}

QList<int> IncidenceMonitor::centralOff(int cu)
{
    return toEachTarget(cu, [this](int c) { return m_commands.Pc_On_Off(2, c); });
}

// --- download ---------------------------------------------------------------------------------

int IncidenceMonitor::download(int cu, QString *why)
{
    if (m_registering || downloading()) {
        if (why)
            *why = QStringLiteral("Stop registering (PC-OFF) before downloading.");
        return -1;
    }
    // Only one CU in 0..63; the negative "all" is refused.
    if (cu < 0 || cu > 63) {
        if (why)
            *why = QStringLiteral("Choose one central unit to download from.");
        return -1;
    }
    if (!hold(why))
        return -1;
    const auto released = qScopeGuard([this] { release(); });
    if (!openPort(why))
        return -1;
    const uint8_t savedCu = m_link.currentCu();
    m_link.setCurrentCu(uint8_t(cu));
    int count = -1;
    // Download starts with Pc_On_Off(0, cu); if that gets no answer, the count stays -1.
    if (m_commands.Pc_On_Off(0, cu)) {
        reloadTexts();
        m_reported.clear();
        // m_registering stays on for the download, so handleIncidence writes its file lines and
        // setInstallation and pcOn are refused.
        m_registering = true;
        m_downloadingCu = cu;
        m_sinceTrim = 0;
        m_sequence = 0;
        m_sinceRestart = 0;
        m_logKind = IncidenceLog::Download;
        m_log.open(IncidenceLog::Download);
        m_link.setNoAnswerYet(true);
        m_link.setStopFlag(false);
        m_link.setDownloading(true);
        emit stateChanged();
        count = 0;
        while (!m_link.stopFlag()) {
            // The loop runs here without returning; processing events keeps the program responsive
            // and lets the stop flag be set from outside.
            QCoreApplication::processEvents();
            if (m_link.stopFlag())
                break;
            m_link.setCurrentCu(uint8_t(cu));
            // A fetch that fails ends the download.
            if (!m_commands.fetchStoredIncidence()) {
                m_link.setStopFlag(true);
                break;
            }
            // Both values are copied before acknowledge(), which exchanges over the same link and
            // answer buffer.
            const QByteArray record = m_link.answerParams();
            const uint8_t source = m_link.answerer();
            acknowledge(source);
            handleIncidence(record, source);
            ++count;
        }
        m_log.close();
        m_registering = false;
        m_downloadingCu = -1;
        m_link.setDownloading(false);
        m_link.setStopFlag(true);
        emit stateChanged();
    } else if (why) {
        *why = QStringLiteral("The central unit %1 did not answer.").arg(cuText(cu));
    }
    // The saved CU and the port are restored whether or not the unit answered.
    m_link.setCurrentCu(savedCu);
    closePortOnDirectLine();
    return count;
}

void IncidenceMonitor::clearList()
{
    m_sinceTrim = 0;
    // The sequence skips one: after row "00042", the next row is "00044".
    ++m_sequence;
    emit listCleared();
}

// --- the pipeline -----------------------------------------------------------------------------

void IncidenceMonitor::enqueue(const QByteArray &record, uint8_t source)
{
    // Frames given while not accepting are dropped, as the link's handler does.
    if (m_accepting)
        m_queue.append(Pending{record, source});
}

void IncidenceMonitor::acknowledge(uint8_t source)
{
    m_link.Exchange(QByteArray(1, char(0x06)), 0, source);
    m_link.clearAnswerReceived();
}

void IncidenceMonitor::processPending()
{
    // One pass at a time (an acknowledgement waits for the line, and the
    // timer may tick meanwhile); never while the port is lent or another
    // exchange waits for its answer.
    if (m_processing || suspended() || m_queue.isEmpty() || m_link.busy() || (m_link.operationUnderWay() && !m_holding))
        return;
    m_processing = true;
    // Conditions are checked again per frame, so lending the port mid-queue leaves the rest for
    // the next tick.
    while (!m_queue.isEmpty() && !suspended() && !m_link.busy()) {
        const Pending p = m_queue.takeFirst();
        // Each frame is acknowledged, even after registering ended or when it is a repeat.
        acknowledge(p.source);
        if (!m_registering)
            continue;
        // A repeat has the same source and bytes as the previous frame; m_last advances on repeats
        // too, so a run of identical frames shows once.
        const bool repeated = m_dontRepeat && m_hasLast && p == m_last;
        if (!repeated)
            handleIncidence(p.record, p.source);
        m_last = p;
        m_hasLast = true;
    }
    m_processing = false;
}

DecodedIncidence IncidenceMonitor::handleIncidence(const QByteArray &record, int cu)
{
    DecodedIncidence d = m_decoder.decode(record, cu);
    ++m_processed;
    ++m_sequence;
    // The trim runs when the count passes kTrimEvery, on the 251st incidence since the last trim
    // or clear.
    if (++m_sinceTrim > kTrimEvery) {
        m_sinceTrim = 0;
        ++m_trims;
        malloc_trim(0);
    }
    // A failed lookup leaves the name empty and does not stop the rest of the pipeline.
    if (!m_lookup.resolve(d))
        reportProblem(QStringLiteral("lookup"), m_lookup.lastError());

    IncidenceRow row;
    row.sort = QStringLiteral("%1").arg(m_sequence, 5, 10, QLatin1Char('0'));
    row.dateTime = d.dateTime;
    row.event = d.event;
    row.info = d.info;
    row.link = d.linkText;
    row.code = d.codeColumn;
    row.desc = d.desc;
    row.icon = d.icon;
    if (d.link == IncidenceLink::User)
        row.userCu = d.lookupCu;
    emit rowAdded(row);

    // The registering file gets a line only during a session; the log table gets a row in every
    // case.
    if (m_registering)
        m_log.writeLine(d.fields.csvLine());
    const qint64 orden = m_log.insertRowFromText(d.dateTime, d.event, d.info, d.fields.name);
    emit incidenceLogged(d, orden);

    const QList<Warning> warnings = m_rules.Check_Warning(d.dateTime, d.event, m_log.tablePath(), orden, d.fields.name, d.info);
    // A rule fault is told once; the warnings returned are still handled.
    if (!m_rules.lastError().isEmpty())
        reportProblem(QStringLiteral("rules"), m_rules.lastError());
    for (const Warning &w : warnings) {
        emit warningFired(w);
        if (w.email)
            m_mailer.send(w.recipient, Warning::mailSubject(), w.mailBody());
    }

    // Every 5000th incidence restarts the log.
    if (++m_sinceRestart >= kRestartEvery) {
        m_sinceRestart = 0;
        restartLog();
    }
    if (m_showUserData && d.link == IncidenceLink::User && row.userCu >= 0)
        emit userDataRequested(row);
    return d;
}

void IncidenceMonitor::restartLog()
{
    if (!m_log.isOpen())
        return;
    const bool timer = m_timer.isActive();
    m_timer.stop();
    m_log.close();
    m_log.open(m_logKind);
    // The timer restarts only if it was running, so a suspended monitor stays suspended.
    if (timer)
        m_timer.start();
}
