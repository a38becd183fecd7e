#pragma once

// Sets the users-window entries of the new-user wizard, the card read, the
// on-line warning and the batch enrolment page, and registers the
// installation window's "NEW_USER" command. Called once at start-up.
void registerNewUserWindows();
