#pragma once

namespace qm {

class SessionSettings;

// How the copy-colour legend "Overlay" of a note template is aligned.
enum class LegendAlignment { Centred, Spread, AsDesigned };

// What printing a note follows, from the session's snapshot; each print
// reads it anew, so a saved parameters window counts at once.
struct NotePrintSettings {
    bool choosePrinter = false; // 1068: the printer dialog comes up
    bool fixedPrinter = false;  // 1069: the printer at `printerPosition`, else the default one
    int printerPosition = 0;    // 1070: in the system's list of printers, from 0
    bool markPrinted = false;   // 1189: a printed note gets its printed mark
    bool messageAfterPrint = false; // 1041 "2": the text-message window follows a print
    // The chooser's two boxes start as these.
    bool hidePrices = false; // 1080
    bool hideMaker = false;  // 1158
    // 1026: "0" centred, "1" spread over the width, anything else as designed.
    LegendAlignment legendAlignment = LegendAlignment::AsDesigned;

    static NotePrintSettings fromSession(const SessionSettings& session);
};

} // namespace qm
