#pragma once

#include "report/BarcodeMaker.h"
#include "report/Expression.h"
#include "report/PreparedPage.h"
#include "report/ReportDataset.h"
#include "report/ReportTemplate.h"
#include "report/TextTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

namespace qm::report {

class ChineseConverter;
class ReportVariables;

// The engine's inside: a template compiled once per job, and the fill that
// lays its bands out over the datasets into pages. ReportEngine is the way in;
// this header is for the engine's own files and their tests.

// What a fill reads besides the template.
struct FillEnvironment {
    std::function<ReportDataset*(const QString&)> dataset; // by template name; nullptr when missing
    const ReportVariables* variables = nullptr;
    const ChineseConverter* converter = nullptr;
    QDateTime now;
    QList<DatasetLink> links;
    QString stamp; // a word stamped across every page ("作废"); none when empty
};

// An object with its expressions parsed and its fixed pictures decoded.
struct CompiledObject {
    const ReportObject* object = nullptr;
    ObjectKind kind = ObjectKind::Text;
    TextTemplate text;  // text objects: the text; bar codes: the data
    bool constant = false;
    QString constantText;
    Expression value;   // check boxes, pictures from a field: the value read
    bool valueIsText = false; // the value is text with [expressions] (text is used)
    QImage image;       // embedded and file pictures

    // Reused while consecutive rows give the same data (a logo, a note number on every page).
    QString lastCode;
    BarcodeDrawing lastBarcode;
    bool hasBarcode = false;
    QByteArray lastBytes;
    QImage lastImage;
};

struct CompiledBand {
    const ReportBand* band = nullptr;
    std::vector<CompiledObject> objects;
    Expression group; // group headers
};

// A master band with the groups around it and the detail bands under it.
struct FillSection {
    std::vector<CompiledBand*> groupHeaders; // outermost first
    CompiledBand* master = nullptr;
    std::vector<CompiledBand*> details;
    std::vector<CompiledBand*> groupFooters; // innermost first
};

struct CompiledPage {
    const ReportPage* page = nullptr;
    std::vector<std::unique_ptr<CompiledBand>> bands;
    std::vector<CompiledBand*> top; // title, page and column headers, in their order
    std::vector<CompiledBand*> pageFooters;
    std::vector<CompiledBand*> summaries;
    std::vector<CompiledBand*> overlays;
    std::vector<FillSection> sections;
    QImage background;
};

struct CompiledReport {
    const ReportTemplate* report = nullptr;
    std::vector<CompiledPage> pages;
    bool usesTotalPages = false;
    // (dataset, field) pairs read by SUM/COUNT/AVG/MIN/MAX, case-folded.
    QHash<QString, QList<QString>> aggregateFields; // dataset → fields
    QStringList warnings;

    static std::unique_ptr<CompiledReport> compile(const ReportTemplate& report);
};

// Fills one copy of the report. With a sink, pages are built and handed over
// one at a time; without one, only the page count is worked out (the first
// pass of a template that prints the page count). Returns the number of pages.
struct FillRequest {
    int copyIndex = 0;
    QString copyName;
    int totalPages = 0; // for [_RM_TotalPages]; 0 when unknown
    PageSink* sink = nullptr;
    int pageLimit = 100000; // a runaway template stops here (TemplateLimits::kJobPages)
};
struct FillResult {
    int pages = 0;
    bool stopped = false; // the sink refused a page, or the page limit was reached
    bool tooManyPages = false;
    QStringList warnings;
};
FillResult RunFill(CompiledReport& compiled, const FillEnvironment& environment, const FillRequest& request);

// The primitives of one object placed at the band's origin (page mm). A blank
// row (fixed-line forms) keeps only ruling: lines, rectangles and the frames
// and fills of text boxes.
void AppendObjectPrimitives(CompiledObject& object, const QPointF& origin, const class EvalContext& context,
                            const FillEnvironment& environment, bool blankRow, std::vector<PagePrimitive>& out,
                            QStringList* warnings);

} // namespace qm::report
