#include "editors/ui/ZoneEditors.h"

#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_GZ2.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Zona.h"
#include "store/engine/Table.h"

void registerZoneEditors()
{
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
