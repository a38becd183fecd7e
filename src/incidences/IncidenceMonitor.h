#pragma once

#include "incidences/IncidenceDecoder.h"
#include "incidences/IncidenceLog.h"
#include "incidences/IncidenceLookup.h"
#include "incidences/WarningRules.h"
#include "platform/Mailer.h"
#include "transfer/CuBracket.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class CuCommands;
class Link;

// One row of the incidence list: an incidence, or the result of a PC-ON or
// PC-OFF to one central unit.
struct IncidenceRow {
    static constexpr int kIconOk = 100;     // PC-ON/PC-OFF answered
    static constexpr int kIconFailed = 101; // not answered

    QString sort;       // sequence number, 5 digits
    QString dateTime;
    QString event;
    QString info;
    QString link;       // user, sensor or relay text, "LEE_TABLA_MENS" or ""
    QString code;       // user number (5 digits) when a user is named
    QString desc;
    int icon = -1;      // type - 1, kIconOk, kIconFailed, or -1
    int userCu = -1;    // where the named user is kept (for "Show data user")
};
Q_DECLARE_METATYPE(IncidenceRow)
Q_DECLARE_METATYPE(DecodedIncidence)

// Incidence registering: the work of the incidence window without its
// widgets, shared by the window and `veltrona-cli monitor`/`download`.
//
// PC-ON registers the PC with one central unit or with every present one
// and opens the log; the central units then push their incidences ('H'
// frames). Each frame is queued as it arrives, so a unit that sends faster
// than the incidences are processed loses none; the incidence timer (100
// ms) acknowledges every queued frame to the unit that sent it and passes it
// through the pipeline: decode, lookups, list row, registering-file line,
// log-table row, warning rules (a fired rule's e-mail is sent without
// waiting). After 5000 incidences the log is closed and opened again (a new
// file when the hour has changed). PC-OFF unregisters and closes the log.
// "Central --> PC" downloads a unit's stored incidences ('I') into a .STI
// file through the same pipeline.
//
// A fault in one step never stops the others or the registering: an
// incidence is always acknowledged and shown, and logged as far as the log
// can be written. The first fault of each kind is written to the program's
// log and reported through problem(); every e-mail that does not leave is.
//
// While another operation works on a central unit (CuBracket), the monitor
// lends it the port: closePort() suspends the incidence timer and closes the
// port on a direct line, reopenPort() takes it back.
class IncidenceMonitor : public QObject, public IncidenceMonitorHooks {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;
    static constexpr int kTrimEvery = 250;     // incidences between working-set trims
    static constexpr int kRestartEvery = 5000; // incidences between log restarts

    IncidenceMonitor(Link &link, CuCommands &commands, QObject *parent = nullptr);
    ~IncidenceMonitor() override;

    Link &link() { return m_link; }
    CuCommands &commands() { return m_commands; }

    // --- set-up ---------------------------------------------------------------
    // The open installation: work folder and system folder (ending in '/'),
    // its name, its blocks by CU number. Refused (false) while registering.
    bool setInstallation(const QString &workFolder, const QString &systemFolder, const QString &installation,
                         const QHash<int, QString> &blocks);
    QString installation() const { return m_installation; }
    QString workFolder() const { return m_workFolder; }
    const QHash<int, QString> &blocks() const { return m_blocks; }
    // The CUs that answered the last test (targets of PC-ON to all).
    void setPresent(const QList<int> &cus);
    QList<int> present() const;
    void setMailSettings(const MailSettings &settings) { m_mailer.setSettings(settings); }
    // The texts of the current language, read again (after a language change).
    void reloadTexts();

    // "Show data user" and "Don't repeat last incidence".
    void setShowUserData(bool on) { m_showUserData = on; }
    bool showUserData() const { return m_showUserData; }
    void setDontRepeat(bool on) { m_dontRepeat = on; }
    bool dontRepeat() const { return m_dontRepeat; }

    // --- commands ---------------------------------------------------------------
    // The incidence password carried by 'N' is the command layer's
    // (CuCommands::setIncidencePassword), asked by the caller first.
    //
    // PC-ON to `cu`, or to every present CU when cu < 0. True when at least
    // one answered and registering is on; else false with the reason.
    bool pcOn(int cu, QString *why = nullptr);
    // PC-OFF to the target of PC-ON. True when registering ended (every CU
    // answered); a CU that did not answer keeps it on.
    bool pcOff();
    // Ends registering whether or not the CUs answer PC-OFF (the command
    // line's end); the end line is written.
    void stop();
    // Central ON: 'O' first when `resetStored`, then 'N' function 3.
    // Central OFF: 'N' function 2. To `cu`, or to every present CU when cu < 0;
    // the CUs that answered.
    QList<int> centralOn(int cu, bool resetStored);
    QList<int> centralOff(int cu);
    // "Central --> PC": the stored incidences of `cu` into a .STI file.
    // The number downloaded, or -1 (reason in *why) when the CU did not
    // answer the PC-OFF that starts it or registering is on.
    int download(int cu, QString *why = nullptr);
    // The list's Clear: the count since the trim restarts, the sequence
    // goes on one further.
    void clearList();

