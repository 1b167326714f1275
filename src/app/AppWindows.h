#pragma once

namespace qm {

class Services;
class TFMain;

// Tells the main window how each existing window of the program is made.
void RegisterAppWindows(TFMain& main);

// The login dialog over the main window; true when an operator logged in
// (the session, settings snapshot, words and rights are then in place).
bool RunLogin(TFMain& main, Services& services);

// The note window right after login (AfterLoginSettings), with a new note when asked.
void OpenNoteWindowAtStart(TFMain& main, bool newNote);

} // namespace qm
