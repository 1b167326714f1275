#include "report/ReportEnums.h"

namespace qm::report {

#define QM_WORDS(E, ...)                                                                           \
    const QStringList& EnumWords<E>::list()                                                        \
    {                                                                                              \
        static const QStringList words{__VA_ARGS__};                                               \
        return words;                                                                              \
    }

QM_WORDS(ObjectKind, "text", "picture", "line", "rectangle", "barcode", "checkBox", "chart")
QM_WORDS(BandKind, "reportTitle", "reportSummary", "pageHeader", "pageFooter", "columnHeader",
         "masterData", "detailData", "groupHeader", "groupFooter", "overlay")
QM_WORDS(HAlign, "left", "center", "right", "spread")
QM_WORDS(VAlign, "top", "center", "bottom")
QM_WORDS(Orientation, "portrait", "landscape")
QM_WORDS(LineStyle, "solid", "dash", "dot", "dashDot", "double")
QM_WORDS(BarcodeKind, "code128", "ean13", "qrCode")
QM_WORDS(PictureSource, "embedded", "file", "field")
QM_WORDS(PictureScaling, "keepAspect", "stretch", "center")
QM_WORDS(CheckStyle, "tick", "cross")
QM_WORDS(ChartKind, "bar", "line", "pie")

#undef QM_WORDS

} // namespace qm::report
