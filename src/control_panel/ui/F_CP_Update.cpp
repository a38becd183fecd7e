/*
 * Builds the "Update central units" window, which hides the shared CU tree and result list and
 * shows a checkable list of the installation's units with two check boxes. resetControls() refills
 * that list from allCus(), all unticked, each time open() runs. connectClick() turns the two boxes
 * into a kind key. For every ticked unit it then passes the installation, block and kind to the
 * injected opener, or, without one, to the modal send wizard on the program state.
 */
#include "control_panel/ui/F_CP_Update.h"

#include "frame/Lang.h"
#include "transfer/ui/SendWizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key, const char *fallback) { return Lang::text(QLatin1String(key), QLatin1String(fallback)); }
} // namespace

TF_CP_UPDATE_CU::TF_CP_UPDATE_CU(QWidget *parent)
    : TF_CP_Window(QStringLiteral("F_CP_UPDATE_CU"), T("F_CP_UPDATE_CU_Caption", "Update central units"), false, parent)
{
    // The units are listed with check boxes instead of the common tree.
    cuTree()->hide();
    // These are hidden, not removed. The base still owns them and open() still fills the tree.
    resultList()->hide();
    m_units = new QListWidget(this);
    m_units->setObjectName(QStringLiteral("Lista_CU"));
    m_configuration = new QCheckBox(T("F_CP_UPDATE_CU_CONF", "Configuration (Accesses, Scheduler ...)"), this);
    m_configuration->setObjectName(QStringLiteral("CB_CONF"));
    m_users = new QCheckBox(T("F_CP_UPDATE_CU_USERS", "List users"), this);
    m_users->setObjectName(QStringLiteral("CB_USERS"));
    auto *go = new QPushButton(T("F_CP_B_CONECT", "Connect"), this);
    go->setObjectName(QStringLiteral("B_CONECT"));
    body()->addWidget(new QLabel(T("F_CP_UPDATE_CU_List", "Central unit / block"), this));
    body()->addWidget(m_units, 1);
    body()->addWidget(m_configuration);
    body()->addWidget(m_users);
    body()->addWidget(go);
    connect(go, &QPushButton::clicked, this, &TF_CP_UPDATE_CU::connectClick);
}

QString TF_CP_UPDATE_CU::kindKey(bool configuration, bool users)
{
    if (configuration && users)
        return QStringLiteral("CONF_USR");
    if (configuration)
        return QStringLiteral("CONFIGUR");
    if (users)
        return QStringLiteral("USR");
    return QString();
}

void TF_CP_UPDATE_CU::resetControls()
{
    m_units->clear();
    for (const PanelTarget &t : allCus()) {
        auto *item = new QListWidgetItem(t.text(), m_units);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_configuration->setChecked(false);
    m_users->setChecked(false);
}

void TF_CP_UPDATE_CU::connectClick()
{
    const QString kind = kindKey(m_configuration->isChecked(), m_users->isChecked());
    // With neither box ticked there is nothing to send, so no wizard opens even for ticked units.
    if (kind.isEmpty())
        return;
    for (int i = 0; i < m_units->count(); ++i) {
        const QListWidgetItem *item = m_units->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        // Drops the first three characters of the row text. With the "NN <block>" form the CU tree
        // uses, a row "03 Hall" gives the block "Hall".
        const QString block = item->text().mid(3);
        if (m_opener)
            m_opener(installation(), block, kind);
        else if (programState())
            SendWizard::open(*programState(), installation(), block, kind, SendWizard::Show::Modal, this);
    }
}
