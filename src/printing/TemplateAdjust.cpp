#include "printing/TemplateAdjust.h"
#include "printing/NoteTemplateStore.h"
#include "report/ReportEngine.h"

#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "report/ReportUnits.h"
#include "report/ReportVariables.h"
#include "store/DisplaySettings.h"

namespace qm {

using report::ReportTemplate;
using report::TextObject;

namespace {

void emptyText(ReportTemplate& report, const char* name)
{
    if (auto* t = report.findObjectAs<TextObject>(QLatin1String(name)))
        t->text.clear();
}

void setFormat(ReportTemplate& report, const char* name, const QString& format)
{
    if (auto* t = report.findObjectAs<TextObject>(QLatin1String(name)))
        t->displayFormat = format;
}

} // namespace

void ApplyCompanyTitle(ReportTemplate& report, const QString& companyName, TitleBounds bounds)
{
    // A scanned pre-printed form carries its own title: leave it alone.
    const bool statement = bounds == TitleBounds::Statement;
    if (const report::ReportPage* page = report.findPage(QStringLiteral("Page1"));
        !statement && page && page->hasBackground())
        return;
    auto* title = report.findObjectAs<TextObject>(QStringLiteral("Memo1"));
    if (!title)
        return;
    if (statement || title->text.trimmed() != QStringLiteral("[DGBToBig5([公司名称])]")) {
        title->text = companyName;
        title->plainText = true;
    }

    // The limits were chosen in screen pixels of the designer at 96 dpi
    // (2 px from the edge, at least 150 × 24 px, nothing beyond 500 px);
    // templates measure in millimetres, so they are converted here.
    using report::ScreenPixelsToMm;
    const double edge = ScreenPixelsToMm(2);
    double left = title->left();
    double top = title->top();
    if (top < 0)
        top = edge;
    if (left < 0 || (bounds == TitleBounds::DefaultPrint && left > ScreenPixelsToMm(500)))
        left = edge;
    const double width = std::max(title->width(), ScreenPixelsToMm(150));
    const double height = std::max(title->height(), ScreenPixelsToMm(24));
    title->setGeometry(left, top, width, height);
    if (title->fontSize < 9)
        title->fontSize = 9;
    title->fontColor = Qt::black;
    title->setVisible(true);
}

ReportFormats ReportFormats::fromSettings(const SessionSettings& settings)
{
    const DisplayFormats formats = DisplayFormats::fromSession(settings);
    return {formats.quantity, formats.price, formats.money};
}

void ApplyReportFormats(ReportTemplate& report, const ReportFormats& formats)
{
    setFormat(report, "Qty", formats.quantity);
    setFormat(report, "Price", formats.price);
    setFormat(report, "Money", formats.money);
    setFormat(report, "SumMoneyN", formats.money);
}

void AlignOverlay(ReportTemplate& report, LegendAlignment alignment)
{
    auto* overlay = report.findObjectAs<TextObject>(QStringLiteral("Overlay"));
    if (!overlay)
        return;
    switch (alignment) {
    case LegendAlignment::Centred:
        overlay->horizontalAlignment = report::HAlign::Center;
        break;
    case LegendAlignment::Spread:
        overlay->horizontalAlignment = report::HAlign::Spread;
        break;
    case LegendAlignment::AsDesigned:
        break;
    }
}

void HidePrices(ReportTemplate& report, report::ReportVariables& variables)
{
    for (const char* name : {"Price", "Money", "SumMoneyN", "SumMoneyC", "SumMoneyN1", "SumMoneyC1"})
        emptyText(report, name);
    variables.set(QStringLiteral("上次欠款"), QVariant());
    emptyText(report, "TheHK");
    emptyText(report, "TheSK");
}

void HideMaker(ReportTemplate& report)
{
    emptyText(report, "UserName");
}

bool LoadNoteTemplate(report::ReportEngine& engine, const NoteTemplateRow& row, const SessionSettings& settings,
                      const QString& companyName, const TemplateAdjustments& how, QString* error)
{
    if (!engine.loadTemplate(row.content, error))
        return false;
    report::ReportTemplate& t = *engine.reportTemplate();
    t.title = row.name;
    const LegendAlignment legend = NotePrintSettings::fromSession(settings).legendAlignment;
    if (!how.chooser) {
        if (row.className == QLatin1String("A"))
            AlignOverlay(t, legend);
        ApplyCompanyTitle(t, companyName, TitleBounds::DefaultPrint);
        ApplyReportFormats(t, ReportFormats::fromSettings(settings));
        return true;
    }
    if (how.hidePrices)
        HidePrices(t, engine.variables());
    else
        ApplyReportFormats(t, ReportFormats::fromSettings(settings));
    if (how.hideMaker)
        HideMaker(t);
    AlignOverlay(t, legend);
    ApplyCompanyTitle(t, companyName, TitleBounds::Chooser);
    return true;
}

} // namespace qm
