#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class CuBracket;
class CuCommands;
class IncidenceMonitorHooks;

// The connection a control panel window holds to one central unit between
// reading ("Connect") and sending, until "Disconnect" or the window closes.
// While it is held the program's connection-open flag is set, so that the
// other connection windows and PC-ON refuse; a second window asking for
// another unit gets OtherUnit, one asking for the same unit reuses it (and
// leaves it open when it lets go).
class PanelHeldConnection {
public:
    enum class Outcome { Opened, Reused, OtherUnit, Failed };

    // `connectionOpen`: the program's flag (null: a flag of its own).
    PanelHeldConnection(CuCommands &commands, bool *connectionOpen, IncidenceMonitorHooks *monitor = nullptr);
    ~PanelHeldConnection();
    PanelHeldConnection(const PanelHeldConnection &) = delete;
    PanelHeldConnection &operator=(const PanelHeldConnection &) = delete;

    // Through the programming connection (Cu_Connect with the installation:
    // saved programming code or the code dialog, BRX isolation, the user
    // memory header).
    Outcome connect(const QString &installation, int cu, const QList<int> &installationCus);
    // Through a login with a typed code: the port opened on a direct line,
    // Cu_Login, and on acceptance the pause the unit needs.
    Outcome login(int cu, const QString &code);

    // Marks the connection as held (sets the flag): what a window does once
    // the unit is at the level it needs.
    void hold();
    bool held() const { return m_held; }
    bool reused() const { return m_reused; }
    int cu() const { return m_cu; }
    QString failureText() const { return m_failure; }

    // Logs out (unless the connection was reused), clears the flag, closes
    // the port on a direct line, and restores the current CU and the
    // monitor's port. Safe to call when nothing is held.
    void release();

private:
    CuCommands &m_commands;
    bool m_ownFlag = false;
    bool *m_flag;
    IncidenceMonitorHooks *m_monitor;
    std::unique_ptr<CuBracket> m_bracket;
    bool m_loggedIn = false;      // login(): logged in by us
    bool m_monitorClosed = false; // login(): the monitor's port was closed by us
    uint8_t m_savedCu = 0x80;
    bool m_held = false;
    bool m_reused = false;
    int m_cu = -1;
    QString m_failure;
};
