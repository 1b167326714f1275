#pragma once

#include <QString>
#include <QStringList>

namespace qm::report {

// Every enum of the template format is written to files as a word, so a
// template stays readable and survives reordering of the C++ enumerators.
// The words are listed in enumerator order; enumerators run 0, 1, 2, ….

enum class ObjectKind { Text, Picture, Line, Rectangle, Barcode, CheckBox, Chart };

enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Overlay, // drawn on every page at a fixed place, outside the flow of the other bands
};

// Spread sets the characters of a line evenly over the whole width.
enum class HAlign { Left, Center, Right, Spread };
enum class VAlign { Top, Center, Bottom };
enum class Orientation { Portrait, Landscape };
enum class LineStyle { Solid, Dash, Dot, DashDot, Double };
enum class BarcodeKind { Code128, Ean13, QrCode };
enum class PictureSource { Embedded, File, Field };
enum class PictureScaling { KeepAspect, Stretch, Center };
enum class CheckStyle { Tick, Cross };
enum class ChartKind { Bar, Line, Pie };

template <class E> struct EnumWords; // specialised below: static const QStringList& list()

#define QM_REPORT_ENUM_WORDS(E)                                                                    \
    template <> struct EnumWords<E> {                                                              \
        static const QStringList& list();                                                          \
    };
QM_REPORT_ENUM_WORDS(ObjectKind)
QM_REPORT_ENUM_WORDS(BandKind)
QM_REPORT_ENUM_WORDS(HAlign)
QM_REPORT_ENUM_WORDS(VAlign)
QM_REPORT_ENUM_WORDS(Orientation)
QM_REPORT_ENUM_WORDS(LineStyle)
QM_REPORT_ENUM_WORDS(BarcodeKind)
QM_REPORT_ENUM_WORDS(PictureSource)
QM_REPORT_ENUM_WORDS(PictureScaling)
QM_REPORT_ENUM_WORDS(CheckStyle)
QM_REPORT_ENUM_WORDS(ChartKind)
#undef QM_REPORT_ENUM_WORDS

template <class E> QString toWord(E value)
{
    return EnumWords<E>::list().value(static_cast<int>(value));
}

// The enumerator for a word (exact spelling); false when the word is unknown.
template <class E> bool fromWord(const QString& word, E* value)
{
    const int index = EnumWords<E>::list().indexOf(word);
    if (index < 0)
        return false;
    *value = static_cast<E>(index);
    return true;
}

} // namespace qm::report
