#pragma once

#include "notes/NotePrintCommands.h"
#include "printing/NoteTemplateStore.h"
#include "printing/TemplateAdjust.h"
#include "report/ReportVariables.h"
#include "report/ui/ReportPreview.h"
#include "security/SysLogView.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace qm {

class CupsPrintJob;
class Database;
class NotePrintData;
class Services;
class SessionSettings;
class TFrmBatchPrint;
class TFrmBatchPrintAccount;
struct BatchStatementRequest;
struct ReportCondition;
class TFrmSelectReport;

namespace report {
class MemoryDataset;
struct PreparedPage;
class ReportDataset;
class ReportDesigner;
class ReportEngine;
} // namespace report

// Where a job goes and whether the operator sees the printer dialog first.
struct PrinterSetup {
    QString title;
    QString printerName; // empty: the system's default printer
    bool showDialog = false;
};

// Sends a prepared job to the printer; true when the printing system reports
// it printed (a cancelled dialog or a refused or failed job: false, and
// nothing is logged or marked).
using PrintTarget = std::function<bool(QWidget* parent, report::ReportEngine& engine, const PrinterSetup& setup)>;

// What the print event hands to the text-message window (NotePrintSettings::messageAfterPrint).
struct PrintedNoteMessage {
    QString mobile;      // the customer's MobilPhone
    QString contact;     // "[联系人]"
    QString code;        // "[送货单号]"
    QDateTime orderDate; // "[送货日期]"
};

// Printing a delivery note from its window: preparing its data, finding the
// default template or letting the operator choose one, the printer choice,
// the preview, and the print event (log line, printed mark, text message).
// One per main window; the report variables it keeps are shared by all jobs
// and hold their values until set again. It prints the list templates of
// tReportInfo too (their print event only writes the log line).
class NotePrinting : public QObject, public NotePrintCommands, public ListPrintCommands {
    Q_OBJECT
public:

    explicit NotePrinting(Services& services, QObject* parent = nullptr);
    ~NotePrinting() override;

    Services& services() { return m_services; }
    report::ReportVariables& variables() { return m_variables; }
    NoteTemplateStore& templates() { return m_templates; }

