/*
 * Prompts for the central unit code and hands it, padded, to a login function. serve() wires this
 * dialog and a CuCommands together in both directions. The login function calls the command
 * object's login and reads back its level. In turn, the command object gets this dialog's exec as
 * its way of asking for a code.
 */
#include "app/F_Password1.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Password1::TF_Password1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Password1"));
    setWindowTitle(Lang::text(QStringLiteral("F_Password1_Caption")));
    setModal(true);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(new QLabel(Lang::text(QStringLiteral("F_Password1_Label1_Caption")), this), m_edit);

    QDialogButtonBox *buttons = FormKit::okCancel(this, QStringLiteral("B_OK"), QStringLiteral("B_CANCEL"),
                                                  QStringLiteral("STAN_CANC"), false);
    m_ok = FormKit::okButton(buttons);
    m_cancel = FormKit::cancelButton(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_Password1::B_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_level = 'X';
        m_edit->clear();
        reject();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(300);
}

// leftJustified only pads: "12" becomes "12   ", and a code longer than five characters is kept
// whole, not cut.
QString TF_Password1::padCode(const QString &code) { return code.leftJustified(5, QLatin1Char(' ')); }

void TF_Password1::B_OKClick()
{
    // Both buttons are disabled while the login runs, so a second press cannot start another one.
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    const QString padded = padCode(m_edit->text());
    m_edit->setText(padded);
    // Without a login function the try counts as the refusal 'X'.
    m_level = m_login ? m_login(padded) : 'X';
    if (m_level == 'E')
        emit codeAccepted(padded);
    // The field is emptied whatever the answer, so no code remains in the dialog after a try.
    m_edit->clear();
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    // Any other level, 'X' included, closes the dialog rejected.
    if (m_level == 'E' || m_level == 'L' || m_level == 'U')
        accept();
    else
        reject();
}

void TF_Password1::serve(CuCommands &commands)
{
    // The function keeps a reference to commands, so that object must outlive every later OK on
    // this dialog.
    setLoginFunction([&commands](const QString &padded) {
        commands.loginWithDialogCode(padded);
        return commands.loginLevel();
    });
    // The int argument is ignored; the command object gets true only when the dialog closes
    // accepted, that is on level 'E', 'L' or 'U'.
    commands.setLoginDialog([this](int) { return exec() == QDialog::Accepted; });
}
