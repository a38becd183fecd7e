/*
 * Provides a non-blocking dialog that lists captions, each with a failure icon, under an
 * installation and block shown as labels. The wizard calls clearList() before each send, then
 * addTable() for each failed caption and setPlace() for the location. tables() returns the
 * captions in the order they were added.
 */
#include "transfer/ui/F_Assit01_WARNING.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_Assit01_WARNING::TF_Assit01_WARNING(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Assit01_WARNING"));
    setWindowTitle(Lang::text(QStringLiteral("MainForm_Caption")));
    // Non-modal, so the wizard and other windows stay usable while it is open.
    setModal(false);

    auto *icon = new QLabel(this);
    icon->setPixmap(Icons::pixmap(QStringLiteral("failure"), 40));
    icon->setAlignment(Qt::AlignTop);
    auto *warning = new QLabel(T("F_Assit01_WARNING_Label1_Caption"), this);
    warning->setObjectName(QStringLiteral("Label1"));
    QFont bold = warning->font();
    bold.setBold(true);
    warning->setFont(bold);
    auto *text = new QLabel(T("F_Assit01_WARNING_Label2_Caption"), this);
    text->setObjectName(QStringLiteral("Label2"));
    text->setWordWrap(true);

    m_installation = new QLabel(this);
    m_installation->setObjectName(QStringLiteral("L_INSTA"));
    m_block = new QLabel(this);
    m_block->setObjectName(QStringLiteral("L_BLOCK"));
    auto *place = new QFormLayout;
    place->addRow(T("F_Assit01_WARNING_L_INSTA_Caption"), m_installation);
    place->addRow(T("F_Assit01_WARNING_L_BLOCK_Caption"), m_block);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    // Items are a flat, one-column list, so the root decoration is turned off.
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({T("F_Assit01_WARNING_Lista_COL00")});
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumHeight(140);

    auto *head = new QVBoxLayout;
    head->addWidget(warning);
    head->addWidget(text);
    head->addLayout(place);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(head, 1);

    auto *buttons = new QDialogButtonBox(this);
    // The single button accepts, which only closes the window; the list stays until clearList().
    QPushButton *ok = buttons->addButton(Lang::message(QStringLiteral("VALOR_ACEP")), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("B_OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    setMinimumWidth(400);
}

void TF_Assit01_WARNING::clearList() { m_list->clear(); }

void TF_Assit01_WARNING::addTable(const QString &caption)
{
    // Each call appends a new row at the end; a caption added twice appears twice.
    auto *item = new QTreeWidgetItem(m_list, QStringList{caption});
    item->setIcon(0, Icons::icon(QStringLiteral("failure")));
}

void TF_Assit01_WARNING::setPlace(const QString &installation, const QString &block)
{
    m_installation->setText(installation);
    m_block->setText(block);
}

QStringList TF_Assit01_WARNING::tables() const
{
    QStringList list;
    // Reads column 0 of the top-level items, the only rows addTable creates.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        list << m_list->topLevelItem(i)->text(0);
    return list;
}
