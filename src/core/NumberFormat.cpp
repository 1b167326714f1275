#include "core/NumberFormat.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace qm {

namespace {

// ---------------------------------------------------------------------------
// Decimal arithmetic on digit strings. Money and display rounding must act on
// the decimal number the user typed (2.675), not on the binary value just
// below it, so rounding is done on exact decimal digits.

// A non-negative decimal: value = 0.digits × 10^point. `digits` has no leading
// or trailing zeros; it is empty for zero.
struct Decimal {
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
};

void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

// Adds one unit in the last kept digit; a carry out of the first digit
// ("999" → "1000") moves the decimal point.
void IncrementLastDigit(Decimal& d)
{
    for (auto it = d.digits.rbegin(); it != d.digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    d.digits.insert(d.digits.begin(), '1');
    ++d.point;
}

// Cuts the decimal after `keep` digits, rounding half away from zero.
void KeepDigits(Decimal& d, long long keep)
{
    if (keep >= static_cast<long long>(d.digits.size()))
        return;
    if (keep < 0) {
        d = {};
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up)
        IncrementLastDigit(d);
    StripTrailingZeros(d);
}

// `significant` digits of the exact binary value, each in `buffer`.
Decimal ExactDigits(double magnitude, int significant, char* buffer, size_t size)
{
    const auto result = std::to_chars(buffer, buffer + size, magnitude, std::chars_format::scientific,
                                      significant - 1);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    Decimal d;
    d.digits.reserve(static_cast<size_t>(significant));
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits += text[i];
    }
    int exponent = 0;
    const char* expBegin = text.data() + e + 1;
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    d.point = exponent + 1;
    return d;
}

// The magnitude rounded half away from zero to 15 significant digits: enough to
// drop the noise of binary fractions while keeping every digit a user can type.
Decimal FifteenDigits(double magnitude)
{
    if (magnitude == 0)
        return {};
    // Whether the 16th digit is 5 or more decides. Printed to 17 digits, a carry
    // out of the 17th leaves a 0 there; it only misleads when it turned a 4 into
    // the 5 of "50". Then print every digit of the binary value (at most 767).
    char buffer[800];
    Decimal d = ExactDigits(magnitude, 17, buffer, sizeof buffer);
    if (d.digits[15] == '5' && d.digits[16] == '0')
        d = ExactDigits(magnitude, 780, buffer, sizeof buffer);
    KeepDigits(d, 15);
    StripTrailingZeros(d);
    return d;
}

std::string Zeros(long long count)
{
    return count > 0 ? std::string(static_cast<size_t>(count), '0') : std::string();
}

std::string IntegerPart(const Decimal& d)
{
    if (d.point <= 0)
        return {};
    const auto size = static_cast<long long>(d.digits.size());
    return d.digits.substr(0, static_cast<size_t>(std::min<long long>(d.point, size))) + Zeros(d.point - size);
}

std::string FractionPart(const Decimal& d)
{
    const auto size = static_cast<long long>(d.digits.size());
    if (d.point >= size)
        return {};
    return Zeros(-d.point) + d.digits.substr(static_cast<size_t>(std::max(d.point, 0)));
}

double ToDouble(const Decimal& d, bool negative)
{
    if (d.isZero())
        return 0.0;
    const std::string text = d.digits + 'e' + std::to_string(d.point - static_cast<long long>(d.digits.size()));
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return negative ? -value : value;
}

// Shortest plain form of the 15-digit value, exponent form only for very large
// or very small numbers ("1.5", "100", "1e+20").
QString GeneralText(const Decimal& d, bool negative)
{
    if (d.isZero())
        return QStringLiteral("0");
    const int exponent = d.point - 1;
    std::string text;
    if (exponent >= -5 && exponent < 15) {
        const std::string integer = IntegerPart(d);
        const std::string fraction = FractionPart(d);
        text = (integer.empty() ? std::string("0") : integer) + (fraction.empty() ? "" : "." + fraction);
    } else {
        text = d.digits.substr(0, 1);
        if (d.digits.size() > 1)
            text += "." + d.digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    }
    return (negative ? QStringLiteral("-") : QString()) + QString::fromLatin1(text);
}

// ---------------------------------------------------------------------------
// Masks.

struct MaskToken {
    enum Kind { IntDigit, FracDigit, Point, Text } kind;
    QString text; // the literal of a Text token
};

struct MaskSection {
    std::vector<MaskToken> tokens;
    bool grouping = false;
    int intPlaces = 0;
    int minIntDigits = 0; // placeholders from the first integer '0' to the point
    int fracPlaces = 0;
    int minFracDigits = 0; // placeholders up to the last fraction '0'
};

QStringList SplitSections(const QString& mask)
{
    QStringList sections(1);
    QChar quote;
    for (const QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last() += c;
    }
    return sections.mid(0, 3);
}

MaskSection ParseSection(const QString& text)
{
    MaskSection section;
    bool afterPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"' || c == u'\'') {
            const qsizetype close = text.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? text.size() : close;
            section.tokens.push_back({MaskToken::Text, text.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (afterPoint) {
                ++section.fracPlaces;
                if (c == u'0')
                    section.minFracDigits = section.fracPlaces;
                section.tokens.push_back({MaskToken::FracDigit, {}});
            } else {
                ++section.intPlaces;
                if (c == u'0' && section.minIntDigits == 0)
                    section.minIntDigits = 1;
                else if (section.minIntDigits > 0)
                    ++section.minIntDigits;
                section.tokens.push_back({MaskToken::IntDigit, {}});
            }
        } else if (c == u'.') {
            // Only the first point is the decimal point; later ones are dropped.
            if (!afterPoint)
                section.tokens.push_back({MaskToken::Point, {}});
            afterPoint = true;
        } else if (c == u',') {
            // A comma is never printed where it stands; in the integer part it
            // asks for thousands separators.
            if (!afterPoint)
                section.grouping = true;
        } else {
            section.tokens.push_back({MaskToken::Text, QString(c)});
        }
    }
    return section;
}

// Lays the rounded digits into the section's placeholders. Integer digits that
// have no placeholder of their own go in front of the first one.
QString Render(const MaskSection& section, const Decimal& rounded)
{
    std::string integer = IntegerPart(rounded);
    if (static_cast<int>(integer.size()) < section.minIntDigits)
        integer = Zeros(section.minIntDigits - static_cast<long long>(integer.size())) + integer;
    std::string fraction = FractionPart(rounded);
    if (static_cast<int>(fraction.size()) < section.minFracDigits)
        fraction += Zeros(section.minFracDigits - static_cast<long long>(fraction.size()));

    const int intDigits = static_cast<int>(integer.size());
    QString out;
    // Writes the integer digit at `position`, counted from the right from 1.
    auto writeInteger = [&](int position) {
        out += QLatin1Char(integer[static_cast<size_t>(intDigits - position)]);
        if (section.grouping && position > 1 && (position - 1) % 3 == 0)
            out += u',';
    };

    int placesLeft = section.intPlaces;
    bool firstInteger = true;
    size_t fracIndex = 0;
    for (const MaskToken& token : section.tokens) {
        switch (token.kind) {
        case MaskToken::IntDigit:
            if (firstInteger) {
                for (int position = intDigits; position > placesLeft; --position)
                    writeInteger(position);
                firstInteger = false;
            }
            if (placesLeft <= intDigits)
                writeInteger(placesLeft);
            --placesLeft;
            break;
        case MaskToken::Point:
            if (section.intPlaces == 0) {
                for (int position = intDigits; position > 0; --position)
                    writeInteger(position);
            }
            if (!fraction.empty())
                out += u'.';
            break;
        case MaskToken::FracDigit:
            if (fracIndex < fraction.size())
                out += QLatin1Char(fraction[fracIndex]);
            ++fracIndex;
            break;
        case MaskToken::Text:
            out += token.text;
            break;
        }
    }
    return out;
}

// 10^places exactly; every power up to 10^27 fits the 64-bit significand.
constexpr int kMaxExactPower = 27;

long double PowerOfTen(int places)
{
    long double scale = 1.0L;
    for (int i = 0; i < places; ++i)
        scale *= 10.0L;
    return scale;
}

} // namespace

