/*
 * Builds a dialog that reads one byte from a central unit's memory and appends it to a list. The
 * address field starts at a four-digit hexadecimal default and the C.U. field at a two-digit
 * decimal default. The send button checks both fields and refuses while the link is busy. It then
 * opens the system port with the parity from the settings and switches the link's current C.U. to
 * the typed one for a single read. The clear button empties the list.
 */
#include "diagnostics/ui/F_Lee_Ram.h"

#include "diagnostics/RamByte.h"
#include "frame/Lang.h"
#include "link/CuCommands.h"
#include "link/Link.h"
#include "platform/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_Lee_Ram::TF_Lee_Ram(Link &link, CuCommands &commands, QWidget *parent) : QDialog(parent), m_link(link), m_commands(commands)
{
    setObjectName(QStringLiteral("F_LEE_RAM"));
    setWindowTitle(T("F_LEE_RAM_Caption"));

    m_address = new QLineEdit(QStringLiteral("63CB"), this);
    m_address->setObjectName(QStringLiteral("E_DIR"));
    m_address->setMaxLength(4);
    // The validator also accepts empty or partial text, so B_ENVIARClick still has to check the
    // address with RamByte::parseAddress.
    m_address->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,4}")), m_address));
    m_cu = new QLineEdit(QStringLiteral("24"), this);
    m_cu->setObjectName(QStringLiteral("E_UC"));
    m_cu->setMaxLength(2);
    m_cu->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), m_cu));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Lista"));
    auto *send = new QPushButton(T("F_LEE_RAM_B_ENVIAR_Caption"), this);
    send->setObjectName(QStringLiteral("B_ENVIAR"));
    auto *clear = new QPushButton(T("F_LEE_RAM_B_BORRAR_Caption"), this);
    clear->setObjectName(QStringLiteral("B_BORRAR"));
    connect(send, &QPushButton::clicked, this, &TF_Lee_Ram::B_ENVIARClick);
    connect(clear, &QPushButton::clicked, this, &TF_Lee_Ram::B_BORRARClick);

    auto *grid = new QGridLayout(this);
    auto *addressLabel = new QLabel(T("F_LEE_RAM_Label1_Caption"), this);
    addressLabel->setObjectName(QStringLiteral("Label1"));
    auto *cuLabel = new QLabel(T("F_LEE_RAM_Label2_Caption"), this);
    cuLabel->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(cuLabel, 1, 0);
    grid->addWidget(m_cu, 1, 1);
    grid->addWidget(send, 0, 2);
    grid->addWidget(clear, 1, 2);
    grid->addWidget(m_list, 2, 0, 1, 3);
    resize(300, 320);
}

void TF_Lee_Ram::B_ENVIARClick()
{
    int address = 0;
    bool ok = false;
    const int cu = m_cu->text().toInt(&ok);
    // QString::toInt on empty text sets ok to false, so an empty C.U. field shows the warning. The
    // range is 0 to 63, so "7" passes and "64" is refused.
    if (!RamByte::parseAddress(m_address->text(), &address) || !ok || cu < 0 || cu > 63) {
        Dialogs::instance().warning(T("F_LEE_RAM_MENSA00"));
        return;
    }
    if (m_link.busy() || m_link.operationUnderWay()) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA06"));
        return;
    }
    QString error;
    // The parity has to be set before the port opens, because openSystemPort takes it from the
    // link.
    m_link.setSystemParityFromSettings();
    if (!m_link.openSystemPort(&error)) {
        Dialogs::instance().warning(T("F_Test_CU_MENSA04") + QLatin1Char(' ') + error);
        return;
    }
    // The link's own C.U. is saved and restored around the read, whether or not the unit answers,
    // so other users of the link keep their C.U.
    const uint8_t saved = m_link.currentCu();
    m_link.setCurrentCu(uint8_t(cu));
    uint8_t value = 0;
    const bool answered = m_commands.readRamByte(address, &value);
    m_link.setCurrentCu(saved);
    // If the unit does not answer, nothing is listed.
    if (answered)
        m_list->addItem(RamByte::text(value));
}

void TF_Lee_Ram::B_BORRARClick() { m_list->clear(); }
