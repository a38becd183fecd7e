/*
 * Fills the shared UserWindowParts entries with hooks that open the new-user wizard, read a card
 * and ask the on-line warning question. It adds the batch enrolment page and registers the
 * installation window's NEW_USER command. Other windows reach these dialogs only through these
 * entries, so the entries stay unset until this runs.
 */
#include "users/ui/NewUserWindows.h"

#include "editors/ui/F_Princ.h"
#include "users/ui/BatchEnrolmentPage.h"
#include "users/ui/CardReadDialog.h"
#include "users/ui/F_User4_InfoONL.h"
#include "users/ui/F_User4_New2.h"
#include "users/ui/UserWindowParts.h"

void registerNewUserWindows() {
  UserWindowParts::Entries &entries = UserWindowParts::entries();
  entries.openNewUser = [](const UserWindowContext &context, QWidget *parent) {
    TF_User4_New2::open(context, parent);
  };
  entries.readCard = [](QWidget *parent) {
    return CardReadDialog::readCard(parent);
  };
  entries.onlineWarning = [](QWidget *parent, const UserUnit &unit,
                             const QString &reason) {
    return TF_User4_InfoONL::ask(parent, unit, reason);
  };
  // The page is built on demand by the factory, each time with its own context and parent.
  UserWindowParts::addPage(
      {QStringLiteral("TS_INS_PROX"), QStringLiteral("F_User4_TS_INS_PROX"),
       [](const UserWindowContext &context, QWidget *parent) -> QWidget * {
         return new BatchEnrolmentPage(context, parent);
       }});
  // The command opens the wizard for the installation window, using the context taken from that
  // window.
  TF_Principal::registerCommand(
      QStringLiteral("NEW_USER"), [](TF_Principal &window) {
        TF_User4_New2::open(UserWindowParts::contextOf(window), &window);
      });
}
