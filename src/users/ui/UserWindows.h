#pragma once

class IncidenceWindows;
struct ProgramState;

// The User Management window and the single-user window reach the rest of
// the program through these: the installation window's "USERS_MANAGEMENT"
// command, the item list's editor of the users, and the users windows'
// entries openUserManagement and openUser.
void registerUserWindows();

// The incidence window's "Show data user": the single-user window on the
// user an incidence names, in the block of the central unit that sent it.
void attachIncidenceUserOpener(IncidenceWindows &windows, ProgramState &state);
