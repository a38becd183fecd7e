/*
 * Wires the users windows into the program at start-up. It sets the openUser and
 * openUserManagement entries and registers the item list's users editor and the USERS_MANAGEMENT
 * command. Separately, it gives the incidence windows an opener that builds its context from the
 * incidence monitor instead of from an installation window.
 */
#include "users/ui/UserWindows.h"

#include "common/ui/FormKit.h"
#include "editors/ItemLists.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Princ.h"
#include "frame/ProgramState.h"
#include "incidences/IncidenceMonitor.h"
#include "incidences/ui/F_INCID.h"
#include "incidences/ui/IncidenceWindows.h"
#include "store/BlockRecord.h"
#include "store/InstallationFile.h"
#include "users/ui/F_User3.h"
#include "users/ui/F_User4.h"
#include "users/ui/UserWindowParts.h"

void registerUserWindows()
{
    UserWindowParts::Entries &entries = UserWindowParts::entries();
    entries.openUser = [](const UserWindowContext &context, const QString &block, const QString &number,
                          const QString &name, QWidget *parent) {
        // A window cannot open without a program state, so an entry called with a context lacking
        // one does nothing.
        if (context.state)
            TF_User3::open(*context.state, context, block, number, name, parent);
    };
    entries.openUserManagement = [](const UserWindowContext &context, QWidget *parent) {
        if (context.state)
            TF_User4::showFor(*context.state, context, parent);
    };

    // The item list's users: the single-user window on the selected row
    // (its first two cells are the number and the name).
    EditorRegistry::add(ItemLists::KindUSR, [](TF_Principal &window) {
        const QStringList key = window.selectedRowKey();
        TF_User3::open(window.state(), UserWindowParts::contextOf(window), window.selectedBlock(), key.value(0),
                       key.value(1), &window);
    });
    TF_Principal::registerCommand(QStringLiteral("USERS_MANAGEMENT"), [](TF_Principal &window) {
        FormKit::WaitCursor wait;
        TF_User4::showFor(window.state(), UserWindowParts::contextOf(window), &window);
    });
}

void attachIncidenceUserOpener(IncidenceWindows &windows, ProgramState &state)
{
    IncidenceWindows *w = &windows;
    ProgramState *s = &state;
    windows.setUserOpener([w, s](const IncidenceRow &row) {
        IncidenceMonitor &monitor = w->monitor();
        const QString block = monitor.lookup().blockOf(row.userCu);
        // An incidence whose central unit maps to no block, or which carries no user code, opens
        // nothing.
        if (block.isEmpty() || row.code.isEmpty())
            return;
        UserWindowContext context;
        context.state = s;
        context.folder = monitor.workFolder();
        context.installation = monitor.installation();
        context.operatorLevel = s->operatorLevel;
        // The block list only fills the context; if the installation file cannot be read, the
        // window still opens, with the blocks read before the failure, possibly none.
        try {
            for (const BlockRecord &b : InstallationFile(context.folder, context.installation).readBlocks())
                context.blocks << b.name();
        } catch (const std::exception &) {
        }
        // The incidence carries no user name, so an empty name is passed along with the code.
        TF_User3::open(*s, context, block, row.code, QString(), w->incidenceWindow());
    });
}
