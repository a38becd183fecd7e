#pragma once

#include "transfer/Send.h"

#include <QDialog>

class QRadioButton;

// The sort dialog, shown before a user list is compiled: the order in which
// the users reach the central unit, and with it the order of names on its
// displays. "No sorted (insertion)" is chosen until another is picked.
class TF_User_ORD : public QDialog {
    Q_OBJECT
public:
    explicit TF_User_ORD(QWidget *parent = nullptr);

    UserSort choice() const;
    // Shows the dialog modally; the sort chosen (insertion order when closed
    // without OK).
    static UserSort ask(QWidget *parent);

private:
    QRadioButton *m_name;
    QRadioButton *m_user;
    QRadioButton *m_code;
    QRadioButton *m_door;
    QRadioButton *m_none;
};
