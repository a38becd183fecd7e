#include "users/ui/F_Users4_WRONG.h"

#include "common/ui/FormKit.h"
#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "users/UserOverview.h"
#include "users/UserTools.h"
#include "users/ui/UserToolKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString T(const char *key) { return Lang::text(QLatin1String(key)); }

// "number name code", and the profile the user names when asked.
QStringList linesOf(const QList<UserTools::User> &users, bool withProfile = false)
{
    QStringList lines;
    for (const UserTools::User &u : users) {
        QString line = u.number + QLatin1Char(' ') + u.name + QLatin1Char(' ') + u.code;
        if (withProfile)
            line += QLatin1Char(' ')
                    + (u.profile.isEmpty() ? T("F_Users4_WRONG_NONE") : T("F_Users4_WRONG_PROFILE").arg(u.profile));
        lines << line.simplified();
    }
    return lines;
}

} // namespace

TF_Users4_WRONG::TF_Users4_WRONG(const UserWindowContext &context, QWidget *parent)
    : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("F_Users4_WRONG"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(T("F_Users4_WRONG_Caption"));
    setWindowIcon(Icons::icon(QStringLiteral("user")));

    auto *heading = FormKit::heading(QStringLiteral("L_HEADING"), T("F_Users4_WRONG_Heading"), this);
    auto *info = new QLabel(T("F_Users4_WRONG_Info1") + QLatin1Char('\n') + T("F_Users4_WRONG_Info2")
                                + QLatin1Char('\n') + T("F_Users4_WRONG_Info3"),
                            this);
    info->setObjectName(QStringLiteral("L_INFO"));
    info->setWordWrap(true);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("Arbol"));
    m_tree->setHeaderHidden(true);
    auto *close = new QPushButton(Icons::icon(QStringLiteral("close")), T("F_Users4_WRONG_B_CLOSE"), this);
    close->setObjectName(QStringLiteral("B_CLOSE"));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(info);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottom);
    resize(560, 480);

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    fill();
}

TF_Users4_WRONG *TF_Users4_WRONG::open(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new TF_Users4_WRONG(context, parent);
    window->show();
    return window;
}

void TF_Users4_WRONG::fill()
{
    FormKit::WaitCursor wait;
    m_tree->clear();
    for (const QString &block : UserToolKit::userBlocks(m_context)) {
        QTreeWidgetItem *node = UserToolKit::addBlock(m_tree, block);
        const QString prefix = UserToolKit::prefixOf(m_context, block);
        UserToolKit::fillBlock(node, [&] {
            const QString &folder = m_context.folder;
            UserToolKit::addGroups(
                node,
                {{T("F_Users4_WRONG_NO_NUMBER"), linesOf(UserOverview::withoutNumber(folder, prefix))},
                 {T("F_Users4_WRONG_NO_PROFILE"), linesOf(UserTools::withoutValidProfile(folder, prefix), true)},
                 {T("F_Users4_WRONG_NO_POSITION"), linesOf(UserTools::notInSystem(folder, prefix))}},
                QStringLiteral("unavailable"), QStringLiteral("user"));
        });
    }
}
