#include "users/ui/UserSearchWindows.h"

#include "editors/ui/F_Princ.h"
#include "users/ui/F_Buscar_USR.h"
#include "users/ui/F_User4_Loc.h"
#include "users/ui/F_Users4_Fast.h"
#include "users/ui/UserWindowParts.h"

void registerUserSearchWindows()
{
    UserWindowParts::Entries &entries = UserWindowParts::entries();
    entries.openFind = &TF_Buscar_USR::open;
    entries.openFastView = &TF_Users4_Fast::open;
    entries.openLocator = &TF_User4_Loc::open;

    // "Inst.User": the search over every block of the window's tree.
    TF_Principal::registerCommand(QStringLiteral("FIND_USER"), [](TF_Principal &window) {
        if (const auto &open = UserWindowParts::entries().openFind)
            open(UserWindowParts::contextOf(window), &window);
    });
}
