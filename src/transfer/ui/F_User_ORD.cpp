/*
 * The sort dialog: two captions, five radio buttons in one group box and a single OK button.
 * choice() turns the checked button into a UserSort value. ask() runs the dialog modally and falls
 * back to UserSort::None when it is not accepted.
 */
#include "transfer/ui/F_User_ORD.h"

#include "frame/Lang.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_User_ORD::TF_User_ORD(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_User_ORD"));
    setWindowTitle(T("F_User_ORD_Caption"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *caption = new QLabel(T("F_User_ORD_Label1_Caption"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    auto *note = new QLabel(T("F_User_ORD_Label2_Caption"), this);
    note->setObjectName(QStringLiteral("Label2"));
    note->setWordWrap(true);
    layout->addWidget(note);

    auto *box = new QGroupBox(this);
    auto *options = new QVBoxLayout(box);
    // Every button is created with the group box as its parent. That makes the buttons mutually
    // exclusive, because radio buttons are auto-exclusive among siblings.
    auto radio = [&](const char *name, const char *key) {
        auto *b = new QRadioButton(T(key), box);
        b->setObjectName(QLatin1String(name));
        options->addWidget(b);
        return b;
    };
    m_name = radio("RB_NAME", "F_User_ORD_RB_NAME_Caption");
    m_user = radio("RB_USER", "F_User_ORD_RB_USER_Caption");
    m_code = radio("RB_CODE", "F_User_ORD_RB_CODE_Caption");
    m_door = radio("RB_DOOR", "F_User_ORD_RB_DOOR_Caption");
    m_none = radio("RB_NONE", "F_User_ORD_RB_NONE_Caption");
    // Starting with this button checked means exactly one button is always checked.
    m_none->setChecked(true);
    layout->addWidget(box);

    // There is only an accept button. Closing through Escape or the title bar rejects the dialog.
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(Lang::message(QStringLiteral("VALOR_ACEP")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_OK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

// The buttons are tested in order, and UserSort::None is the result when none of the first four is
// checked.
UserSort TF_User_ORD::choice() const
{
    if (m_name->isChecked())
        return UserSort::Name;
    if (m_user->isChecked())
        return UserSort::User;
    if (m_code->isChecked())
        return UserSort::Code;
    if (m_door->isChecked())
        return UserSort::Door;
    return UserSort::None;
}

UserSort TF_User_ORD::ask(QWidget *parent)
{
    TF_User_ORD dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return UserSort::None;
    return dialog.choice();
}
