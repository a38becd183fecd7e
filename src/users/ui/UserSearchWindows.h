#pragma once

// Sets the users windows' entries of the search windows (find user, fast
// view, user locator) and gives the installation window its "Inst.User"
// command (FIND_USER).
void registerUserSearchWindows();