    // ---- replaceable pieces (tests, and the messaging side)
    void setPrintTarget(PrintTarget target) { m_printTarget = std::move(target); }
    // The preview's print dialog (default: the system's); it chooses the
    // printer, the copies and the pages of the job the preview sends.
    void setPreviewPrintDialog(std::function<bool(QPrinter&)> dialog) { m_previewDialog = std::move(dialog); }
    // Each preview once it is made (default: shown, deleted on close).
    void setPreviewShown(std::function<void(report::ReportPreview&)> shown) { m_previewShown = std::move(shown); }
    // The chooser once it is made (default: shown modally).
    void setChooserShown(std::function<void(TFrmSelectReport&)> shown) { m_chooserShown = std::move(shown); }
    // The designer once it is made (default: shown).
    void setDesignerShown(std::function<void(report::ReportDesigner&)> shown) { m_designerShown = std::move(shown); }
    // The text-message window after a print when the settings ask for it; empty: nothing opens.
    void setMessageHook(std::function<void(QWidget* window, const PrintedNoteMessage&)> hook)
    {
        m_messageHook = std::move(hook);
    }
    void setPrinterNames(std::function<QStringList()> names) { m_printerNames = std::move(names); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // ---- NotePrintCommands
    void run(QWidget* window, Command command, const NotePrintRequest& request, MarkedHandler marked) override;

    // ---- ListPrintCommands
    void printList(QWidget* parent, const ListPrintJob& job, bool preview) override;
    void designList(QWidget* parent, const ListPrintJob& job) override;

    // ---- the steps, for the note window's commands and the chooser
    // Prepares the note; false after the refusal message.
    bool prepareNote(QWidget* window, const NotePrintRequest& request, MarkedHandler marked);
    // The prepared note through the class's default template.
    bool PrintByDefaultTemplate(QWidget* parent, const QString& className, bool print);
    // The chooser over the class's templates.
    void ChooseTemplateAndPrint(const QString& className, bool print, QWidget* owner);
    // The chooser's OK: the prepared note through one template.
    bool printWithTemplate(QWidget* parent, const NoteTemplateRow& row, const TemplateAdjustments& how, bool print);
    // The chooser's design command: the designer over one template; its
    // save stores the design back into the row.
    void designTemplate(QWidget* parent, int templateId);

    // A batch of notes in one preview, each note from a form of its own;
    // a print from that preview marks the batch's notes printed and writes
    // one log line naming them. `marksChanged` runs once marks changed.
    void printBatch(QWidget* parent, const NoteTemplateRow& row, const QStringList& codes, bool hidePrices,
                    std::function<void()> marksChanged);
    // Blank note forms in one preview, `copies` of them. With
    // `printNumbers` each carries a number of the note numbering, reserved
    // when the forms are printed or exported, so no note is numbered later
    // with a number already on paper; a preview alone reserves nothing.
    // Without, the forms show none. The numbers the preview shows.
    QStringList printBlankForms(QWidget* parent, const NoteTemplateRow& row, int copies, bool printNumbers);
    // "批量打印对账单" over the class "B" templates, with the opener's dates
    // and status; nothing opens without the company's template file.
    void openStatementWindow(QWidget* parent, const ReportCondition& start);
    // The statements of a request in one preview; a print from it writes
    // the "[对账单]" log line.
    void printStatements(QWidget* parent, const NoteTemplateRow& row, const BatchStatementRequest& request);
    // The statements window once it is made (default: shown modally).
    void setStatementWindowShown(std::function<void(TFrmBatchPrintAccount&)> shown)
    {
        m_statementShown = std::move(shown);
    }
    // The batch window once it is made (default: shown modally).
    void setBatchWindowShown(std::function<void(TFrmBatchPrint&)> shown) { m_batchShown = std::move(shown); }

    // A list template over the prepared note (the courier bills): previewed
    // or printed with the note's datasets and `extra`; a print writes the
    // note's log line and nothing more (no printed mark, no message).
    // Empty content is an empty page.
    bool printOverNote(QWidget* parent, const QByteArray& content, const QString& title, bool print,
                       const QList<report::ReportDataset*>& extra);
    // The designer over such a template, offering those datasets; `store`
    // keeps a saved design.
    void designOverNote(QWidget* parent, const QByteArray& content, const QString& title,
                        const QList<report::ReportDataset*>& extra, std::function<bool(const QByteArray&)> store);

    // The log subject of a statement (class "B") print, set by whoever
    // prepared the statement: "[" + window title + "]".
    void setStatementLogSubject(const QString& subject) { m_logSubject = subject; }
    // The lines a statement (class "B") prints, set by whoever prepared the
    // statement; they stay until replaced.
    void setStatementLines(std::unique_ptr<report::MemoryDataset> lines);

    // The printer dialog state a job uses: set from NotePrintSettings by
    // every default print and left alone by the chooser.
    bool showPrintDialog() const { return m_showDialog; }
    // The printer a loaded template goes to (NotePrintSettings).
    QString chosenPrinter() const;
    QDateTime now() const;

Q_SIGNALS:
    // A print event ran its log line (and the mark, when it applied).
    void notePrinted(const QString& code);

private:
    struct Job;
    void openBatchWindow(QWidget* window, const NotePrintRequest& request, MarkedHandler marked, bool blank);
    // The blank forms of those numbers (empty: forms without one).
    std::optional<std::vector<report::PreparedPage>> blankFormPages(QWidget* parent, const NoteTemplateRow& row,
                                                                    const QStringList& codes, bool printNumbers);
    // The preview over pages made already; `printedEvent` runs once a print from it reached the printer.
    void showPreview(report::ReportPreview* preview, std::function<void()> printedEvent);
    // `jobTitle` names the print job (the notes' numbers); the title when empty.
    report::ReportPreview::Options previewOptions(const QString& title, const QString& printer, bool showDialog,
                                                  const QString& jobTitle = {});
    bool render(QWidget* parent, report::ReportEngine& engine, const NoteTemplateRow& row, bool print);
    void writePrintLog(const QString& subject);
    // Sends or previews a job; `printedEvent` runs once a print reached the printer.
    bool output(QWidget* parent, report::ReportEngine& engine, const QString& title, bool print,
                const QString& printer, bool showDialog, std::function<void()> printedEvent,
                const QString& jobTitle = {});
    void showDesigner(QWidget* parent, const QByteArray& content, const QString& title,
                      std::function<bool(const QByteArray&)> store,
                      const QList<report::ReportDataset*>& extra = {});
    void printEvent(const std::shared_ptr<Job>& job);
    bool defaultPrintTarget(QWidget* parent, report::ReportEngine& engine, const PrinterSetup& setup);
    // The preview's "打印": its pages through the printing system; how many were sent.
    int printPreviewPages(QWidget* parent, const std::vector<report::PreparedPage>& pages, const PrinterSetup& setup);

    // The printer, the copies and the pages (first..last, 1-based; last 0:
    // to the end) a job goes to; nothing when the dialog was cancelled or
    // the computer has no printer. pageCount > 0 offers the pages.
    struct PrinterPick {
        QString name;
        int copies = 1;
        int first = 1;
        int last = 0;
    };
    std::optional<PrinterPick> pickPrinter(QWidget* parent, const PrinterSetup& setup, int pageCount);
    // One job to the printer with this seat's calibration of it; true when
    // it printed (m_printLogNote then says how the printing system reported it).
    bool sendJob(QWidget* parent, const QString& printer, const QString& title, int copies,
                 const std::function<bool(CupsPrintJob&, QString*)>& fill);

    Services& m_services;
    report::ReportVariables m_variables;
    NoteTemplateStore m_templates;
    std::shared_ptr<Job> m_job;
    QString m_logSubject;
    std::unique_ptr<report::MemoryDataset> m_statementLines;
    // Added to the print log line: how the printing system reported the job.
    QString m_printLogNote;
    bool m_showDialog = true;
    PrintTarget m_printTarget;
    std::function<bool(QPrinter&)> m_previewDialog;
    std::function<void(report::ReportPreview&)> m_previewShown;
    std::function<void(TFrmSelectReport&)> m_chooserShown;
    std::function<void(TFrmBatchPrint&)> m_batchShown;
    std::function<void(TFrmBatchPrintAccount&)> m_statementShown;
    std::function<void(report::ReportDesigner&)> m_designerShown;
    std::function<void(QWidget*, const PrintedNoteMessage&)> m_messageHook;
    std::function<QStringList()> m_printerNames;
    std::function<QDateTime()> m_clock;
};

} // namespace qm
