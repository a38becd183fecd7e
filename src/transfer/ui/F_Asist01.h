#pragma once

#include "transfer/Send.h"
#include "transfer/SendSession.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class BusyAnimation;
class CuCommands;
class QLabel;
class QProgressBar;
class QPushButton;
class TF_Assit01_WARNING;
struct ProgramState;

// The send wizard: the one window through which a block's data reaches its
// central unit. The caller fills its labels (prepare()) with the send kind
// (`L_TABLA`, the kind's caption), the heading (`L_CABECERA`), the block
// prefix (`L_ENLACE`), the block's CU number (`L_CENTRAL`), the installation
// and the block (`L_INSTA`, `L_BLOCK`), and shows it. "Confirm" connects,
// compiles and writes kind by kind with the compile bar `Barra1` and the
// write bar `Barra2` and their result pictures `I_PREP` and `I_SEND`; kinds
// that fail are listed in the warning window. "Stop" ends the send after the
// record under way. The wizard closes itself after a send without failures.
class TF_Asist01 : public QDialog {
    Q_OBJECT
public:
    TF_Asist01(ProgramState &state, CuCommands &commands, QWidget *parent = nullptr);
    ~TF_Asist01() override;

    // Fills the labels for `kindKey` (a send-kind key: PRO, CONF_USR, ...)
    // of `block`; the CU number comes from the block's record in the
    // installation file. False when the block is not in the file.
    bool prepare(const QString &installation, const QString &block, const QString &kindKey);

    void B_CONFIRMClick();
    void B_CANCELClick();
    void B_STOPClick();

    bool sending() const { return m_session.running(); }
    const SendResult &lastResult() const { return m_result; }
    TF_Assit01_WARNING *warningWindow() const;

    // The application-wide wizard, created on first use on the program's
    // link (null when the program has none).
    static TF_Asist01 *instance(ProgramState &state, QWidget *parent = nullptr);

    // Cuts the longest event-loop stall of a long compile: the compile lets
    // the windows run at least this often (ms).
    static constexpr int kYieldEveryMs = 15;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildWidgets();
    void showProgress(bool on);
    void setPicture(QLabel *target, bool ok);
    void yieldNow();
    void finishSend();

    ProgramState &m_state;
    CuCommands &m_commands;
    SendSession m_session;
    SendResult m_result;
    QString m_kindCaption;      // L_TABLA as the caller set it
    QElapsedTimer m_sinceYield;

    QLabel *m_heading = nullptr;
    QLabel *m_kind = nullptr;
    QLabel *m_link = nullptr;
    QLabel *m_central = nullptr;
    QLabel *m_insta = nullptr;
    QLabel *m_block = nullptr;
    QLabel *m_prepCaption = nullptr;
    QLabel *m_sendCaption = nullptr;
    QProgressBar *m_bar1 = nullptr;
    QProgressBar *m_bar2 = nullptr;
    QLabel *m_prep = nullptr;
    QLabel *m_send = nullptr;
    QLabel *m_yes = nullptr;
    QLabel *m_no = nullptr;
    QLabel *m_status = nullptr;
    BusyAnimation *m_animation = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_stop = nullptr;
    QPointer<TF_Assit01_WARNING> m_warning;
};
