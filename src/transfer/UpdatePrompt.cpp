/*
 * Asks the editors' update question through the platform dialog and turns the option off when
 * "Don't ask again" is ticked.
 */
#include "transfer/UpdatePrompt.h"

#include "frame/Lang.h"
#include "frame/ProgramState.h"
#include "platform/Dialogs.h"

namespace UpdatePrompt {

QString question()
{
    return Lang::text(QStringLiteral("Update_Prompt_Question"), QStringLiteral("Do you want to update the AXO Central Unit ?"));
}

QString dontAskAgainText() { return Lang::text(QStringLiteral("Update_Prompt_DontAsk"), QStringLiteral("Don't ask again")); }

bool ask(ProgramState &state)
{
    // With the option off, no dialog is shown and the answer counts as No.
    if (!state.askUpdateAfterEdit)
        return false;
    const Dialogs::UpdateAnswer answer = Dialogs::instance().updatePrompt(question(), dontAskAgainText());
    // Switched off before the answer is returned, whether OK or No was chosen.
    if (answer.dontAskAgain)
        state.askUpdateAfterEdit = false;
    return answer.ok;
}

} // namespace UpdatePrompt
