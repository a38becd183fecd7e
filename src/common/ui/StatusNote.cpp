/*
 * Walks up the parent chain from `from`, starting with `from` itself, and shows the text for
 * kShownMs in the status bar of the first QMainWindow it finds. A null `from` ends the loop at
 * once and returns false.
 */
#include "common/ui/StatusNote.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QString>

namespace StatusNote {

bool show(QWidget *from, const QString &text)
{
    for (QWidget *w = from; w; w = w->parentWidget()) {
        if (auto *main = qobject_cast<QMainWindow *>(w)) {
            main->statusBar()->showMessage(text, kShownMs);
            return true;
        }
    }
    return false;
}

} // namespace StatusNote
