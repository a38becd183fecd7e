#pragma once

#include "editors/TradeRules.h"

#include <QDialog>

#include <functional>

class QRadioButton;
class QTreeWidget;
struct ProgramState;

// The trades window ("Trades"): the access points' trades periods and the
// users with a tick for those who may activate them.
class TF_Trade : public QDialog {
    Q_OBJECT
public:
    TF_Trade(ProgramState &state, const QString &installation, const QString &block, QWidget *parent = nullptr);

    static TF_Trade *open(ProgramState &state, const QString &installation, const QString &block, QWidget *parent);

    // What a double click on an access point opens (the access point editor).
    void setAccessOpener(std::function<void(int number)> opener) { m_openAccess = std::move(opener); }

    // Builds both lists again (on activation).
    void rebuild();
    // Writes the ticks of the listed users, offers to update the central
    // unit and closes. False when the users could not be written.
    bool save();

    QTreeWidget *accessList() const { return m_access; }
    QTreeWidget *userList() const { return m_users; }
    QRadioButton *allUsers() const { return m_all; }

protected:
    bool event(QEvent *event) override;

private:
    ProgramState &m_state;
    QString m_installation;
    QString m_block;
    TradeRules m_rules;
    QTreeWidget *m_access = nullptr;
    QTreeWidget *m_users = nullptr;
    QRadioButton *m_only = nullptr;
    QRadioButton *m_all = nullptr;
    std::function<void(int)> m_openAccess;
};
