#pragma once

#include "frame/Settings.h"
#include "platform/Mailer.h"

// The warning e-mail's server from the [Mail] section of the settings.
inline MailSettings mailSettingsFrom(const Settings &settings)
{
    MailSettings m;
    m.server = settings.mailServer;
    m.port = settings.mailPort;
    m.from = settings.mailFrom;
    m.user = settings.mailUser;
    m.password = settings.mailPassword;
    m.security = settings.mailSecurity;
    return m;
}
