#include "core/MoneyToCapital.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace qm {

namespace {

const QString kNumerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Unit of the digit at `position`, counted from the right starting at 1
// (1 = 分, 2 = 角, 3 = 元, then 拾佰仟万拾佰仟亿拾佰仟万). Amounts of ten
// trillion yuan or more need more places than that table; it simply carries
// on in the same rhythm (拾佰仟亿 at 16–19, 拾佰仟万 at 20–23, and so on) so
// such amounts still read sensibly.
QChar UnitAt(long long position)
{
    if (position == 1)
        return u'分';
    if (position == 2)
        return u'角';
    if (position == 3)
        return u'元';
    const long long k = position - 3;
    switch (k % 4) {
    case 1: return u'拾';
    case 2: return u'佰';
    case 3: return u'仟';
    default: return (k / 4) % 2 == 1 ? u'万' : u'亿';
    }
}

// The magnitude rounded to a whole number, halves away from zero, on the
// value exactly as the extended-precision product holds it.
std::string WholeDigits(long double magnitude)
{
    const long double whole = std::round(magnitude);
    const int length = std::snprintf(nullptr, 0, "%.0Lf", whole);
    std::string digits(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%.0Lf", whole);
    digits.resize(static_cast<size_t>(length));
    return digits;
}

} // namespace

QString MoneyToCapital(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const bool negative = amount < 0; // -0.0 is not below zero
    const std::string digits = WholeDigits(std::fabs(static_cast<long double>(amount) * 100.0L));

    QString text;
    const long long length = static_cast<long long>(digits.size());
    for (long long i = 0; i < length; ++i) {
        text += kNumerals.at(digits[static_cast<size_t>(i)] - '0');
        text += UnitAt(length - i);
    }

    // The order matters: each step relies on the zeros the previous ones merged.
    static const char16_t* const kSteps[][2] = {
        {u"零仟", u"零"}, {u"零佰", u"零"}, {u"零拾", u"零"}, {u"零角", u"零"},
        {u"零分", u"整"}, {u"零零", u"零"}, {u"零零", u"零"}, {u"零亿", u"亿"},
        {u"零万", u"万"}, {u"零元", u"元"},
    };
    for (const auto& step : kSteps)
        text.replace(QString::fromUtf16(step[0]), QString::fromUtf16(step[1]));

    if (text == u"整") {
        text = QStringLiteral("零元整");
    } else {
        text.replace(QStringLiteral("亿万"), QStringLiteral("亿零"));
        text.replace(QStringLiteral("零整"), QStringLiteral("整"));
    }
    return negative ? QStringLiteral("负") + text : text;
}

QString DigitsToCapital(double amount)
{
    if (!std::isfinite(amount))
        return {};
    const bool negative = amount < 0;
    QString text = negative ? QStringLiteral("负") : QString();
    for (const char digit : WholeDigits(std::fabs(static_cast<long double>(amount))))
        text += kNumerals.at(digit - '0');
    return text;
}

} // namespace qm
