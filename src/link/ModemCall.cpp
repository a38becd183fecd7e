/*
 * Runs a modem call over the system port. It reopens the port, initialises and dials through
 * Modem, and on failure falls back to the direct line. The "call running" state is kept in
 * CuCommands, so other users of those commands see it. stop and hangUp both end by closing the
 * port. The stop flag of Link is how stop cuts short a dial that is still waiting.
 */
#include "link/ModemCall.h"

#include "link/CuCommands.h"
#include "link/Link.h"

ModemCall::ModemCall(Link &link, CuCommands &commands, QObject *parent)
    : QObject(parent), m_link(link), m_commands(commands)
{
}

bool ModemCall::running() const { return m_commands.callRunning(); }

void ModemCall::setRunning(bool on)
{
    const bool was = m_commands.callRunning();
    m_commands.setCallRunning(on);
    // runningChanged is emitted only on a real change, so repeated calls with the same value emit
    // nothing.
    if (was != on)
        emit runningChanged(on);
}

void ModemCall::backToDirectLine()
{
    m_link.setRawMode(false);
    // A modem result of 255 marks the link as a direct line with no modem, so modemLinkUp()
    // becomes false.
    m_link.setModemResult(255);
    m_link.Set_Rts_For_Line();
}

ModemCall::Outcome ModemCall::call(const QString &number, bool pulse)
{
    Outcome outcome;
    setRunning(false);
    m_link.closeSystemPort();
    // An earlier stop is cleared here; otherwise it would abort this call's waits at once.
    m_link.setStopFlag(false);
    if (!m_link.openSystemPort(m_link.settings().Sys_Port, &outcome.portError))
        return outcome;
    outcome.portOpened = true;
    // While m_calling is set, stop() raises the stop flag so the modem's waits end.
    m_calling = true;
    Modem modem(m_link);
    modem.setPauseScale(m_pauseScale);
    modem.setSettleMs(m_settleMs);
    emit stageChanged(Stage::Initialising);
    outcome.initialised = modem.Modem_Init();
    if (outcome.initialised && !m_link.stopFlag()) {
        emit stageChanged(Stage::Dialling);
        outcome.connected = modem.Modem_Dial(number, pulse, &outcome.resultText);
    }
    m_calling = false;
    if (!outcome.connected) {
        backToDirectLine();
        m_link.closeSystemPort();
    }
    // The flag is cleared again so it does not stop later loops that poll the CU.
    m_link.setStopFlag(false);
    setRunning(outcome.connected);
    return outcome;
}

void ModemCall::stop()
{
    // A dial still waiting for the modem's answer ends at once.
    if (m_calling)
        m_link.setStopFlag(true);
    setRunning(false);
    if (SerialPort *port = m_link.systemPort())
        port->setDtr(false);
    backToDirectLine();
    m_link.closeSystemPort();
}

void ModemCall::hangUp()
{
    if (running() && m_link.systemPort() && m_link.systemPort()->isOpen()) {
        // The modem is told to hang up (its escape and ATH, each surrounded
        // by the escape's guard time), for a modem set to ignore DTR; then
        // DTR is dropped with its pauses.
        m_link.setRawMode(true);
        // The guard pauses scale with m_pauseScale. For example, a scale of 0.5 gives 550 ms
        // before and after "+++".
        m_link.Pause_Ms(int(1100 * m_pauseScale));
        m_link.sendRaw(QByteArrayLiteral("+++"));
        m_link.Pause_Ms(int(1100 * m_pauseScale));
        m_link.sendRaw(QByteArrayLiteral("ATH\r"));
        m_link.Pause_Ms(int(250 * m_pauseScale));
        Modem modem(m_link);
        modem.setPauseScale(m_pauseScale);
        modem.Modem_Hang_Up();
    }
    // stop runs even when there was nothing to hang up, so the port is closed and the line reset
    // either way.
    stop();
}
