/*
 * Shows the operator login dialog and hands each try to a LoginAttempts object built on the
 * operator file. That object decides the outcome and keeps the failure count and the level found.
 * Both fields turn typed or pasted text into lower case as it is edited. OK, or Enter through the
 * default button, calls B_OKClick, which maps the attempt's result to one of three outcomes:
 * closing with success, an error line with a cleared password, or a warning and closing with
 * failure.
 */
#include "app/F_Login.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Lower-cases what is typed, keeping the cursor where it was.
void lowerCaseAsTyped(QLineEdit *edit)
{
    // textEdited fires only for edits by the user, not for setText, so the setText below does not
    // re-enter this handler.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString lower = text.toLower();
        if (lower != text) {
            // setText moves the cursor to the end, so the old position is restored to keep an
            // insertion in mid-text where it was typed.
            const int pos = edit->cursorPosition();
            edit->setText(lower);
            edit->setCursorPosition(pos);
        }
    });
}
} // namespace

// The operator file is given to m_attempts in the initialiser list, so every try made through this
// dialog counts against the same attempt object.
TF_Login::TF_Login(const QString &operatorFile, QWidget *parent) : QDialog(parent), m_attempts(operatorFile)
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(Lang::text(QStringLiteral("F_Login_Caption")));
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("veltrona"), 48));
    icon->setAlignment(Qt::AlignTop);
    auto *label7 = new QLabel(Lang::text(QStringLiteral("F_Login_Label7_Caption")), this);
    label7->setObjectName(QStringLiteral("Label7"));
    label7->setWordWrap(true);

    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("E_LOGIN"));
    // Both fields are capped at Operators::kFieldWidth characters, the width used by the operator
    // store.
    m_login->setMaxLength(Operators::kFieldWidth);
    lowerCaseAsTyped(m_login);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("E_PASSWORD"));
    m_password->setMaxLength(Operators::kFieldWidth);
    m_password->setEchoMode(QLineEdit::Password);
    lowerCaseAsTyped(m_password);

    auto *label1 = new QLabel(Lang::text(QStringLiteral("F_Login_Label1_Caption")), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setBuddy(m_login);
    auto *label2 = new QLabel(Lang::text(QStringLiteral("F_Login_Label2_Caption")), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setBuddy(m_password);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_STATUS"));
    m_status->setStyleSheet(QStringLiteral("color: #b3261e;"));
    m_status->setText(QString());

    auto *form = new QFormLayout;
    form->addRow(label1, m_login);
    form->addRow(label2, m_password);

    auto *right = new QVBoxLayout;
    right->addWidget(label7);
    right->addSpacing(6);
    right->addLayout(form);
    right->addWidget(m_status);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    top->addLayout(right, 1);

    QDialogButtonBox *buttons = FormKit::okCancel(this, QStringLiteral("B_OK"), QStringLiteral("B_CANCEL"),
                                                  QStringLiteral("STAN_CANC_H"), false);
    connect(buttons, &QDialogButtonBox::accepted, this, &TF_Login::B_OKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in either field reaches the dialog, which presses its default
    // button, OK: one key press is one try. (The fields' own returnPressed
    // is left unconnected: the button box makes OK the default again
    // whenever the dialog shows, so both would fire for the same press.)
    FormKit::okButton(buttons)->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

void TF_Login::showEvent(QShowEvent *event)
{
    // Focus is set after the base show so that the login field, rather than a button, has it on
    // every showing.
    QDialog::showEvent(event);
    m_login->setFocus();
}

void TF_Login::B_OKClick()
{
    // An empty login is not submitted, so it is not counted as a try.
    if (m_login->text().isEmpty())
        return;
    // The wait cursor covers only the check and is restored before any message below appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LoginAttempts::Result result = m_attempts.submit(m_login->text(), m_password->text());
    QApplication::restoreOverrideCursor();
    switch (result) {
    case LoginAttempts::Result::Ignored:
        break;
    case LoginAttempts::Result::LoggedIn:
        // The name kept is the field text at the moment of success, which the edit handler has
        // already lower-cased.
        m_name = m_login->text();
        m_status->clear();
        accept();
        break;
    case LoginAttempts::Result::TryAgain:
        m_status->setText(Lang::text(QStringLiteral("F_Login_MENSA00")));
        // Only the password is cleared and focused, so the next try keeps the login typed.
        m_password->clear();
        m_password->setFocus();
        break;
    case LoginAttempts::Result::Refused:
        // The operator learns why the program is about to close.
        Dialogs::instance().warning(Lang::text(QStringLiteral("F_Login_MENSA01"),
                                               QStringLiteral("Three failed logins: the program closes.")),
                                    windowTitle());
        // Rejecting after the warning closes the dialog with failure, the same result as Cancel.
        reject();
        break;
    }
}
