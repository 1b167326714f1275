#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// What each numbered option of DataBaseInfo may hold: its form and range as
// the window that edits it allows, its default (the shipped value) and its
// name. Writers refuse a value outside them; readers that meet one stored
// anyway (an older database, a hand edit) use the default instead, so a bad
// option can never fail a save or a login.
struct SettingDefinition {
    enum class Form {
        Switch,        // "Y" / "N"; any other stored text reads as off
        Number,        // a decimal integer within min…max
        Boolean,       // "-1" / "0"
        Colour,        // "$" + hexadecimal digits
        FontStyle,     // three characters "1"/"0"
        Mask,          // one of the display masks the window offers
        Digits,        // a default quantity: digits with at most one point, may be empty
        Text,          // free text, at most maxLength characters when set
        DeveloperWord, // an argon2id hash or empty, set by developer-word
    };

    int id = 0;
    Form form = Form::Text;
    int min = 0;
    int max = 0;
    bool emptyAllowed = false; // Number: "" is a value of its own (a port left blank)
    int maxLength = -1;        // Text, Digits: -1 when unbounded
    QStringList masks;         // Mask
};

namespace SettingDefinitions {

// Nothing for an ID the program does not use.
const SettingDefinition* find(int id);

// "系统参数 1012（单据编号顺序号）": how messages name the option.
QString title(int id);
// The value a new database ships with; "" for an unknown ID.
QString defaultValue(int id);

// Why `text` cannot be stored as option `id`, in Chinese naming the option
// and saying what it takes; nothing when it can. Unknown IDs take anything.
std::optional<QString> refusal(int id, const QString& text);

// The same, only for what no reader could take: the settings store refuses
// these. A switch written "y" still reads as off, as it always has, so only
// the command line holds writers to the exact forms with `refusal`.
std::optional<QString> unreadable(int id, const QString& text);

// The value a reader should use for `stored`: the text itself, or the
// default when the text is not a value of the option. Switches read as
// stored ("Y" on, anything else off), as they always have.
QString effective(int id, const QString& stored, bool* fellBack = nullptr);
// The log line for a stored value that `effective` replaced.
QString fallbackNotice(int id, const QString& stored);

} // namespace SettingDefinitions

} // namespace qm