QString FormatNumber(double value, const QString& mask)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    const Decimal digits = FifteenDigits(std::fabs(value));
    const QStringList sections = SplitSections(mask);

    const int chosen = negative && sections.size() > 1 && !sections.at(1).isEmpty() ? 1 : 0;
    if (sections.at(chosen).isEmpty())
        return GeneralText(digits, negative);
    const MaskSection section = ParseSection(sections.at(chosen));
    Decimal rounded = digits;
    KeepDigits(rounded, static_cast<long long>(rounded.point) + section.fracPlaces);

    // Whatever rounds to zero is shown as zero: by the zero section when there
    // is one, otherwise by the positive one, and never with a minus sign.
    if (rounded.isZero()) {
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            return Render(ParseSection(sections.at(2)), rounded);
        if (sections.at(0).isEmpty())
            return GeneralText(rounded, false);
        return Render(ParseSection(sections.at(0)), rounded);
    }
    const QString text = Render(section, rounded);
    return negative && chosen == 0 ? QStringLiteral("-") + text : text;
}

int DecimalPlacesOf(const QString& mask)
{
    // Amounts are rounded line by line with the same one or two masks: parse
    // each once per thread, not for every value.
    thread_local QString lastMask;
    thread_local int lastPlaces = -1;
    if (lastPlaces < 0 || mask != lastMask) {
        lastPlaces = ParseSection(SplitSections(mask).at(0)).fracPlaces;
        lastMask = mask;
    }
    return lastPlaces;
}

