#pragma once

#include <QString>

namespace qm {
class SessionSettings;
}

namespace qm::report {
class ReportTemplate;
class ReportVariables;
} // namespace qm::report

namespace qm {

// What the program changes in a loaded note or statement template before it
// is rendered. A template need not hold any of the named objects: a missing
// one is skipped.

// The company title "Memo1": printing through the default template also
// pulls a title that sits far to the right back to the left edge; the
// chooser keeps it where the designer put it.
enum class TitleBounds { DefaultPrint, Chooser };
void ApplyCompanyTitle(report::ReportTemplate& report, const QString& companyName, TitleBounds bounds);

// Number masks of "Qty", "Price", "Money" and "SumMoneyN" (settings 1161 to 1163).
struct ReportFormats {
    QString quantity;
    QString price;
    QString money;
    static ReportFormats fromSettings(const SessionSettings& settings);
};
void ApplyReportFormats(report::ReportTemplate& report, const ReportFormats& formats);

// Alignment of the copy-colour text "Overlay" from setting 1026: 0 centred,
// 1 spread over the width, anything else (an empty or non-numeric setting
// too) keeps the template's own.
void AlignOverlay(report::ReportTemplate& report, const QString& setting1026);

// "不显示单价和金额": the amount objects print nothing and the previous debt is null.
void HidePrices(report::ReportTemplate& report, report::ReportVariables& variables);
// "不显示制单人": the note maker prints nothing.
void HideMaker(report::ReportTemplate& report);

} // namespace qm
