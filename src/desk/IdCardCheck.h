#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class Database;

// What an identity-card number says: where it was issued, the birth date,
// the sex and, for 18 characters, whether its check digit is right.
struct IdCardReport {
    std::optional<QString> refusal; // the message when the number is not one
    QStringList lines;              // "身份证号：…", "原户籍地：…", "出生年月：…", "性    别：…", "校 验 码：…"
};

namespace IdCard {

// The check digit of the first 17 characters (ISO 7064 MOD 11-2): '0'-'9' or
// 'X'; nothing when they are not 17 digits.
std::optional<QChar> checkDigit(const QString& first17);

// Reads `typed` (trimmed): 15 or 18 characters; the month and the day are
// checked, and the birth date must be a real day not after today; the area is looked up in `reference` (table IDCard). A 15-character
// number is read by its own layout: birth 19yy-mm-dd at 7–12, sex digit at 15.
IdCardReport check(Database& reference, const QString& typed);

} // namespace IdCard

} // namespace qm
