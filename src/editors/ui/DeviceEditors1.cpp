/*
 * Attaches the relay planning window and the relay description editor to the access point editor's
 * links, adds the installation window's "RELAYS" command, and registers the sensor window for the
 * sensors' list kind. Each window is opened for the block selected in the installation window, and
 * the relay and sensor windows delete themselves on close.
 */
#include "editors/ui/DeviceEditors1.h"

#include "editors/ui/AccessEditors.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Rel.h"
#include "editors/ui/F_Rele_Desc.h"
#include "editors/ui/F_Sens.h"
#include "store/engine/Table.h"

void registerDeviceEditors1()
{
    // The access point editor's "Edit Relays Planning" and its relay captions.
    AccessEditors::setOpener(AccessEditors::Link::Relays, [](ProgramState &state, const QString &installation,
                                                             const QString &block, const QVariant &, QWidget *parent) {
        // The relays opener ignores the position argument and always opens the whole relay window
        // of the block.
        auto *relays = new TF_Rel(state, installation, block, parent);
        relays->setAttribute(Qt::WA_DeleteOnClose);
        relays->show();
    });
    AccessEditors::setOpener(AccessEditors::Link::RelayDescriptions,
                             [](ProgramState &state, const QString &installation, const QString &block,
                                const QVariant &, QWidget *parent) {
                                 // The description editor is modal and lives on the stack, so it
                                 // is gone when exec returns; it runs only when its table opens.
                                 TF_Rele_Desc editor(state, installation, block, UsageListing::Side::Relays, parent);
                                 if (editor.openTable())
                                     editor.exec();
                             });
    // Both windows live until they are closed; the installation window's
    // frame owns them.
    TF_Principal::registerCommand(QStringLiteral("RELAYS"), [](TF_Principal &window) {
        // With no block selected the command does nothing.
        const QString block = window.selectedBlock();
        if (block.isEmpty())
            return;
        auto *relays = new TF_Rel(window.state(), window.installationName(), block, window.window());
        relays->setAttribute(Qt::WA_DeleteOnClose);
        relays->show();
    });
    EditorRegistry::add(ItemLists::KindSEN, [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (block.isEmpty())
            return;
        auto *sensors = new TF_Sens(window.state(), window.installationName(), block, window.window());
        sensors->setAttribute(Qt::WA_DeleteOnClose);
        const QStringList key = window.selectedRowKey();
        // The first key column of the selected row is handed to select only when it is present and
        // not empty; otherwise the window opens with no selection.
        if (!key.isEmpty() && !key.first().isEmpty())
            sensors->select(0, key.first());
        sensors->show();
    });
}
