/*
 * Drives one modem call from a window and shows its progress. call() resets the memo, flips the
 * buttons and starts the animation, then hands the number and the pulse choice to ModemCall::call.
 * It writes a report chosen by the first step of the returned Outcome that failed. While the call
 * runs, ModemCall's signals add the dialling lines and keep Call and Stop opposite to its running
 * state. Stop ends the call through ModemCall::stop, Close only closes the window, and callNow
 * shows the window and calls without the busy check.
 */
#include "link/ui/F_Call_Mod.h"

#include "common/ui/BusyAnimation.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "link/Link.h"
#include "link/ModemCall.h"
#include "platform/Dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
// The message key is built from a two-digit, zero-padded index: mensa(5) reads F_Call_Mod_MENSA05.
QString mensa(int n) { return Lang::text(QStringLiteral("F_Call_Mod_MENSA%1").arg(n, 2, 10, QLatin1Char('0'))); }
} // namespace

TF_Call_Mod::TF_Call_Mod(ModemCall &call, QWidget *parent) : QDialog(parent), m_call(call)
{
    setObjectName(QStringLiteral("F_Call_Mod"));
    setWindowTitle(Lang::text(QStringLiteral("MainForm_Caption")));
    setModal(false);

    m_installation = new QLabel(this);
    m_installation->setObjectName(QStringLiteral("L_INST"));
    QFont bold = m_installation->font();
    bold.setBold(true);
    m_installation->setFont(bold);
    m_phone = new QLabel(this);
    m_phone->setObjectName(QStringLiteral("L_PHONE"));
    auto *form = new QFormLayout;
    form->addRow(T("F_Call_Mod_Label1_Caption"), m_installation);
    form->addRow(T("F_Call_Mod_Label2_Caption"), m_phone);

    auto *dialing = new QGroupBox(T("F_Call_Mod_GB_DIAL_Caption"), this);
    dialing->setObjectName(QStringLiteral("GB_DIAL"));
    auto *dl = new QHBoxLayout(dialing);
    m_pulse = new QRadioButton(T("F_Call_Mod_RB_PULSE_Caption"), dialing);
    m_pulse->setObjectName(QStringLiteral("RB_PULSE"));
    m_tone = new QRadioButton(T("F_Call_Mod_RB_TONE_Caption"), dialing);
    m_tone->setObjectName(QStringLiteral("RB_TONE"));
    // Tone is the default, so call() passes pulse = false unless the pulse button is picked.
    m_tone->setChecked(true);
    dl->addWidget(m_pulse);
    dl->addWidget(m_tone);
    dl->addStretch();

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setMinimumHeight(110);

    m_animation = new BusyAnimation(this);
    m_animation->setObjectName(QStringLiteral("AN1"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    m_status->setStyleSheet(QStringLiteral("QLabel{color:#25466e;font-weight:bold;}"));
    m_status->hide();
    auto *state = new QHBoxLayout;
    state->addWidget(m_animation);
    state->addWidget(m_status, 1);

    m_callButton = new QPushButton(Icons::icon(QStringLiteral("phone")), T("F_Call_Mod_B_CALL_Caption"), this);
    m_callButton->setObjectName(QStringLiteral("B_CALL"));
    m_stopButton = new QPushButton(Icons::icon(QStringLiteral("unavailable")), T("F_Call_Mod_B_STOP_Caption"), this);
    m_stopButton->setObjectName(QStringLiteral("B_STOP"));
    // Stop starts disabled; it is enabled by call() or by runningChanged when the call is running.
    m_stopButton->setEnabled(false);
    m_closeButton = new QPushButton(Icons::icon(QStringLiteral("close")), T("F_Call_Mod_B_CLOSE_Caption"), this);
    m_closeButton->setObjectName(QStringLiteral("B_CLOSE"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_callButton);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_closeButton);
    connect(m_callButton, &QPushButton::clicked, this, &TF_Call_Mod::B_CALLClick);
    connect(m_stopButton, &QPushButton::clicked, this, &TF_Call_Mod::B_STOPClick);
    connect(m_closeButton, &QPushButton::clicked, this, &TF_Call_Mod::B_CLOSEClick);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dialing);
    layout->addWidget(m_memo, 1);
    layout->addLayout(state);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Only the Dialling stage reaches the window; Initialising leaves the memo and status as
    // call() set them.
    connect(&m_call, &ModemCall::stageChanged, this, [this](ModemCall::Stage stage) {
        if (stage == ModemCall::Stage::Dialling) {
            memo(mensa(0));
            setStatus(mensa(1));
        }
    });
    // Follows ModemCall's running state, so the buttons match the call whenever ModemCall reports
    // a change, including changes made outside this window.
    connect(&m_call, &ModemCall::runningChanged, this, [this](bool running) {
        m_callButton->setEnabled(!running);
        m_stopButton->setEnabled(running);
    });
}

void TF_Call_Mod::setInstallation(const QString &name, const QString &phone)
{
    m_installation->setText(name);
    m_phone->setText(phone);
}

QString TF_Call_Mod::installation() const { return m_installation->text(); }
QString TF_Call_Mod::phone() const { return m_phone->text(); }

void TF_Call_Mod::memo(const QString &line) { m_memo->appendPlainText(line); }

void TF_Call_Mod::setStatus(const QString &text)
{
    m_status->setText(text);
    m_status->show();
}

void TF_Call_Mod::B_CALLClick()
{
    // The line belongs to the operation under way (a send) until it ends.
    if (m_call.link().operationUnderWay() || m_call.link().busy()) {
        // While the link is busy or another operation holds it, the click only warns and no call
        // is started.
        Dialogs::instance().warning(Lang::text(QStringLiteral("Link_Operation_Busy")));
        return;
    }
    call();
}

void TF_Call_Mod::call()
{
    m_memo->clear();
    // The buttons are switched before the call because ModemCall::call returns only with its
    // Outcome, and Stop can end a dial that is waiting for the modem.
    setStatus(mensa(9));
    m_callButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    m_animation->start();
    const ModemCall::Outcome outcome = m_call.call(m_phone->text(), m_pulse->isChecked());
    // The first failed step picks the report. No port gives the port's message and MENSA05, and no
    // answer to initialisation gives MENSA06. A connection gives MENSA02 with the result text,
    // such as CONNECT, then MENSA03 and status MENSA04. Any other result, such as BUSY, gives that
    // text and MENSA05.
    if (!outcome.portOpened) {
        memo(outcome.portError);
        memo(mensa(5));
    } else if (!outcome.initialised) {
        memo(mensa(6));
    } else if (outcome.connected) {
        memo(mensa(2) + QLatin1Char(' ') + outcome.resultText);
        memo(mensa(3));
        setStatus(mensa(4));
    } else {
        memo(outcome.resultText);
        memo(mensa(5));
    }
    // A connected call keeps Stop enabled, the animation running and the status shown.
    if (!outcome.connected) {
        m_callButton->setEnabled(true);
        m_stopButton->setEnabled(false);
        m_status->hide();
        m_animation->stop();
    }
}

// The buttons are reset before stopping; unlike a failed call, the status stays visible, showing
// MENSA08.
void TF_Call_Mod::B_STOPClick()
{
    m_callButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    m_call.stop();
    m_animation->stop();
    memo(mensa(7));
    setStatus(mensa(8));
}

void TF_Call_Mod::B_CLOSEClick() { close(); }

bool TF_Call_Mod::callNow(const QString &name, const QString &phone)
{
    setInstallation(name, phone);
    show();
    raise();
    call();
    // True only when the call is still running once call() has returned.
    return m_call.running();
}
