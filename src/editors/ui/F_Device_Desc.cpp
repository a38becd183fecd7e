/*
 * Builds the "Device description" dialog, which asks whether every used device should get a
 * description. It offers two radio buttons: keep the existing descriptions, or assign them all
 * anew. Yes accepts the dialog and No rejects it. ask() runs a stack instance modally and reports
 * the radio choice only when the dialog was accepted.
 */
#include "editors/ui/F_Device_Desc.h"

#include "frame/Lang.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Device_Desc::TF_Device_Desc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Device_Desc"));
    setWindowTitle(Lang::text(QStringLiteral("F_Device_Desc_caption"), QStringLiteral("Device description")));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(Lang::text(QStringLiteral("F_Device_Desc_Label1"),
                                       QStringLiteral("This action will assign description to all used  devices")),
                            this));
    v->addWidget(new QLabel(Lang::text(QStringLiteral("F_Device_Desc_Label2"), QStringLiteral("Do you want to continue?")), this));
    m_keep = new QRadioButton(Lang::text(QStringLiteral("F_Device_Desc_Keep"), QStringLiteral("Keep existing descriptions")), this);
    m_keep->setObjectName(QStringLiteral("RB_KEEP"));
    // Keep starts checked, so keepExisting() is true unless the user picks New assign. Both
    // buttons share this parent, so Qt's auto-exclusive radio buttons let only one of them be
    // checked.
    m_keep->setChecked(true);
    auto *renew = new QRadioButton(Lang::text(QStringLiteral("F_Device_Desc_New"), QStringLiteral("New assign")), this);
    renew->setObjectName(QStringLiteral("RB_NEW"));
    v->addWidget(m_keep);
    v->addWidget(renew);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *yes = buttons->addButton(Lang::text(QStringLiteral("F_Device_Desc_Yes"), QStringLiteral("Yes")),
                                          QDialogButtonBox::AcceptRole);
    yes->setObjectName(QStringLiteral("B_YES"));
    QPushButton *no = buttons->addButton(Lang::text(QStringLiteral("F_Device_Desc_No"), QStringLiteral("No")),
                                         QDialogButtonBox::RejectRole);
    no->setObjectName(QStringLiteral("B_NO"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
}

bool TF_Device_Desc::keepExisting() const { return m_keep->isChecked(); }

bool TF_Device_Desc::ask(QWidget *parent, bool *keepExisting)
{
    TF_Device_Desc dialog(parent);
    // On No, or when the window is closed, ask() returns false and leaves *keepExisting untouched,
    // so the caller must not read it then.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *keepExisting = dialog.keepExisting();
    return true;
}
