#pragma once

#include <QDialog>

class BusyAnimation;
class ModemCall;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The modem call window: the installation and its phone number, pulse or
// tone dialling, the modem's dialogue in a memo and the call's state.
// "Call" initialises the modem and dials; "Stop" ends the call; "Close"
// closes the window and leaves the call up. Opened by "Modem ON", and
// opened and started at once by the programming connection when a modem
// installation has no call up.
class TF_Call_Mod : public QDialog {
    Q_OBJECT
public:
    TF_Call_Mod(ModemCall &call, QWidget *parent = nullptr);

    void setInstallation(const QString &name, const QString &phone);
    QString installation() const;
    QString phone() const;

    void B_CALLClick();
    void B_STOPClick();
    void B_CLOSEClick();

    // Shows the window for the installation and calls at once; true when
    // the call is up.
    bool callNow(const QString &name, const QString &phone);

private:
    void call();
    void memo(const QString &line);
    void setStatus(const QString &text);

    ModemCall &m_call;
    QLabel *m_installation = nullptr;
    QLabel *m_phone = nullptr;
    QRadioButton *m_pulse = nullptr;
    QRadioButton *m_tone = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QLabel *m_status = nullptr;
    BusyAnimation *m_animation = nullptr;
    QPushButton *m_callButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};
