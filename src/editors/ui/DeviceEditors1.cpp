#include "editors/ui/DeviceEditors1.h"

#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Rel.h"
#include "editors/ui/F_Sens.h"

void registerDeviceEditors1()
{
    // Both windows live until they are closed; the installation window's
    // frame owns them.
    TF_Principal::registerCommand(QStringLiteral("RELAYS"), [](TF_Principal &window) {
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
        if (!key.isEmpty() && !key.first().isEmpty())
            sensors->select(0, key.first());
        sensors->show();
    });
}
