/*
 * Registers the editors of six list kinds with the installation window. Each one goes through
 * make, which yields null when no block is selected, then the window's own opening call, then
 * present, which deletes a window that failed to open or shows and raises one that opened. The
 * indoor panel and apartment editors also move to the row selected in the installation window's
 * list.
 */
#include "editors/ui/DeviceEditors2.h"

#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_License.h"
#include "editors/ui/F_Lift_Cod.h"
#include "editors/ui/F_Lifts2.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Viv.h"
#include "editors/ui/PanelEditors.h"
#include "store/engine/Table.h"

namespace {

// An editor window of the selected node's block, living until it is closed.
template <typename Window>
Window *make(TF_Principal &window)
{
    // No selected block means there is nothing to edit, and the registered handler simply returns.
    const QString block = window.selectedBlock();
    if (block.isEmpty())
        return nullptr;
    auto *editor = new Window(window.state(), window.installationName(), block, window.window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    return editor;
}

// A window that did not open was never shown, so it is deleted directly; WA_DeleteOnClose only
// acts on a close.
template <typename Window>
void present(Window *editor, bool opened)
{
    if (!opened) {
        delete editor;
        return;
    }
    editor->show();
    // Raising brings an opened window in front of the installation window.
    editor->raise();
}

} // namespace

void registerDeviceEditors2()
{
    EditorRegistry::add(ItemLists::KindLIF, [](TF_Principal &window) {
        if (auto *editor = make<TF_Lifts2>(window))
            present(editor, editor->start());
    });
    EditorRegistry::add(ItemLists::KindLIC, [](TF_Principal &window) {
        if (auto *editor = make<TF_License>(window))
            present(editor, editor->start(false));
    });
    EditorRegistry::add(ItemLists::KindLTM, [](TF_Principal &window) {
        if (auto *editor = make<TF_Lift_T>(window))
            present(editor, editor->openTable());
    });
    EditorRegistry::add(ItemLists::KindGUA, [](TF_Principal &window) {
        if (auto *editor = make<TF_Conserje>(window))
            present(editor, editor->openGrid());
    });
    EditorRegistry::add(ItemLists::KindIND, [](TF_Principal &window) {
        auto *editor = make<TF_Indoor>(window);
        if (!editor)
            return;
        // The window moves to the selected code only after its grid opened and only when the first
        // key column is not empty, matched against "CODIGO".
        const bool opened = editor->openGrid();
        const QString code = window.selectedRowKey().value(0);
        if (opened && !code.isEmpty())
            editor->positionOn({QStringLiteral("CODIGO")}, {code});
        present(editor, opened);
    });
    EditorRegistry::add(ItemLists::KindAPA, [](TF_Principal &window) {
        auto *editor = make<TF_Viv>(window);
        if (!editor)
            return;
        const bool opened = editor->start();
        const QString name = window.selectedRowKey().value(0);
        // As above, the selected name is matched against "NOMBRE" only after a successful start
        // and with a non-empty key.
        if (opened && !name.isEmpty())
            editor->positionOn({QStringLiteral("NOMBRE")}, {name});
        present(editor, opened);
    });
}
