#pragma once

#include "control_panel/ui/PanelWindow.h"

class QLabel;
class QProgressBar;

// "Info" (`TF_Info_Get_USR`): which user data the central unit holds and
// which only the computer's database, so lost by an extraction.
class TF_Info_Get_USR : public QDialog {
    Q_OBJECT
public:
    explicit TF_Info_Get_USR(QWidget *parent = nullptr);
};

// "Extract users from CU" (`TF_CP_Extract_USR`): the whole user memory of
// the selected unit becomes its block's users table ("Go!", `B_GO`), with
// the counters "Users :", "Holes :", "Total :" and a progress bar.
class TF_CP_Extract_USR : public TF_CP_Window {
    Q_OBJECT
public:
    explicit TF_CP_Extract_USR(QWidget *parent = nullptr);
    void goClick();
    void showInfo();
    int users() const;
    int holes() const;
    int total() const;

protected:
    void resetControls() override;

private:
    QLabel *m_users;
    QLabel *m_holes;
    QLabel *m_total;
    QLabel *m_caption;
    QProgressBar *m_progress;
    TF_Info_Get_USR *m_info = nullptr;
};

// "System user memory" (`TF_CP_User_Mem`): the counts of the selected unit
// (request 0x19): occupied slots, users and holes, with two bars. Closing
// logs out from every unit.
class TF_CP_User_Mem : public TF_CP_Window {
    Q_OBJECT
public:
    static constexpr int kCapacity = 1022;
    static constexpr int kBarWidth = 300;

    explicit TF_CP_User_Mem(QWidget *parent = nullptr);
    void getClick();
    QString usedText() const;
    QString usersText() const;
    QString holesText() const;
    int usersBarWidth() const;
    int holesBarWidth() const;

public slots:
    void reject() override;

protected:
    void resetControls() override;

private:
    void showCounts(int users, int holes, int used, bool answered);

    QLabel *m_used;
    QLabel *m_users;
    QLabel *m_holes;
    QWidget *m_usersBar;
    QWidget *m_holesBar;
};
