/*
 * Keeps one shared table of openers, keyed by link kind, that other editors fill so the access
 * point editor's buttons can open their windows, and registers the list-kind editors for access
 * points and profiles. An opener attached through setOpener stays until it is replaced or removed
 * by passing an empty function, hasOpener tells the buttons whether to enable themselves, and open
 * runs the attached opener or reports false when there is none.
 */
#include "editors/ui/AccessEditors.h"

#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Accesos.h"
#include "editors/ui/F_Perf2.h"
#include "editors/ui/F_Princ.h"
#include "store/engine/Table.h"

#include <QHash>

namespace AccessEditors {
namespace {

// A function-local static is built on first use, so it exists whenever any registration runs,
// whatever order the files' registrations run in.
QHash<int, Opener> &openers()
{
    static QHash<int, Opener> all;
    return all;
}

} // namespace

void setOpener(Link link, Opener opener)
{
    // An empty function removes the entry rather than storing it, so hasOpener can stay a plain
    // key test.
    if (opener)
        openers().insert(int(link), std::move(opener));
    else
        openers().remove(int(link));
}

bool hasOpener(Link link) { return openers().contains(int(link)); }

bool open(Link link, ProgramState &state, const QString &installation, const QString &block, const QVariant &position,
          QWidget *parent)
{
    // A missing key gives a default-constructed, empty Opener, which the test below turns into
    // false.
    const Opener opener = openers().value(int(link));
    if (!opener)
        return false;
    opener(state, installation, block, position, parent);
    return true;
}

} // namespace AccessEditors

void registerAccessEditors()
{
    // The access points of the selected node's block, on the access point of
    // the selected list row (its first column, the number).
    EditorRegistry::add(ItemLists::KindACC, [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (block.isEmpty())
            return;
        std::optional<int> number;
        bool ok = false;
        // With no row selected or a non-numeric first column, toInt fails and the editor starts
        // with no access point to stand on.
        const int n = window.selectedRowKey().value(0).trimmed().toInt(&ok);
        if (ok)
            number = n;
        auto *editor =
            new TF_Accesos(window.state(), window.installationName(), block, TF_Accesos::Mode::Main, window.window());
        editor->setAttribute(Qt::WA_DeleteOnClose);
        // A window that failed to start was never shown, so it is deleted here; WA_DeleteOnClose
        // only acts on a close.
        if (!editor->start(number)) {
            delete editor;
            return;
        }
        editor->show();
    });
    // The profiles of the selected node's block, none selected.
    EditorRegistry::add(ItemLists::KindPRO, [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (!block.isEmpty())
            TF_Perf2::showFor(window.state(), window.installationName(), block, window.window());
    });
}
