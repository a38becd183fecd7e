#include "users/ui/F_User4_INFO_DEV.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/UserOverview.h"
#include "users/ui/UserToolKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_User4_INFO_DEV::TF_User4_INFO_DEV(const UserWindowContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_User4_INFO_DEV"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(T("F_User4_INFO_DEV_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("relay")));

    auto *note = new QLabel(T("F_User4_INFO_DEV_Note"), this);
    note->setObjectName(QStringLiteral("L_NOTE"));
    note->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderHidden(true);
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")), T("F_User4_INFO_DEV_B_CLOSE"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottom);
    resize(420, 480);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    fill();
}

TF_User4_INFO_DEV *TF_User4_INFO_DEV::open(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new TF_User4_INFO_DEV(context, parent);
    window->show();
    return window;
}

void TF_User4_INFO_DEV::fill()
{
    FormKit::WaitCursor wait;
    m_tree->clear();
    const QStringList kinds = UserOverview::deviceKinds();
    const QStringList icons{QStringLiteral("relay"), QStringLiteral("sensor"), QStringLiteral("apartment")};
    for (const QString &block : UserToolKit::userBlocks(m_context)) {
        QTreeWidgetItem *node = UserToolKit::addBlock(m_tree, block);
        UserToolKit::fillBlock(node, [&] {
            UserToolKit::addGroups(node,
                                   UserOverview::devices(m_context.folder, UserToolKit::prefixOf(m_context, block), kinds),
                                   QStringLiteral("relay"), QStringLiteral("user"));
        });
        // Each kind with its own drawing.
        if (node->childCount() == kinds.size())
            for (int i = 0; i < icons.size(); ++i)
                node->child(i)->setIcon(0, Icons::icon(icons[i]));
    }
}
