#pragma once

class QString;
class QWidget;

// The short confirmation an action leaves when it ends well: shown for a
// few seconds in the status bar of the main window that holds `from` (an
// MDI child, or a window whose parent chain reaches the main window).
namespace StatusNote {

constexpr int kShownMs = 6000;

// False when `from` belongs to no main window (nothing is then shown).
bool show(QWidget *from, const QString &text);

} // namespace StatusNote
