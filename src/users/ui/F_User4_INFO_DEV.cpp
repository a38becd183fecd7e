/*
 * Builds a window that shows, for each block, the users grouped by device kind. The constructor
 * puts a bold note above a tree and sizes the window. It then fills the tree block by block
 * through fillBlocks, with a callback that adds that block's groups and gives each group its
 * drawing. open makes the window and shows it.
 */
#include "users/ui/F_User4_INFO_DEV.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/UserOverview.h"
#include "users/ui/UserToolKit.h"

#include <QLabel>
#include <QTreeWidget>

TF_User4_INFO_DEV::TF_User4_INFO_DEV(const UserWindowContext &context, QWidget *parent)
    : UserTreeWindow(context, QStringLiteral("F_User4_INFO_DEV"), QStringLiteral("relay"), parent)
{
    auto *note = new QLabel(Lang::text(QStringLiteral("F_User4_INFO_DEV_Note")), this);
    note->setObjectName(QStringLiteral("L_NOTE"));
    note->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_tree = makeTree(QStringLiteral("Arbol"), this);
    layOut({note}, m_tree, {});
    resize(420, 480);

    // The kinds are read once, before any block is filled, and the same list is passed to every
    // block's devices query.
    const QStringList kinds = UserOverview::deviceKinds();
    fillBlocks(m_tree, [this, &kinds](QTreeWidgetItem *node, const QString &prefix) {
        UserToolKit::addGroups(node, UserOverview::devices(m_context.folder, prefix, kinds), QStringLiteral("relay"),
                               QStringLiteral("user"));
        // Each kind with its own drawing.
        const QStringList icons{QStringLiteral("relay"), QStringLiteral("sensor"), QStringLiteral("apartment")};
        // Icons go by position, not by kind name: first child relay, second sensor, third
        // apartment. The loop stops at whichever list is shorter, so a block with two groups gets
        // only relay and sensor, and any child past the third keeps the icon addGroups gave it.
        for (int i = 0; i < node->childCount() && i < icons.size(); ++i)
            node->child(i)->setIcon(0, Icons::icon(icons[i]));
    });
}

TF_User4_INFO_DEV *TF_User4_INFO_DEV::open(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new TF_User4_INFO_DEV(context, parent);
    window->show();
    return window;
}
