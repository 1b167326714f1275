#pragma once

#include "store/SettingValue.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qm {

class SessionSettings;

// The number masks that windows, grids and printed notes show values with,
// from the session's snapshot.
struct DisplayFormats {
    QString quantity;   // 1161
    QString price;      // 1162: unit prices
    QString money;      // 1163: amounts
    QString unitWeight; // 1164
    QString weight;     // 1165

    static DisplayFormats fromSession(const SessionSettings& session);
};

// How the labels of required fields look, from the session's snapshot.
struct KeyFieldStyle {
    SettingValue::FontStyle font; // 1126: bold, italic, underline
    // 1127 as a colour value (bytes 00BBGGRR, SettingValue::colorParts);
    // nothing when the text is no colour, and the label keeps its own.
    std::optional<quint32> color;

    static KeyFieldStyle fromSession(const SessionSettings& session);
};

} // namespace qm
