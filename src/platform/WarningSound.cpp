#include "platform/WarningSound.h"

#include <canberra.h>

#include <mutex>

namespace {

// One context for the whole run, opened on first use; null when the sound
// system cannot be reached (then it is not tried again).
ca_context *context()
{
    static ca_context *ctx = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return;
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Veltrona", nullptr);
        if (ca_context_open(c) != CA_SUCCESS) {
            ca_context_destroy(c);
            return;
        }
        ctx = c;
    });
    return ctx;
}

} // namespace

namespace WarningSound {

bool play()
{
    ca_context *ctx = context();
    if (!ctx)
        return false;
    return ca_context_play(ctx, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION, "Incidence warning",
                           nullptr)
        == CA_SUCCESS;
}

} // namespace WarningSound
