/*
 * Every way into the single application-wide TF_Asist01 send wizard. open fetches the wizard,
 * refuses while a send is running, prepares it for a kind and block, and shows it. start confirms
 * the wizard straight away, and afterEdit asks the update prompt first. attachToInstallationWindow
 * registers the installation window's commands, all of which go through open.
 */
#include "transfer/ui/SendWizard.h"

#include "editors/ui/F_Princ.h"
#include "frame/Lang.h"
#include "platform/Dialogs.h"
#include "transfer/SendKinds.h"
#include "transfer/UpdatePrompt.h"
#include "transfer/ui/F_Asist01.h"

namespace SendWizard {

bool open(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey, Show show,
          QWidget *parent)
{
    // With no wizard instance, nothing is shown and the result is false.
    TF_Asist01 *wizard = TF_Asist01::instance(state, parent);
    if (!wizard)
        return false;
    // The busy check comes before prepare, so a send that is running keeps its settings.
    if (wizard->sending()) {
        Dialogs::instance().warning(Lang::text(QStringLiteral("F_Asist01_Busy")));
        return false;
    }
    if (!wizard->prepare(installation, block, kindKey))
        return false;
    if (show == Show::Modal) {
        wizard->exec();
    } else {
        wizard->show();
        wizard->raise();
        wizard->activateWindow();
    }
    return true;
}

bool start(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey,
           QWidget *parent)
{
    if (!open(state, installation, block, kindKey, Show::Modeless, parent))
        return false;
    // This is the same application-wide instance that open just showed modelessly, so the confirm
    // runs here without waiting for a modal loop.
    TF_Asist01::instance(state, parent)->B_CONFIRMClick();
    return true;
}

bool afterEdit(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey,
               Show show, QWidget *parent)
{
    // When the prompt is declined, no wizard is opened and the result is false.
    if (!UpdatePrompt::ask(state))
        return false;
    return open(state, installation, block, kindKey, show, parent);
}

void attachToInstallationWindow()
{
    // "Up. AXO": what the list shows, of the selected node's block, shown
    // without waiting.
    TF_Principal::registerCommand(QStringLiteral("SEND"), [](TF_Principal &window) {
        // An empty key means the window's send kind has no "Up. AXO" kind, and the command then
        // does nothing.
        const QString key = SendKinds::upAxoKey(window.sendKey());
        const QString block = window.selectedBlock();
        if (key.isEmpty() || block.isEmpty())
            return;
        open(window.state(), window.installationName(), block, key, Show::Modeless, window.window());
    });
    // "Update CU" of a block node: shown modally.
    const QList<QPair<const char *, const char *>> updates{
        {"SEND_USERS", "USR"}, {"SEND_CONFIG", "CONFIGUR"}, {"SEND_ALL", "CONF_USR"}};
    for (const auto &[command, key] : updates) {
        // The kind is copied into a QString and captured by value, so each lambda keeps its own
        // key.
        const QString kind = QLatin1String(key);
        TF_Principal::registerCommand(QLatin1String(command), [kind](TF_Principal &window) {
            const QString block = window.selectedBlock();
            if (!block.isEmpty())
                open(window.state(), window.installationName(), block, kind, Show::Modal, window.window());
        });
    }
}

} // namespace SendWizard