namespace {

// Whether the value is already what rounding to 15 digits and `places`
// decimals (none fixed when negative) gives back: its shortest exact form has
// at most 15 digits and no more decimals. Most amounts are ("7.5", "120").
// The shortest form lies within half a binary step of the value, far closer
// than half a unit of the 15th digit, so the 15-digit rounding is that form.
bool AlreadyRounded(double magnitude, int places)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = text.find('e');
    if (e == std::string_view::npos)
        return false;
    const int digits = static_cast<int>(e > 1 ? e - 1 : e); // "d.ddd" or "d"
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    return digits <= 15 && (places < 0 || digits - 1 - exponent <= places);
}

} // namespace

double RoundMoneyToFormat(double value, const QString& mask)
{
    if (!std::isfinite(value))
        return value;
    if (value == 0)
        return 0.0;
    // An empty mask (general format) fixes no places: only the 15-digit step applies.
    const int places = mask.isEmpty() ? -1 : DecimalPlacesOf(mask);
    if (AlreadyRounded(std::fabs(value), places))
        return value;
    Decimal d = FifteenDigits(std::fabs(value));
    if (places >= 0)
        KeepDigits(d, static_cast<long long>(d.point) + places);
    return ToDouble(d, value < 0);
}

double RoundBinaryToFormat(double value, const QString& mask)
{
    const int places = DecimalPlacesOf(mask);
    // An empty mask fixes no places; beyond 10^27 the scale is no longer exact,
    // and no weight or quantity is kept that finely.
    if (!std::isfinite(value) || mask.isEmpty() || places > kMaxExactPower)
        return value;

    const long double x = value;
    const long double scale = PowerOfTen(places);
    const long double product = x * scale;
    // From 2^63 on every extended value is a whole number: nothing left to round.
    if (std::fabs(product) >= 0x1p63L)
        return value;

    long double whole = std::round(product);
    // The product is exact for up to four places (53 + 10 bits fit in 64). With
    // more places it may itself be rounded onto a half; the exact remainder,
    // which fma yields, then decides which way the true binary value lies.
    if (std::fabs(product - std::trunc(product)) == 0.5L) {
        const long double remainder = std::fma(x, scale, -product);
        if (remainder != 0 && (remainder < 0) == (product > 0))
            whole = std::trunc(product);
    }

    double result;
    if (std::fabs(whole) <= 0x1p53L && places <= 22)
        result = static_cast<double>(whole) / static_cast<double>(scale); // both exact: one correct rounding
    else
        result = static_cast<double>(whole / scale);
    return result + 0.0; // no negative zero
}

} // namespace qm
