#pragma once

#include "printing/CupsQueue.h"
#include "report/PreparedPage.h"

#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace qm {

class DataFolder;

namespace report {
class PdfPageSink;
class ReportEngine;
} // namespace report

// What became of a job, for the print event and the operator.
struct PrintOutcome {
    enum class Kind {
        Completed, // the printer finished it
        Accepted,  // the queue took it and then reported nothing more
        Refused,   // the queue would not take it
        Failed,    // stopped, cancelled, aborted, or held on a stopped printer
        TimedOut,  // still waiting or printing when we stopped looking
        NotSent,   // nothing to send, or the PDF could not be written
    };
    Kind kind = Kind::NotSent;
    int jobId = 0;
    QString message; // the operator's message when not printed

    // Only a finished job, or one a silent queue accepted, counts as printed.
    bool printed() const { return kind == Kind::Completed || kind == Kind::Accepted; }
    // What the print log adds after "打印成功！": which of the two it was.
    QString logNote() const;
};

// One print job through the printing system: the prepared pages of one or
// more notes (a batch is one job) drawn into one PDF at their own sizes,
// moved by the printer's calibration, sent with the exact medium upright and
// unscaled, and followed until it ends.
//
//   CupsPrintJob job(printer, title, seat);
//   job.addPages(engine);  … once per note
//   job.finishPages();
//   if (!job.unlistedSizeWarning().isEmpty()) ask;
//   PrintOutcome outcome = job.submit();
class CupsPrintJob {
public:
    // A job that prints with no calibration (tests, a PDF to look at).
    CupsPrintJob(const QString& printer, const QString& title);
    // A job on a printer of this seat: the printer's stored calibration
    // (PrinterCalibration) applies. Every job for paper is made so.
    CupsPrintJob(const QString& printer, const QString& title, const DataFolder& seat);
    ~CupsPrintJob();

    const CupsQueue& queue() const { return m_queue; }
    void setCopies(int copies) { m_copies = copies < 1 ? 1 : copies; }
    // The printer's calibration, added to each page's own printer offset;
    // set before the first pages (the calibration page tries values not yet stored).
    void setOffset(const QPointF& mm) { m_offset = mm; }
    QPointF offset() const { return m_offset; }
    // How long submit() follows the job (default 120 s), and how it waits
    // between looks (default: sleeps; a window passes one that keeps its
    // events running).
    void setTimeout(int seconds) { m_timeoutSeconds = seconds; }
    void setWait(std::function<void(int ms)> wait) { m_wait = std::move(wait); }

    // Fills the engine's job into the PDF; false with the reason.
    bool addPages(report::ReportEngine& engine, QString* error = nullptr);
    // Pages already prepared (the preview's, the calibration page).
    bool addPages(const std::vector<report::PreparedPage>& pages, QString* error = nullptr);
    // Closes the PDF; false with the reason.
    bool finishPages(QString* error = nullptr);
    int pageCount() const { return m_pages; }
    QSizeF paperSize() const { return m_paper; }
    QString pdfPath() const;

    // The one warning before printing on a printer that does not list the
    // paper: empty when it does.
    QString unlistedSizeWarning() const;

    // Sends the PDF and follows the job until it ends or the time is up. A
    // job that failed on a stopped printer is cancelled, so it cannot print
    // later as a note nobody marked.
    PrintOutcome submit();

    // The options the job is sent with.
    QList<QPair<QByteArray, QByteArray>> jobOptions() const;

private:
    // The PDF, begun on first use; nothing once the job is finished.
    report::PdfPageSink* pdf(QString* error);
    PrintOutcome follow(int jobId);

    CupsQueue m_queue;
    QString m_title;
    int m_copies = 1;
    QPointF m_offset;
    int m_timeoutSeconds = 120;
    std::function<void(int)> m_wait;
    QTemporaryDir m_dir;
    std::unique_ptr<report::PdfPageSink> m_pdf;
    int m_pages = 0;
    QSizeF m_paper;
    bool m_finished = false;
};

} // namespace qm
