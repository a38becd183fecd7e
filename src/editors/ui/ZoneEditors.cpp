#include "editors/ui/ZoneEditors.h"

#include "editors/ui/AccessEditors.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_GZ2.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Zona.h"
#include "store/engine/Table.h"

void registerZoneEditors()
{
    // The zone drawing's "Insert/Delete/Modify Access" and the profile
    // editor's "Areas".
    TF_Zona::setAccessEditorOpener(
        [](QWidget *parent, ProgramState &state, const QString &installation, const QString &block) {
            return TF_Accesos_MOD::run(state, installation, block, std::nullopt, parent) == 1;
        });
    AccessEditors::setOpener(AccessEditors::Link::Areas, [](ProgramState &state, const QString &installation,
                                                            const QString &block, const QVariant &, QWidget *parent) {
        TF_GZ2::open(state, installation, block, parent);
    });
    // The zone editor opens on the zone of the selected list row (its number
    // is the row's first cell), on the first zone without one.
    EditorRegistry::add(ItemLists::KindZON, [](TF_Principal &window) {
        bool numbered = false;
        const int zone = window.selectedRowKey().value(0).toInt(&numbered);
        TF_Zona::open(window.state(), window.installationName(), window.selectedBlock(), numbered ? zone : -1, &window);
    });
    EditorRegistry::add(ItemLists::KindARE, [](TF_Principal &window) {
        TF_GZ2::open(window.state(), window.installationName(), window.selectedBlock(), &window);
    });
}
