#include "core/PinyinInitials.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace qm {

namespace {

// GB2312 level 1 is ordered by pinyin, so each initial owns one run of
// zone-position numbers (zone × 100 + position). I, U and V start no syllable.
struct InitialRange {
    int last;
    char letter;
};
constexpr InitialRange kRanges[] = {
    {1636, 'A'}, {1832, 'B'}, {2077, 'C'}, {2273, 'D'}, {2301, 'E'}, {2432, 'F'},
    {2593, 'G'}, {2786, 'H'}, {3105, 'J'}, {3211, 'K'}, {3471, 'L'}, {3634, 'M'},
    {3722, 'N'}, {3729, 'O'}, {3857, 'P'}, {4026, 'Q'}, {4085, 'R'}, {4389, 'S'},
    {4557, 'T'}, {4683, 'W'}, {4924, 'X'}, {5248, 'Y'}, {5589, 'Z'},
};
constexpr int kFirstLevelOne = 1601;

char InitialOf(int zonePosition)
{
    if (zonePosition < kFirstLevelOne)
        return 0;
    for (const InitialRange& range : kRanges) {
        if (zonePosition <= range.last)
            return range.letter;
    }
    return 0; // level 2 is ordered by radical, not by sound
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Code page 936 (GBK); characters it cannot hold become '?', as on Windows.
Converter OpenGbk()
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("GBK", &status));
    if (U_FAILURE(status))
        return nullptr;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    return converter;
}

std::string ToGbk(UConverter* converter, const QString& text)
{
    const auto* source = reinterpret_cast<const UChar*>(text.utf16());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t needed = ucnv_fromUChars(converter, nullptr, 0, source, int32_t(text.size()), &status);
    std::string bytes(static_cast<size_t>(needed), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, bytes.data(), needed, source, int32_t(text.size()), &status);
    return U_SUCCESS(status) ? bytes : std::string();
}

QString FromGbk(UConverter* converter, const std::string& bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t size = int32_t(bytes.size());
    const int32_t needed = ucnv_toUChars(converter, nullptr, 0, bytes.data(), size, &status);
    QString text(needed, Qt::Uninitialized);
    status = U_ZERO_ERROR;
    ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), needed, bytes.data(), size, &status);
    return U_SUCCESS(status) ? text : QString();
}

} // namespace

QString PinyinInitials(const QString& text)
{
    if (text.isEmpty())
        return {};
    const Converter converter = OpenGbk();
    if (!converter)
        return {};

    // Byte-wise on purpose: any two high bytes in a row count as one GB2312
    // character, and anything else (ASCII, GBK extension bytes) passes through.
    const std::string bytes = ToGbk(converter.get(), text);
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (i + 1 < bytes.size() && lead >= 0xA0 && static_cast<unsigned char>(bytes[i + 1]) >= 0xA0) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            if (const char letter = InitialOf((lead - 160) * 100 + (trail - 160)))
                out += letter;
            i += 2;
        } else {
            out += bytes[i];
            i += 1;
        }
    }
    return FromGbk(converter.get(), out);
}

} // namespace qm
