#pragma once

// The desktop's warning sound: the event "dialog-warning" of the freedesktop
// sound theme, played through libcanberra without waiting for it to end.
namespace WarningSound {

// False when no sound could be played (no sound server, no theme); the
// windows then ring the display's bell instead.
bool play();

} // namespace WarningSound
