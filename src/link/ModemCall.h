#pragma once

#include "link/Modem.h"

#include <QObject>
#include <QString>

class CuCommands;
class Link;

// The modem call of an installation reached by modem: what the call window's
// "Call" and "Stop" do, what the programming connection dials with when no
// call is up, and what the command line dials with. The call stays up
// across windows until stopped or hung up.
class ModemCall : public QObject {
    Q_OBJECT
public:
    enum class Stage { Initialising, Dialling };

    struct Outcome {
        bool portOpened = false;
        bool initialised = false;   // the modem answered the factory-settings command
        bool connected = false;
        QString resultText;         // "CONNECT", "BUSY", ... (empty when not dialled)
        QString portError;          // the port's message when it could not be opened
    };

    ModemCall(Link &link, CuCommands &commands, QObject *parent = nullptr);

    // "Call": the system port closed and opened again on Sys_Port, the modem
    // initialised, `number` dialled (pulse or tone). A failed call leaves
    // the link on the direct-line state with the port closed.
    Outcome call(const QString &number, bool pulse);
    // "Stop": call-running off, DTR off, the system port closed. While a
    // dial is waiting for the modem's answer, that wait ends.
    void stop();
    // The end of a call from the program (closing, the end of a command):
    // DTR dropped with its pauses, the modem told to hang up, then as stop().
    void hangUp();

    bool running() const;
    Link &link() { return m_link; }
    // Scales the modem dialogue's pauses and sets the dialler's settling
    // pause (tests shorten them).
    void setPauseScale(double scale) { m_pauseScale = scale; }
    void setSettleMs(int ms) { m_settleMs = ms; }

signals:
    void stageChanged(ModemCall::Stage stage);
    void runningChanged(bool running);

private:
    void setRunning(bool on);
    void backToDirectLine();

    Link &m_link;
    CuCommands &m_commands;
    double m_pauseScale = 1.0;
    int m_settleMs = 250;
    bool m_calling = false;
};
