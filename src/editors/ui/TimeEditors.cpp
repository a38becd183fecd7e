/*
 * Registers the handlers through which the installation window and the access editors'
 * "Timetables" link open the time editors: timetables, scheduler, holiday periods and days, and
 * trades. Most handlers take the block selected in the installation window and do nothing when it
 * is empty; some also pass the number in the first cell of the selected list row as the start
 * position. The scheduler and trades windows get callbacks that reach back into the installation
 * window through a QPointer, so a callback fired after that window is gone does nothing.
 */
#include "editors/ui/TimeEditors.h"

#include "editors/ui/AccessEditors.h"
#include "editors/ui/EditorRegistry.h"
#include "editors/ui/F_Holiday_Per_Days.h"
#include "editors/ui/F_Periodo1.h"
#include "editors/ui/F_Princ.h"
#include "editors/ui/F_Scheduler.h"
#include "editors/ui/F_Trade.h"
#include "store/engine/Table.h"

#include <QAction>
#include <QPointer>

#include <optional>

namespace {

// The number in the first cell of the selected list row.
std::optional<int> selectedNumber(const TF_Principal &window)
{
    // The first cell is trimmed before conversion, so " 7" gives 7; an empty or non-numeric cell
    // gives no number, and the editor opens without a start position.
    bool ok = false;
    const int number = window.selectedRowKey().value(0).trimmed().toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

void registerTimeEditors()
{
    // The access point and profile editors' "Timetables" buttons.
    AccessEditors::setOpener(AccessEditors::Link::Timetables,
                             [](ProgramState &state, const QString &installation, const QString &block,
                                const QVariant &position, QWidget *parent) {
                                 // A null or invalid position leaves the number empty; any other
                                 // variant goes through QVariant::toInt, which gives 0 for a value
                                 // it cannot convert.
                                 std::optional<int> number;
                                 if (position.isValid() && !position.isNull())
                                     number = position.toInt();
                                 TF_Periodo1::open(state, installation, block, number, parent);
                             });
    // Timetables open on the selected row's number when it parses, otherwise without a position.
    EditorRegistry::add(ItemLists::KindTIM, [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (!block.isEmpty())
            TF_Periodo1::open(window.state(), window.installationName(), block, selectedNumber(window), &window);
    });
    EditorRegistry::add(ItemLists::KindSCH, [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (block.isEmpty())
            return;
        // open may return null, and then no relay callback is installed.
        TF_Scheduler *editor =
            TF_Scheduler::open(window.state(), window.installationName(), block, selectedNumber(window), &window);
        if (!editor)
            return;
        // "Relays Management" opens the block's relay window, as the
        // installation window's own command does.
        QPointer<TF_Principal> owner(&window);
        // The QPointer turns into null once the installation window is destroyed, so a click in a
        // scheduler that outlived it is ignored.
        editor->setRelaysOpener([owner] {
            if (!owner)
                return;
            // The command is triggered only when it exists and is enabled, so the relay window
            // opens under exactly the conditions of the installation window's own button.
            if (QAction *relays = owner->command(QStringLiteral("B_RELES")); relays && relays->isEnabled())
                relays->trigger();
        });
    });
    // One handler per holiday kind: PER opens the holiday window on its Periods page, IVD on its
    // Days page.
    for (const auto &[kind, page] : {std::pair{ItemLists::KindPER, TF_Holiday_Per_Days::Page::Periods},
                                     std::pair{ItemLists::KindIVD, TF_Holiday_Per_Days::Page::Days}}) {
        // Before C++20 a lambda cannot capture a structured binding, so the page is copied into a
        // plain variable first.
        const TF_Holiday_Per_Days::Page shown = page;
        EditorRegistry::add(kind, [shown](TF_Principal &window) {
            const QString block = window.selectedBlock();
            if (!block.isEmpty())
                TF_Holiday_Per_Days::open(window.state(), window.installationName(), block, shown, &window);
        });
    }
    TF_Principal::registerCommand(QStringLiteral("TRADES"), [](TF_Principal &window) {
        const QString block = window.selectedBlock();
        if (block.isEmpty())
            return;
        TF_Trade *trades = TF_Trade::open(window.state(), window.installationName(), block, &window);
        // A double click on an access point opens the access point editor
        // of the block, when there is one.
        QPointer<TF_Principal> owner(&window);
        // The access point number passed to the callback is not used; the access point editor
        // opens only while the installation window exists and an ACC editor is registered.
        trades->setAccessOpener([owner](int) {
            if (owner && EditorRegistry::has(ItemLists::KindACC))
                EditorRegistry::open(ItemLists::KindACC, *owner);
        });
    });
}
