/*
 * Builds a window with two trees over the blocks with users: one tab groups users under their lift
 * licences, and the other lists lifts with their access points above two notes. UserTreeWindow
 * supplies makeTree, layOut and fillBlocks. Each fillBlocks call runs a lambda with a block node
 * and its prefix; the lambda asks UserOverview for groups and hands them to
 * UserToolKit::addGroups. The find row searches whichever tab is current, through findNext.
 */
#include "users/ui/F_User4_LICEN.h"

#include "common/ui/Icons.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "users/UserOverview.h"
#include "users/ui/UserToolKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Looks up a translated text by key; the key is passed as a Latin-1 literal.
QString T(const char *key) { return Lang::text(QLatin1String(key)); }
} // namespace

TF_User4_LICEN::TF_User4_LICEN(const UserWindowContext &context, QWidget *parent)
    : UserTreeWindow(context, QStringLiteral("F_User4_LICEN"), QStringLiteral("lift_licence"), parent)
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_licences = makeTree(QStringLiteral("Arbol_LICENSES"), m_pages);
    m_pages->addTab(m_licences, Icons::icon(QStringLiteral("lift_licence")), T("F_User4_LICEN_TS_LICENSES"));

    auto *liftPage = new QWidget(m_pages);
    liftPage->setObjectName(QStringLiteral("TS_LIFTS"));
    m_lifts = makeTree(QStringLiteral("Arbol_LIFTS"), liftPage);
    auto *noteU = new QLabel(T("F_User4_LICEN_NOTE_U"), liftPage);
    noteU->setObjectName(QStringLiteral("L_NOTE_U"));
    auto *noteV = new QLabel(T("F_User4_LICEN_NOTE_V"), liftPage);
    noteV->setObjectName(QStringLiteral("L_NOTE_V"));
    auto *liftLayout = new QVBoxLayout(liftPage);
    liftLayout->setContentsMargins(2, 2, 2, 2);
    liftLayout->addWidget(m_lifts, 1);
    liftLayout->addWidget(noteU);
    liftLayout->addWidget(noteV);
    m_pages->addTab(liftPage, Icons::icon(QStringLiteral("lift")), T("F_User4_LICEN_TS_LIFTS"));

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("E_FIND"));
    m_find->setClearButtonEnabled(true);
    auto *findButton = new QPushButton(T("F_User4_LICEN_B_FIND"), this);
    findButton->setObjectName(QStringLiteral("B_FIND"));
    m_forward = new QRadioButton(T("F_User4_LICEN_RB_FORWARD"), this);
    m_forward->setObjectName(QStringLiteral("RB_FORWARD"));
    // The forward radio starts checked, so findNext searches forward until the backward radio is
    // chosen.
    m_forward->setChecked(true);
    auto *backward = new QRadioButton(T("F_User4_LICEN_RB_BACKWARD"), this);
    backward->setObjectName(QStringLiteral("RB_BACKWARD"));
    layOut({}, m_pages, {m_find, findButton, m_forward, backward});
    resize(520, 520);

    connect(findButton, &QPushButton::clicked, this, &TF_User4_LICEN::findNext);
    connect(m_find, &QLineEdit::returnPressed, this, &TF_User4_LICEN::findNext);

    // Read once, so every block's licence groups use the same label for users who carry no
    // licence.
    const QString noLicence = T("F_User4_LICEN_NO_LICENSE");
    fillBlocks(m_licences, [this, &noLicence](QTreeWidgetItem *node, const QString &prefix) {
        UserToolKit::addGroups(node, UserOverview::licences(m_context.folder, prefix, noLicence),
                               QStringLiteral("lift_licence"), QStringLiteral("user"));
    });
    fillBlocks(m_lifts, [this](QTreeWidgetItem *node, const QString &prefix) {
        UserToolKit::addGroups(node, UserOverview::lifts(m_context.folder, prefix), QStringLiteral("lift"),
                               QStringLiteral("access"));
    });
}

TF_User4_LICEN *TF_User4_LICEN::open(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new TF_User4_LICEN(context, parent);
    window->show();
    return window;
}

bool TF_User4_LICEN::findNext()
{
    const QString text = m_find->text().trimmed();
    if (text.isEmpty())
        return false;
    // Tab index 0 is the licences tree; any other tab searches the lifts tree.
    QTreeWidget *tree = m_pages->currentIndex() == 0 ? m_licences : m_lifts;
    // The search starts at the tree's current item, which may be null, and runs in the direction
    // of the forward radio.
    QTreeWidgetItem *found = UserToolKit::find(tree, tree->currentItem(), text, m_forward->isChecked());
    if (!found) {
        Dialogs::instance().information(T("F_User4_LICEN_NOT_FOUND").arg(text));
        return false;
    }
    // Every ancestor is expanded so the match is visible once it is selected and scrolled to.
    for (QTreeWidgetItem *up = found->parent(); up; up = up->parent())
        up->setExpanded(true);
    tree->setCurrentItem(found);
    tree->scrollToItem(found);
    tree->setFocus();
    return true;
}
