#include "users/ui/UserSearchWindows.h"

#include "editors/ui/F_Princ.h"
#include "users/ui/F_Buscar_USR.h"
#include "users/ui/F_User4_Loc.h"
#include "users/ui/F_Users4_Fast.h"
#include "users/ui/UserWindowParts.h"

namespace {

// A new window of its own for the installation, freed when it closes.
template <class Window> void show(const UserWindowContext &context, QWidget *parent)
{
    auto *window = new Window(context, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void registerUserSearchWindows()
{
    UserWindowParts::Entries &entries = UserWindowParts::entries();
    entries.openFind = &show<TF_Buscar_USR>;
    entries.openFastView = &show<TF_Users4_Fast>;
    entries.openLocator = &show<TF_User4_Loc>;

    // "Inst.User": the search over every block of the window's tree.
    TF_Principal::registerCommand(QStringLiteral("FIND_USER"), [](TF_Principal &window) {
        if (const auto &open = UserWindowParts::entries().openFind)
            open(UserWindowParts::contextOf(window), &window);
    });
}
