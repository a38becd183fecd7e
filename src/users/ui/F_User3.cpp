/*
 * Builds the single-user window on top of UserForm in Single mode. A group box naming installation
 * and block, with the ON-Line and OFF-Line radio buttons, is placed above the form's own widgets,
 * and toggling ON-Line calls setOnline. `open` creates the window, starts it and places it on the
 * requested user, falling back from number and name to number alone.
 */
#include "users/ui/F_User3.h"

#include "frame/Lang.h"
#include "frame/ProgramState.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

TF_User3::TF_User3(ProgramState &state, const UserWindowContext &context, const QString &block, QWidget *parent)
    : UserForm(state, context, block, UserRules::Window::Single, nullptr, parent)
{
    setWindowTitle(Lang::text(QStringLiteral("F_User3_caption"), QStringLiteral("User")));
    auto *mode = new QGroupBox(form());
    mode->setObjectName(QStringLiteral("G_MODE"));
    auto *row = new QHBoxLayout(mode);
    // Shows the installation and block joined by a backslash.
    auto *where = new QLabel(context.installation + QStringLiteral(" \\ ") + block, mode);
    where->setObjectName(QStringLiteral("L_BLOCK"));
    row->addWidget(where, 1);
    m_onlineButton = new QRadioButton(UserRules::modeText(true), mode);
    m_onlineButton->setObjectName(QStringLiteral("RB_ONLINE"));
    m_offlineButton = new QRadioButton(UserRules::modeText(false), mode);
    m_offlineButton->setObjectName(QStringLiteral("RB_OFFLINE"));
    row->addWidget(m_onlineButton);
    row->addWidget(m_offlineButton);
    // insertWidget at 0 puts the group box above the form's other widgets. It is inserted only
    // when the form's layout is a box layout.
    if (auto *layout = qobject_cast<QBoxLayout *>(form()->layout()))
        layout->insertWidget(0, mode);
    // ON-Line first, as in the User Management window.
    m_onlineButton->setChecked(true);
    setOnline(true);
    // Only ON-Line's toggled signal is connected. The two buttons share a parent and so exclude
    // each other, which means checking OFF-Line unchecks ON-Line and calls setOnline(false).
    connect(m_onlineButton, &QRadioButton::toggled, this, [this](bool on) { setOnline(on); });
    // A level 2 operator reaches neither the lift licences nor the profiles.
    if (context.operatorLevel == 2)
        for (const char *name : {"B_LICENSES", "B_PROFILES"})
            if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
                b->hide();
    resize(640, 420);
}

TF_User3 *TF_User3::open(ProgramState &state, const UserWindowContext &context, const QString &block,
                         const QString &number, const QString &name, QWidget *parent)
{
    auto *window = new TF_User3(state, context, block, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // When start fails because the block's users cannot be opened, the window is deleted without
    // being shown and nullptr is returned.
    if (!window->start()) {
        delete window;
        return nullptr;
    }
    // With a number and a name, a miss is retried by number alone. An empty number leaves the
    // window on the record start chose.
    if (!number.isEmpty() && !window->positionOnUser(number, name) && !name.isEmpty())
        window->positionOnUser(number, QString());
    window->show();
    window->raise();
    return window;
}
