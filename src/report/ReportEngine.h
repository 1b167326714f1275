#pragma once

#include "report/PreparedPage.h"
#include "report/ReportDataset.h"
#include "report/ReportVariables.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <memory>


namespace qm::report {

class ChineseConverter;
class ReportTemplate;

// The report engine as the program uses it: one template, the datasets it
// reads by name, the report variables, and the outputs.
//
//   ReportEngine engine;
//   engine.loadTemplate(bytes);
//   engine.setDataset(&xsReport);           // "FSaleXSD.XSReport" over a query
//   engine.variables().set("件数", 3);
//   engine.exportPdf(path) / PrintReport(engine, printer) (report/ui) / engine.preparePages(preview)
//
// A job fills the template once per named copy (存根联, 客户联 …, the name read
// by [_RM_CopyName]); pages go to the output one at a time and are not kept,
// so memory stays flat however long the job. The page count is worked out by
// an extra pass only when the template prints it ([_RM_TotalPages]). Every
// output draws the same prepared pages (PagePainter), so the preview, the
// paper, the PDF and the PNG agree.
//
// Outputs need a QGuiApplication (fonts); charts need a QApplication.
class ReportEngine {
public:
    ReportEngine();
    ~ReportEngine();
    ReportEngine(const ReportEngine&) = delete;
    ReportEngine& operator=(const ReportEngine&) = delete;

    // ---- template
    void setTemplate(std::unique_ptr<ReportTemplate> report);
    // False (template unchanged, error set) when the bytes are not a template.
    bool loadTemplate(const QByteArray& data, QString* error = nullptr);
    // The loaded template, for changes before a job (find objects, set texts); nullptr when none.
    ReportTemplate* reportTemplate() const { return m_template.get(); }

    // ---- datasets, by the name templates use ("FSaleXSD.XSReport"); names
    // compare without case, and a name without its owner ("XSReport") finds
    // the one dataset that ends in it.
    void setDataset(ReportDataset* dataset); // not owned; replaces one of the same name
    void setDataset(std::unique_ptr<ReportDataset> dataset);
    void removeDataset(const QString& name);
    void clearDatasets();
    ReportDataset* dataset(const QString& name) const;
    // Detail bands over `detail` print, under each master row, only the rows
    // whose detailField equals the master's masterField.
    void linkDetail(const QString& detail, const QString& detailField, const QString& master, const QString& masterField);

    // ---- values
    // The engine's variables, or the shared set given to setVariables (the
    // program keeps one set for all jobs: values stay until set again).
    ReportVariables& variables() { return m_shared ? *m_shared : m_own; }
    void setVariables(ReportVariables* shared) { m_shared = shared; }
    // DGBToBig5; the installed dictionary unless set.
    void setChineseConverter(const ChineseConverter* converter) { m_converter = converter; }
    // [Date]/[Time] of the job; each job reads the clock once when unset.
    void setJobTime(const QDateTime& moment) { m_jobTime = moment; }
    // A word stamped large across every page from now on (a void note's
    // "作废"), over whatever the template prints; empty: none.
    void setStamp(const QString& word) { m_stamp = word; }

    // ---- jobs
    // Fills every copy into the sink between its begin() and finish().
    bool preparePages(PageSink& sink);
    // Fills every copy into a sink that is already open (several notes into
    // one PDF or one print job); the caller calls begin() and finish().
    bool appendPages(PageSink& sink);
    // The pages a job would make, all copies together (no drawing).
    int pageCount();
    // What the last job found wrong in the template or the data (malformed
    // expressions, missing datasets, data a bar code cannot carry, an output
    // error); the job still printed what it could.
    QStringList warnings() const { return m_warnings; }
    // Fill passes the last job made: one per copy, one more when the
    // template prints the page count.
    int lastJobPasses() const { return m_passes; }

    // ---- outputs; each returns false with the reason in *error on failure.
    bool exportPdf(const QString& path, QString* error = nullptr);
    // One file per page (<folder>/page-0001.png …); files receives their paths.
    bool exportPng(const QString& folder, double dpi = 150, QStringList* files = nullptr, QString* error = nullptr);
    bool exportCsv(const QString& path, QString* error = nullptr);
    bool exportHtml(const QString& path, QString* error = nullptr);
    bool exportXlsx(const QString& path, QString* error = nullptr);
    // Runs the report into any sink (the printer output of the windows);
    // false with the sink's reason, or the last warning, in *error.
    bool runSink(PageSink& sink, QString* error = nullptr);

private:

    std::unique_ptr<ReportTemplate> m_template;
    QHash<QString, ReportDataset*> m_datasets; // case-folded name → dataset
    QHash<QString, std::shared_ptr<ReportDataset>> m_owned;
    QList<DatasetLink> m_links;
    ReportVariables m_own;
    ReportVariables* m_shared = nullptr;
    const ChineseConverter* m_converter = nullptr;
    QDateTime m_jobTime;
    QString m_stamp;
    QStringList m_warnings;
    int m_passes = 0;
};

} // namespace qm::report
