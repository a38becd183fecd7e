#pragma once

// Gives User Management its tool pages (users not in system, duplicates,
// users without a valid profile, reassign user numbers) and sets the
// entries of the windows on missing users, licences and devices.
void registerUserToolWindows();
