#pragma once

#include "notes/NotePeriod.h"

#include <QColor>

namespace qm {

class SessionSettings;
class Settings;

// How the note window's first list opens, from the session's snapshot.
struct NoteListSettings {
    NotePeriod period = NotePeriod::ThisYear; // 1159: both date pairs
    // The first list leaves these notes out ("Y" hides).
    bool hidePaid = false;    // 1083
    bool hideSigned = false;  // 1084
    bool hidePrinted = false; // 1085

    static NoteListSettings fromSession(const SessionSettings& session);
};

// The colours of the list's rows by their marks, read from the settings
// table when the list is made. A colour the text does not give, or a system
// colour, is invalid: the grid keeps its own.
struct NoteListColors {
    struct Pair {
        QColor background;
        QColor text;
    };
    bool enabled = false; // 1101 "Y"
    Pair printed;         // background 1093, text 1097
    Pair signedBack;      // 1094, 1098
    Pair paid;            // 1095, 1099
    Pair voided;          // 1096, 1100

    static NoteListColors load(const Settings& settings);
};

} // namespace qm
