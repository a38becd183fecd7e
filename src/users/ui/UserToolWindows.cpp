/*
 * Registers the four tool pages, then fills three opener entries (missing users, licences,
 * devices) so User Management can show those buttons. Each lambda only passes the context and
 * parent on to that window's own open.
 */
#include "users/ui/UserToolWindows.h"

#include "users/ui/F_User4_INFO_DEV.h"
#include "users/ui/F_User4_LICEN.h"
#include "users/ui/F_Users4_WRONG.h"
#include "users/ui/UserToolPages.h"
#include "users/ui/UserWindowParts.h"

void registerUserToolWindows()
{
    registerUserToolPages();
    UserWindowParts::Entries &entries = UserWindowParts::entries();
    entries.openMissingUsers = [](const UserWindowContext &context, QWidget *parent) {
        TF_Users4_WRONG::open(context, parent);
    };
    entries.openLicences = [](const UserWindowContext &context, QWidget *parent) {
        TF_User4_LICEN::open(context, parent);
    };
    entries.openDevices = [](const UserWindowContext &context, QWidget *parent) {
        TF_User4_INFO_DEV::open(context, parent);
    };
}
