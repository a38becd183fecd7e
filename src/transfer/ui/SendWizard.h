#pragma once

#include <QString>

class QWidget;
struct ProgramState;

// The ways into the send wizard: the installation window's commands and
// the editors' update prompt.
namespace SendWizard {

enum class Show { Modeless, Modal };

// Fills the application-wide wizard for the send kind `kindKey` (PRO,
// CONF_USR, ACC_ZON, ...) of `block` and shows it (modal: until it closes).
// False when it cannot be shown: no link, the block is not in the
// installation file, or a send is under way (refused with a message).
bool open(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey, Show show,
          QWidget *parent = nullptr);

// Fills the wizard the same way, shows it and confirms it at once: the send
// runs without waiting for "Confirm" (the windows that mean "send this now":
// "Update users list", "Send user list", the apartments' update). Returns
// after the send; false when the wizard could not be shown.
bool start(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey,
           QWidget *parent = nullptr);

// What every editor does when it closes: the update prompt (while the
// option is on), and on OK the wizard for the editor's kind and block.
// True when the wizard was opened.
bool afterEdit(ProgramState &state, const QString &installation, const QString &block, const QString &kindKey,
               Show show, QWidget *parent = nullptr);

// Gives the installation window its send commands: "Up. AXO" (SEND), and
// "Update users list", "Update configuration", "Update ALL" of a block.
void attachToInstallationWindow();

} // namespace SendWizard
