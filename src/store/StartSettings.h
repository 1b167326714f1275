#pragma once

#include <QString>

namespace qm {

class SessionSettings;
class Settings;

// What the program checks before anybody logs in: whether a newer version
// is offered, read from the settings table.
struct UpdateCheckSettings {
    bool enabled = false;  // 1128: look for a new version at start
    QString server;        // 1146: the update address; blank for the default
    QString port;          // 1147: blank for 280
    QString defaultServer; // 1200
    // Two sites that tell whether the Internet can be reached at all.
    QString firstReachHost;  // 1201
    QString secondReachHost; // 1202

    static UpdateCheckSettings load(const Settings& settings);
};

// What the program does right after a login, from the session's snapshot.
struct AfterLoginSettings {
    bool syncClock = false; // 1124: set the clock from a time server
    QString timeServer;     // 1125

    // 1071: the note window right after login.
    enum class NoteWindow { None, WithNewNote, Open };
    NoteWindow noteWindow = NoteWindow::None;

    static AfterLoginSettings fromSession(const SessionSettings& session);
};

} // namespace qm
