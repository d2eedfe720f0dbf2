// The main window's action commands: Run Action, Edit Actions, the action shortcuts, and what the
// edit window does after an action run from a number key.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace ZELKMAIN {

void RUN_ACTION();
void EDIT_ACTIONS();
void ACTION_SHORTCUTS();
// After an action run from a key: opens the validation window when the action validated.
void UPDATEVALIDATE();
// Number keys 1..7 of the edit window.
void ACTIONKEY(int key);

void REGISTERACTIONCOMMANDS(std::map<std::string, std::function<void()>>& handlers);

}  // namespace ZELKMAIN
