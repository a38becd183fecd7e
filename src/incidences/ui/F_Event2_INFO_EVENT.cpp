/*
 * Shows the given event texts in a list and returns the one the operator picks. The label beside
 * "selected" follows the current item. Select or a double click copies that item's text into
 * m_selected and accepts. Cancel rejects and leaves m_selected empty.
 */
#include "incidences/ui/F_Event2_INFO_EVENT.h"

#include "frame/Lang.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Looks up one of this window's captions in the current language by its key.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_Event2_INFO_EVENT::TF_Event2_INFO_EVENT(const QStringList &events, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Event2_INFO_EVENT"));
    setWindowTitle(T("F_Event2_INFO_EVENT_Caption"));
    auto *hint = new QLabel(T("F_Event2_INFO_EVENT_Label1_Caption"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    m_list->addItems(events);
    auto *selectedLabel = new QLabel(T("F_Event2_INFO_EVENT_Label2_Caption"), this);
    selectedLabel->setObjectName(QStringLiteral("Label2"));
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("L_SELECTED"));
    QFont bold = m_current->font();
    bold.setBold(true);
    m_current->setFont(bold);
    // The bold label shows the current item's text as it changes, before anything is confirmed.
    connect(m_list, &QListWidget::currentTextChanged, m_current, &QLabel::setText);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TF_Event2_INFO_EVENT::B_SELECTClick);

    auto *select = new QPushButton(T("F_Event2_INFO_EVENT_B_SELECT_Caption"), this);
    select->setObjectName(QStringLiteral("B_SELECT"));
    select->setDefault(true);
    auto *cancel = new QPushButton(Lang::message(QStringLiteral("STAN_CANC")), this);
    cancel->setObjectName(QStringLiteral("B_CANCEL"));
    connect(select, &QPushButton::clicked, this, &TF_Event2_INFO_EVENT::B_SELECTClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *chosen = new QHBoxLayout;
    chosen->addWidget(selectedLabel);
    chosen->addWidget(m_current, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(select);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    layout->addLayout(chosen);
    layout->addLayout(buttons);
    resize(380, 460);
}

void TF_Event2_INFO_EVENT::B_SELECTClick()
{
    // Without a current item, Select and a double click do nothing, and the dialog stays open.
    if (!m_list->currentItem())
        return;
    m_selected = m_list->currentItem()->text();
    accept();
}
