#pragma once

#include <QString>

#include <exception>

class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QIcon;
class QPushButton;
class QWidget;

// Small helpers every window shares: the OK and Cancel buttons with their
// shared captions, a heading label, the texts of a form by object name, a
// wait cursor that cannot be left on, and one way to report a failure.
namespace FormKit {

// A button box with OK (object name okName, caption VALOR_ACEP) and Cancel
// (cancelName, caption `cancelKey` of the shared texts) wired to the
// dialog's accept() and reject() unless `wire` is false.
QDialogButtonBox *okCancel(QDialog *dialog, const QString &okName, const QString &cancelName,
                           const QString &cancelKey = QStringLiteral("STAN_CANC_H"), bool wire = true);
QPushButton *okButton(QDialogButtonBox *box);
QPushButton *cancelButton(QDialogButtonBox *box);

// A label in the heading style of the frame's dialogs.
QWidget *heading(const QString &objectName, const QString &text, QWidget *parent);

// A flat button drawn as a link (the wizards' final "Confirm", the
// information windows' links), with a pointing-hand cursor.
QPushButton *linkButton(const QString &objectName, const QIcon &icon, const QString &text, QWidget *parent);

// The step buttons of a wizard, right-aligned in one row: back (B_BACK),
// next (B_NEXT) and, after a gap, Cancel (B_CANCEL, shared caption
// STAN_CANC) wired to the dialog's reject().
struct WizardButtons {
    QPushButton *back = nullptr;
    QPushButton *next = nullptr;
    QPushButton *cancel = nullptr;
    QHBoxLayout *row = nullptr;
};
WizardButtons wizardButtons(QDialog *dialog, const QString &backText, const QString &nextText);

// Sets the caption of every child of `root` (and of `root` itself) that has
// an object name and a text `<form>_<objectName>_caption` in the language
// file: labels, buttons, check boxes, group boxes, actions and the window
// title. Children without such a text keep theirs.
void applyTexts(QWidget *root, const QString &form);

// Shows the wait cursor while it lives, also when an exception leaves the
// scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The text an operator sees for a failure: the engine's or the store's own
// text, otherwise the exception's.
QString errorText(const std::exception &error);
// Shows errorText() through Dialogs as a warning.
void reportError(const std::exception &error);

} // namespace FormKit
