#pragma once

#include "users/ui/UserForm.h"

class QRadioButton;

// "User": one block's users, opened on one user from the installation
// window's item list, the incidence window's "Show data user" and the other
// users windows. The user's pages with the navigator, and the two radio
// buttons "ON-Line" / "OFF-Line" that choose whether a save or a delete is
// also made in the block's central unit at once.
class TF_User3 : public UserForm {
    Q_OBJECT
public:
    TF_User3(ProgramState &state, const UserWindowContext &context, const QString &block, QWidget *parent = nullptr);

    // Makes and shows the window on the user (N_USUARIO and NOMBRE; by
    // number alone without a name; the first user by name when there is no
    // such user); freed when closed. Nullptr when the block's users cannot
    // be opened (the reason shown).
    static TF_User3 *open(ProgramState &state, const UserWindowContext &context, const QString &block,
                          const QString &number, const QString &name, QWidget *parent = nullptr);

    QRadioButton *onlineButton() const { return m_onlineButton; }
    QRadioButton *offlineButton() const { return m_offlineButton; }

private:
    QRadioButton *m_onlineButton = nullptr;
    QRadioButton *m_offlineButton = nullptr;
};
