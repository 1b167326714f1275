#include "core/PinyinInitials.h"

#include <QList>

#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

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

// The initial of a Chinese character that GB2312's first level does not
// hold (its second level is ordered by radical; GBK and the later planes
// by code), from ICU's Han to Latin transliteration: 镕 → rong → R.
QChar HanInitial(const QString& character)
{
    thread_local std::unique_ptr<icu::Transliterator> toLatin = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        return U_FAILURE(status) ? nullptr : std::move(t);
    }();
    if (!toLatin)
        return {};
    icu::UnicodeString latin(reinterpret_cast<const UChar*>(character.utf16()), int32_t(character.size()));
    toLatin->transliterate(latin);
    for (int32_t i = 0; i < latin.length(); ++i) {
        const UChar c = latin.charAt(i);
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return QChar(c).toUpper();
    }
    return {};
}

} // namespace

QString PinyinInitials(const QString& text)
{
    if (text.isEmpty())
        return {};
    const Converter converter = OpenGbk();
    if (!converter)
        return {};

    QString out;
    for (const uint c : text.toUcs4()) {
        const char32_t code = c;
        const QString character = QString::fromUcs4(&code, 1);
        const std::string bytes = ToGbk(converter.get(), character);
        const bool han = QChar::script(c) == QChar::Script_Han;
        // Two high bytes: a character of GB2312, whose first level is ordered by sound.
        if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0xA0
            && static_cast<unsigned char>(bytes[1]) >= 0xA0) {
            if (const char letter = InitialOf((static_cast<unsigned char>(bytes[0]) - 160) * 100
                                              + (static_cast<unsigned char>(bytes[1]) - 160))) {
                out += QLatin1Char(letter);
                continue;
            }
            if (!han)
                continue; // the symbols of its first zones
        }
        if (han) {
            if (const QChar letter = HanInitial(character); !letter.isNull())
                out += letter;
            continue;
        }
        // Anything else as code page 936 holds it ('?' for what it cannot).
        out += FromGbk(converter.get(), bytes);
    }
    return out;
}

} // namespace qm
