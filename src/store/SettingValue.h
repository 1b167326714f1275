#pragma once

#include <QString>
#include <QtGlobal>

namespace qm {

// The textual forms a setting's value takes in DataBaseInfo, and their
// conversions. Readers that state a default use the fallback overloads;
// the others throw ConversionError on a malformed text.
namespace SettingValue {

// Switches are on only for exactly "Y".
bool isOn(const QString& text);
QString fromSwitch(bool on); // "Y" / "N"

int toInt(const QString& text);               // throws when not an integer
int toInt(const QString& text, int fallback); // fallback when not an integer

// The boolean form "-1" / "0"; "true"/"false" and other numbers read too.
bool toBool(const QString& text); // throws when it reads as neither
QString fromBool(bool value);     // "-1" / "0"

// "$" + 8 hexadecimal digits: the 32-bit colour value, bytes 00BBGGRR;
// a high byte FF marks a system colour whose low byte is the system index.
quint32 toColor(const QString& text); // throws when malformed
QString fromColor(quint32 value);     // "$" + 8 upper-case digits

struct ColorParts {
    bool system = false;
    int systemIndex = 0; // when system
    int red = 0, green = 0, blue = 0;
};
ColorParts colorParts(quint32 value);
quint32 colorFromRgb(int red, int green, int blue);

// Three characters "1"/"0": bold, italic, underline.
struct FontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontStyle&) const = default;
};
FontStyle toFontStyle(const QString& text);
QString fromFontStyle(const FontStyle& style);

} // namespace SettingValue

} // namespace qm
