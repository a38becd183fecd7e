#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QWidget;
struct ProgramState;

// The access point editor and the profile editor in the installation
// window: their openers by list kind (ACC, PRO), and the windows of other
// editors their buttons lead to ("Timetables", "Areas", "Edit Relays
// Planning", the relay descriptions), which those editors attach here when
// they exist. A button whose window is not attached is disabled.
namespace AccessEditors {

enum class Link { Timetables, Areas, Relays, RelayDescriptions };

// Opens the window of `link` for a block; `position` is the row to stand on
// (a timetable number) or null.
using Opener = std::function<void(ProgramState &state, const QString &installation, const QString &block,
                                  const QVariant &position, QWidget *parent)>;

void setOpener(Link link, Opener opener);
bool hasOpener(Link link);
// Runs the opener; false when none is attached.
bool open(Link link, ProgramState &state, const QString &installation, const QString &block, const QVariant &position,
          QWidget *parent);

} // namespace AccessEditors

// Registers the openers of the access point and profile editors with the
// installation window.
void registerAccessEditors();