    // --- state -------------------------------------------------------------------
    bool registering() const override { return m_registering; }
    bool downloading() const { return m_downloadingCu >= 0; }
    int target() const { return m_target; }      // -1: all present CUs
    bool suspended() const { return m_suspendDepth > 0; }
    int queued() const { return int(m_queue.size()); }
    int sequence() const { return m_sequence; }
    int sinceTrim() const { return m_sinceTrim; }
    int sinceRestart() const { return m_sinceRestart; }
    int trims() const { return m_trims; }
    qint64 processed() const { return m_processed; }

    IncidenceLog &log() { return m_log; }
    WarningRules &rules() { return m_rules; }
    IncidenceLookup &lookup() { return m_lookup; }
    Mailer &mailer() { return m_mailer; }
    const IncidenceDecoder &decoder() const { return m_decoder; }

    // --- the pipeline ---------------------------------------------------------------
    // One tick of the incidence timer: every queued incidence acknowledged
    // and, while registering, processed.
    void processPending();
    // An incidence record reported by `cu` through the whole pipeline.
    DecodedIncidence handleIncidence(const QByteArray &record, int cu);
    // Queues an incidence as the link's receiver does (for the command
    // line's and the tests' own sources).
    void enqueue(const QByteArray &record, uint8_t source);

    // --- IncidenceMonitorHooks ------------------------------------------------------
    void closePort() override;
    void reopenPort() override;

signals:
    void stateChanged();
    void rowAdded(const IncidenceRow &row);
    // After the log row was written: the decoded incidence and its ORDEN (0: not logged).
    void incidenceLogged(const DecodedIncidence &incidence, qint64 orden);
    void warningFired(const Warning &warning);
    // "Show data user" is ticked and the new row names a user.
    void userDataRequested(const IncidenceRow &row);
    void listCleared();
    void problem(const QString &text);
    void mailSent(const QString &recipient);

private:
    struct Pending {
        QByteArray record;
        uint8_t source = 0;
        bool operator==(const Pending &o) const { return source == o.source && record == o.record; }
    };

    // PC-ON, PC-OFF, a download and the Central commands hold the link for
    // their length, as every operation on the central units does.
    bool hold(QString *why = nullptr);
    void release();
    bool openPort(QString *why);
    void closePortOnDirectLine();
    void addResultRow(bool ok, const QString &text, int cu);
    void endRegistering();
    void restartLog();
    void acknowledge(uint8_t source);
    void reportProblem(const QString &kind, const QString &text);
    QList<int> targets(int cu) const;
    // Runs `command` for `cu` (or every present CU) with that CU current, on
    // the port opened for it; the CUs for which it succeeded.
    QList<int> toEachTarget(int cu, const std::function<bool(int)> &command);

    Link &m_link;
    CuCommands &m_commands;
    IncidenceDecoder m_decoder;
    IncidenceLookup m_lookup;
    IncidenceLog m_log;
    WarningRules m_rules;
    Mailer m_mailer;
    QTimer m_timer;      // TIMER_INCIDENCES
    QTimer m_syncTimer;  // puts the log on the disk

    QString m_workFolder;
    QString m_systemFolder;
    QString m_installation;
    QHash<int, QString> m_blocks;
    QSet<int> m_present;

    bool m_registering = false;
    bool m_accepting = false;   // 'H' frames are queued
    int m_suspendDepth = 0;     // the port is lent to other operations (nested)
    bool m_processing = false;
    bool m_holding = false;     // the link is held by one of our operations
    int m_target = -1;
    int m_downloadingCu = -1;
    IncidenceLog::Kind m_logKind = IncidenceLog::Registering;
    bool m_showUserData = false;
    bool m_dontRepeat = false;

    QList<Pending> m_queue;
    Pending m_last;
    bool m_hasLast = false;

    int m_sequence = 0;
    int m_sinceTrim = 0;
    int m_sinceRestart = 0;
    int m_trims = 0;
    qint64 m_processed = 0;
    QSet<QString> m_reported;
};
