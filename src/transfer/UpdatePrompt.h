#pragma once

#include <QString>

struct ProgramState;

// The update prompt every editor asks when it closes: "Do you want to update
// the AXO Central Unit ?" with "OK", "No" and "Don't ask again". It is asked
// only while the option "Ask to UPDATE Central Unit when finish edition" is
// on; ticking "Don't ask again" switches the option off (whatever the
// answer). True when the operator chose OK: the caller then opens the send
// wizard for its send kind and block.
namespace UpdatePrompt {

bool ask(ProgramState &state);

QString question();
QString dontAskAgainText();

} // namespace UpdatePrompt
