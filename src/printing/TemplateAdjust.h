#pragma once

#include "printing/NotePrintSettings.h"

#include <QString>

namespace qm {
class SessionSettings;
struct NoteTemplateRow;
}

namespace qm::report {
class ReportEngine;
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
// A statement always carries the company's name there, on any background
// and in place of any expression, within the same lower bounds as the chooser.
enum class TitleBounds { DefaultPrint, Chooser, Statement };
void ApplyCompanyTitle(report::ReportTemplate& report, const QString& companyName, TitleBounds bounds);

// Number masks of "Qty", "Price", "Money" and "SumMoneyN" (of DisplayFormats).
struct ReportFormats {
    QString quantity;
    QString price;
    QString money;
    static ReportFormats fromSettings(const SessionSettings& settings);
};
void ApplyReportFormats(report::ReportTemplate& report, const ReportFormats& formats);

// Alignment of the copy-colour text "Overlay"; AsDesigned keeps the
// template's own.
void AlignOverlay(report::ReportTemplate& report, LegendAlignment alignment);

// "不显示单价和金额": the amount objects print nothing and the previous debt is null.
void HidePrices(report::ReportTemplate& report, report::ReportVariables& variables);
// "不显示制单人": the note maker prints nothing.
void HideMaker(report::ReportTemplate& report);

// How a note or statement template is adjusted after loading: as default
// printing does, or as the chooser does with its two boxes.
struct TemplateAdjustments {
    bool chooser = false;    // false: default printing
    bool hidePrices = false; // chooser: "不显示单价和金额"
    bool hideMaker = false;  // chooser: "不显示制单人"
};

// Loads a stored template into the engine (its name becomes the report
// title) and adjusts it; false with the reason when the bytes are no template.
bool LoadNoteTemplate(report::ReportEngine& engine, const NoteTemplateRow& row, const SessionSettings& settings,
                      const QString& companyName, const TemplateAdjustments& how, QString* error = nullptr);

} // namespace qm
