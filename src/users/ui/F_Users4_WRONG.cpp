/*
 * Builds a window that shows, for each block, the users that fall into three groups: no user
 * number, no valid profile, and not in the system. Each line of a group reads "number name code",
 * and the profile group adds the profile text. The constructor lays out the heading, the info text
 * and the tree. It then hands fillBlocks a callback. For each block node, the callback runs the
 * three lookups with the node's prefix and adds their lines as groups under that node.
 */
#include "users/ui/F_Users4_WRONG.h"

#include "common/ui/FormKit.h"
#include "frame/Lang.h"
#include "users/UserOverview.h"
#include "users/UserTools.h"
#include "users/ui/UserToolKit.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// "number name code", and the profile the user names when asked.
QStringList linesOf(const QList<UserTools::User> &users, bool withProfile = false)
{
    // Every user gives one line, in the order the list holds them.
    QStringList lines;
    for (const UserTools::User &u : users) {
        // simplified() at the end squeezes out the gaps that empty fields leave. For example, an
        // empty number, name "Ann" and code "1A" give " Ann 1A", which is stored as "Ann 1A".
        QString line = u.number + QLatin1Char(' ') + u.name + QLatin1Char(' ') + u.code;
        // An empty profile shows the NONE text. Any other profile fills the %1 of the PROFILE
        // text.
        if (withProfile)
            line += QLatin1Char(' ')
                    + (u.profile.isEmpty() ? T("F_Users4_WRONG_NONE") : T("F_Users4_WRONG_PROFILE").arg(u.profile));
        lines << line.simplified();
    }
    return lines;
}

} // namespace

TF_Users4_WRONG::TF_Users4_WRONG(const UserWindowContext &context, QWidget *parent)
    : UserTreeWindow(context, QStringLiteral("F_Users4_WRONG"), QStringLiteral("user"), parent)
{
    auto *heading = FormKit::heading(QStringLiteral("L_HEADING"), T("F_Users4_WRONG_Heading"), this);
    auto *info = new QLabel(T("F_Users4_WRONG_Info1") + QLatin1Char('\n') + T("F_Users4_WRONG_Info2")
                                + QLatin1Char('\n') + T("F_Users4_WRONG_Info3"),
                            this);
    info->setObjectName(QStringLiteral("L_INFO"));
    info->setWordWrap(true);
    // The tree is kept in m_tree so that tree() can hand it out.
    m_tree = makeTree(QStringLiteral("Arbol"), this);
    layOut({heading, info}, m_tree, {});
    resize(560, 480);

    // The callback runs once per block node. The prefix it gets is passed on as the block selector
    // for all three lookups, together with the context's folder.
    fillBlocks(m_tree, [this](QTreeWidgetItem *node, const QString &prefix) {
        const QString &folder = m_context.folder;
        // The groups are added in this order: no number, no valid profile (with the profile
        // shown), not in the system.
        UserToolKit::addGroups(node,
                               {{T("F_Users4_WRONG_NO_NUMBER"), linesOf(UserOverview::withoutNumber(folder, prefix))},
                                {T("F_Users4_WRONG_NO_PROFILE"),
                                 linesOf(UserTools::withoutValidProfile(folder, prefix), true)},
                                {T("F_Users4_WRONG_NO_POSITION"), linesOf(UserTools::notInSystem(folder, prefix))}},
                               QStringLiteral("unavailable"), QStringLiteral("user"));
    });
}

// The window gets the given parent and is shown without being waited on. The caller gets the
// pointer back.
TF_Users4_WRONG *TF_Users4_WRONG::open(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new TF_Users4_WRONG(context, parent);
    window->show();
    return window;
}
