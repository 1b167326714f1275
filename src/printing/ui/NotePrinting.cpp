#include "printing/ui/NotePrinting.h"

#include "masterdata/PickerQueries.h"
#include "printing/BatchNotePrint.h"
#include "printing/BatchStatementPrint.h"
#include "printing/CupsPrintJob.h"
#include "printing/NotePrintData.h"
#include "printing/NotePrintSettings.h"
#include "printing/NotePrintedMark.h"
#include "printing/ui/SendToPrinter.h"
#include "printing/ui/TFrmBatchPrint.h"
#include "printing/ui/TFrmBatchPrintAccount.h"
#include "printing/ui/TFrmSelectReport.h"
#include "printing/TemplateAdjust.h"
#include "report/DesignerTestPrint.h"
#include "report/ReportDataset.h"
#include "report/ui/ReportDesigner.h"
#include "report/ReportEngine.h"
#include "report/ui/ReportPreview.h"
#include "report/ReportTemplate.h"
#include "security/Services.h"
#include "store/BillNumbering.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/SessionSettings.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlQuery>

#include <algorithm>

namespace qm {


struct NotePrinting::Job {
    std::unique_ptr<NotePrintData> data;
    QPointer<QWidget> window;
    MarkedHandler marked;
    NoteHeader header;
};

NotePrinting::NotePrinting(Services& services, QObject* parent)
    : QObject(parent), m_services(services), m_templates(services.store().templateDatabasePath())
{
    NotePrintData::setSessionVariables(m_variables, services.db());
    m_showDialog = NotePrintSettings::fromSession(services.settings()).choosePrinter;
}

NotePrinting::~NotePrinting() = default;

QDateTime NotePrinting::now() const
{
    if (m_clock)
        return m_clock();
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QString NotePrinting::chosenPrinter() const
{
    // The engine's list has two entries of its own ahead of the system's
    // printers; the stored position counts in the system's list. A position
    // the list does not have falls back to the default printer.
    const NotePrintSettings settings = NotePrintSettings::fromSession(m_services.settings());
    if (!settings.fixedPrinter)
        return {};
    const int position = settings.printerPosition + 2;
    const QStringList names = m_printerNames ? m_printerNames() : QPrinterInfo::availablePrinterNames();
    return report::ChoosePrinterByPosition(position, names).printerName;
}

void NotePrinting::run(QWidget* window, Command command, const NotePrintRequest& request, MarkedHandler marked)
{
    if (command == Command::Print && request.listEmpty) {
        m_services.prompter().inform(window, NotePrintData::kEmptyMessage);
        return;
    }
    if (command == Command::CourierPrint || command == Command::TrackShipment) {
        // The courier windows are lent by the courier side, which wraps
        // these commands; a program without it says so.
        m_services.prompter().inform(window, QStringLiteral("本程序未安装快递单功能。"));
        return;
    }
    if (command == Command::BatchPrint || command == Command::BlankPrint) {
        try {
            openBatchWindow(window, request, std::move(marked), command == Command::BlankPrint);
        } catch (const DbError& e) {
            m_services.prompter().error(window, e.message());
        }
        return;
    }
    try {
        if (!prepareNote(window, request, std::move(marked)))
            return;
        switch (command) {
        case Command::Print:
            PrintByDefaultTemplate(window, QStringLiteral("A"), true);
            break;
        case Command::Preview:
            PrintByDefaultTemplate(window, QStringLiteral("A"), false);
            break;
        case Command::ChoosePrint:
            ChooseTemplateAndPrint(QStringLiteral("A"), true, window);
            break;
        case Command::ChoosePreview:
            ChooseTemplateAndPrint(QStringLiteral("A"), false, window);
            break;
        case Command::BatchPrint:
        case Command::CourierPrint:
        case Command::TrackShipment:
        case Command::BlankPrint:
            break;
        }
    } catch (const DbError& e) {
        m_services.prompter().error(window, e.message());
    }
}

bool NotePrinting::prepareNote(QWidget* window, const NotePrintRequest& request, MarkedHandler marked)
{
    auto job = std::make_shared<Job>();
    job->data = std::make_unique<NotePrintData>(m_services.db());
    job->window = window;
    job->marked = std::move(marked);
    job->header = request.header;
    m_job = job;
    if (const auto refusal = job->data->prepare(request, m_variables)) {
        m_services.prompter().inform(window, *refusal);
        return false;
    }
    return true;
}

bool NotePrinting::PrintByDefaultTemplate(QWidget* parent, const QString& className, bool print)
{
    if (!m_templates.exists())
        return false;
    const std::optional<NoteTemplateRow> row = m_templates.defaultRow(className);
    if (!row) {
        m_services.prompter().inform(parent, kNoTemplateMessage);
        return false;
    }
    report::ReportEngine engine;
    engine.setVariables(&m_variables);
    const QString company = NotePrintData::setSessionVariables(m_variables, m_services.db());
    QString error;
    if (!LoadNoteTemplate(engine, *row, m_services.settings(), company, {}, &error)) {
        m_services.prompter().error(parent, error);
        return false;
    }
    m_showDialog = NotePrintSettings::fromSession(m_services.settings()).choosePrinter;
    return render(parent, engine, *row, print);
}

void NotePrinting::ChooseTemplateAndPrint(const QString& className, bool print, QWidget* owner)
{
    if (!m_templates.exists())
        return;
    TFrmSelectReport chooser(*this, className, print, owner);
    if (m_chooserShown)
        m_chooserShown(chooser);
    else
        chooser.exec();
}

bool NotePrinting::printWithTemplate(QWidget* parent, const NoteTemplateRow& row, const TemplateAdjustments& how,
                                     bool print)
{
    report::ReportEngine engine;
    engine.setVariables(&m_variables);
    const QString company = NotePrintData::setSessionVariables(m_variables, m_services.db());
    QString error;
    if (!LoadNoteTemplate(engine, row, m_services.settings(), company, how, &error)) {
        m_services.prompter().error(parent, error);
        return false;
    }
    return render(parent, engine, row, print);
}

bool NotePrinting::render(QWidget* parent, report::ReportEngine& engine, const NoteTemplateRow& row, bool print)
{
    // Only a note template prints the prepared note and runs its event; a
    // statement printed while the note window is open is not that note.
    if (row.className != QLatin1String("A")) {
        if (m_statementLines)
            engine.setDataset(m_statementLines.get());
        const QString subject = m_logSubject;
        return output(parent, engine, row.name, print, chosenPrinter(), m_showDialog,
                      [this, subject] { writePrintLog(subject); });
    }
    std::shared_ptr<Job> job = m_job;
    if (job && job->data)
        job->data->attachTo(engine);
    const QString jobTitle = job && job->data ? NotesJobTitle({job->data->noteCode()}) : QString();
    return output(
        parent, engine, row.name, print, chosenPrinter(), m_showDialog,
        [this, job] {
            if (job)
                printEvent(job);
        },
        jobTitle);
}

void NotePrinting::setStatementLines(std::unique_ptr<report::MemoryDataset> lines)
{
    m_statementLines = std::move(lines);
}

void NotePrinting::writePrintLog(const QString& subject)
{
    SafetyNet::run(m_services.prompter(), nullptr, [&] {
        m_services.writeLog(QStringLiteral("打印"), subject + QStringLiteral(" 打印成功！") + m_printLogNote);
    });
}

bool NotePrinting::output(QWidget* parent, report::ReportEngine& engine, const QString& title, bool print,
                          const QString& printer, bool showDialog, std::function<void()> printedEvent,
                          const QString& jobTitle)
{
    if (print) {
        const PrinterSetup setup{jobTitle.isEmpty() ? title : jobTitle, printer, showDialog};
        m_printLogNote.clear();
        const bool sent = m_printTarget ? m_printTarget(parent, engine, setup) : defaultPrintTarget(parent, engine, setup);
        if (sent)
            printedEvent();
        return sent;
    }
    auto* preview = new report::ReportPreview(engine, m_services.prompter(),
                                              previewOptions(title, printer, showDialog, jobTitle), parent);
    showPreview(preview, std::move(printedEvent));
    return true;
}

report::ReportPreview::Options NotePrinting::previewOptions(const QString& title, const QString& printer,
                                                           bool showDialog, const QString& jobTitle)
{
    report::ReportPreview::Options options;
    options.title = title;
    options.showPrintDialog = showDialog;
    options.printDialog = m_previewDialog;
    if (!printer.isEmpty()) {
        const QStringList names = m_printerNames ? m_printerNames() : QPrinterInfo::availablePrinterNames();
        options.printerPosition = int(names.indexOf(printer)) + 2;
    }
    // The preview's "打印" goes the way of every print: the printing system,
    // the printer's calibration, the job's outcome.
    const PrinterSetup setup{jobTitle.isEmpty() ? title : jobTitle, printer, showDialog};
    options.printHandler = [this, setup](QWidget* parent, const std::vector<report::PreparedPage>& pages) {
        return printPreviewPages(parent, pages, setup);
    };
    return options;
}

void NotePrinting::showPreview(report::ReportPreview* preview, std::function<void()> printedEvent)
{
    preview->setWindowFlag(Qt::Window);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // Only a print from the preview is a print; looking at it is not.
    connect(preview, &report::ReportPreview::printed, this, [printedEvent] { printedEvent(); });
    if (m_previewShown) {
        m_previewShown(*preview);
    } else {
        preview->setWindowModality(Qt::ApplicationModal);
        preview->show();
    }
}

void NotePrinting::openBatchWindow(QWidget* window, const NotePrintRequest& request, MarkedHandler marked, bool blank)
{
    if (!m_templates.exists())
        return;
    TFrmBatchPrint batch(*this, request.header.text(QStringLiteral("code")), std::move(marked), window);
    if (blank)
        batch.blankBox()->setChecked(true);
    if (m_batchShown)
        m_batchShown(batch);
    else
        batch.exec();
}

void NotePrinting::printBatch(QWidget* parent, const NoteTemplateRow& row, const QStringList& codes, bool hidePrices,
                              std::function<void()> marksChanged)
{
    report::ReportEngine engine;
    engine.setVariables(&m_variables);
    const QString company = NotePrintData::setSessionVariables(m_variables, m_services.db());
    QString error;
    if (!LoadNoteTemplate(engine, row, m_services.settings(), company, {}, &error)) {
        m_services.prompter().error(parent, error);
        return;
    }
    report::PageCollector pages;
    pages.begin();
    const bool filled = AppendBatchNotes(m_services.db(), engine, m_variables, codes, hidePrices, pages, &error);
    pages.finish();
    if (!filled) {
        m_services.prompter().error(parent, error);
        return;
    }
    m_showDialog = NotePrintSettings::fromSession(m_services.settings()).choosePrinter;
    const QString printer = chosenPrinter();
    auto* preview = new report::ReportPreview(std::move(pages.pages), m_services.prompter(),
                                              previewOptions(row.name, printer, m_showDialog, NotesJobTitle(codes)),
                                              parent);
    QPointer<QWidget> window(parent);
    showPreview(preview, [this, codes, window, marksChanged] {
        try {
            m_services.writeLog(QStringLiteral("打印"),
                                BatchPrintLogSubject(codes) + QStringLiteral(" 打印成功！") + m_printLogNote);
            const QStringList done =
                MarkBatchPrinted(m_services.db(), m_services.settings(), codes, m_services.operatorSession().name, now());
            if (marksChanged && window && !done.isEmpty())
                marksChanged();
            for (const QString& code : done)
                Q_EMIT notePrinted(code);
        } catch (const DbError& e) {
            m_services.prompter().error(window, e.message());
        }
    });
}

void NotePrinting::openStatementWindow(QWidget* parent, const ReportCondition& start)
{
    if (!m_templates.exists())
        return;
    TFrmBatchPrintAccount window(*this, start, parent);
    if (m_statementShown)
        m_statementShown(window);
    else
        window.exec();
}

void NotePrinting::printStatements(QWidget* parent, const NoteTemplateRow& row, const BatchStatementRequest& request)
{
    report::ReportEngine engine;
    engine.setVariables(&m_variables);
    const QString company = NotePrintData::setSessionVariables(m_variables, m_services.db());
    QString error;
    if (!engine.loadTemplate(row.content, &error)) {
        m_services.prompter().error(parent, error);
        return;
    }
    engine.reportTemplate()->title = row.name;
    PrepareStatementTemplate(*engine.reportTemplate(), company,
                             NotePrintSettings::fromSession(m_services.settings()).legendAlignment, request.hidePrices);
    SetStatementVariables(m_variables, request.condition, m_services.operatorSession().name);
    report::PageCollector pages;
    pages.begin();
    const bool filled = AppendStatements(m_services.db(), engine, request, pages, &error);
    pages.finish();
    if (!filled) {
        m_services.prompter().error(parent, error);
        return;
    }
    m_showDialog = NotePrintSettings::fromSession(m_services.settings()).choosePrinter;
    auto* preview = new report::ReportPreview(std::move(pages.pages), m_services.prompter(),
                                              previewOptions(row.name, chosenPrinter(), m_showDialog), parent);
    showPreview(preview, [this] { writePrintLog(kStatementLogSubject); });
}

std::optional<std::vector<report::PreparedPage>> NotePrinting::blankFormPages(QWidget* parent, const NoteTemplateRow& row,
                                                                             const QStringList& codes,
                                                                             bool printNumbers)
{
    // The session's variables alone: nothing of the note open in the window.
    report::ReportVariables variables;
    const QString company = NotePrintData::setSessionVariables(variables, m_services.db());
    report::ReportEngine engine;
    engine.setVariables(&variables);
    QString error;
    if (!LoadNoteTemplate(engine, row, m_services.settings(), company, {}, &error)) {
        m_services.prompter().error(parent, error);
        return std::nullopt;
    }
    PrepareBlankForms(*engine.reportTemplate(), variables, printNumbers);
    m_templates.replaceBlankForms(codes, m_services.operatorSession().name);
    report::PageCollector pages;
    pages.begin();
    const bool filled = AppendBlankForms(m_services.db(), engine, m_templates.blankForms(), pages, &error);
    pages.finish();
    if (!filled) {
        m_services.prompter().error(parent, error);
        return std::nullopt;
    }
    return std::move(pages.pages);
}

QStringList NotePrinting::printBlankForms(QWidget* parent, const NoteTemplateRow& row, int copies, bool printNumbers)
{
    // The preview shows the numbers the forms would get now. Only numbers
    // that go on paper or into a file are held back from the numbering, so
    // they are reserved when the forms are printed or exported, and the
    // forms are made again should another seat have taken some meanwhile.
    const QStringList shown =
        printNumbers ? PeekBlankNoteCodes(m_services.db(), copies, now()) : QStringList(copies, QString());
    std::optional<std::vector<report::PreparedPage>> pages = blankFormPages(parent, row, shown, printNumbers);
    if (!pages)
        return {};
    m_showDialog = NotePrintSettings::fromSession(m_services.settings()).choosePrinter;
    report::ReportPreview::Options options = previewOptions(row.name, chosenPrinter(), m_showDialog);
    auto reserved = std::make_shared<QStringList>(printNumbers ? QStringList() : shown);
    options.beforeOutput = [this, parent = QPointer<QWidget>(parent), row, copies, printNumbers, shown,
                            reserved](std::vector<report::PreparedPage>& pages) {
        if (!reserved->isEmpty())
            return true; // printed again: the same forms
        bool made = false;
        SafetyNet::run(m_services.prompter(), parent, [&] {
            const QStringList codes =
                ReserveBlankNoteCodes(m_services.db(), copies, m_services.operatorSession().name, now());
            if (codes != shown) {
                std::optional<std::vector<report::PreparedPage>> again = blankFormPages(parent, row, codes, printNumbers);
                if (!again)
                    return;
                pages = std::move(*again);
            }
            *reserved = codes;
            made = true;
        });
        return made;
    };
    auto* preview = new report::ReportPreview(std::move(*pages), m_services.prompter(), options, parent);
    showPreview(preview, [this, reserved] { writePrintLog(BlankFormsLogSubject(*reserved)); });
    return shown;
}

void NotePrinting::printList(QWidget* parent, const ListPrintJob& job, bool preview)
{
    try {
        const std::optional<ListTemplateRow> row = ListTemplateStore(m_services.db()).find(job.code);
        if (!row) {
            m_services.prompter().inform(parent, ListTemplateStore::missingMessage(job.code));
            return;
        }
        report::ReportEngine engine;
        engine.setVariables(&m_variables);
        NotePrintData::setSessionVariables(m_variables, m_services.db());
        QString error;
        if (!engine.loadTemplate(row->content, &error)) {
            m_services.prompter().error(parent, error);
            return;
        }
        engine.reportTemplate()->title = row->name;
        for (const auto& [name, value] : job.variables)
            m_variables.set(name, value);
        engine.setDataset(NotePrintData::readDataset(job.datasetName, job.database ? *job.database : m_services.db(),
                                                     job.sql, job.params));
        const QString subject = job.logSubject;
        // List templates go to the default printer with the printer dialog.
        output(parent, engine, row->name, !preview, QString(), true, [this, subject] { writePrintLog(subject); });
    } catch (const DbError& e) {
        m_services.prompter().error(parent, e.message());
    }
}

bool NotePrinting::printOverNote(QWidget* parent, const QByteArray& content, const QString& title, bool print,
                                 const QList<report::ReportDataset*>& extra)
{
    report::ReportEngine engine;
    engine.setVariables(&m_variables);
    NotePrintData::setSessionVariables(m_variables, m_services.db());
    if (content.isEmpty()) {
        // A bill made but never designed prints as one blank page.
        auto blank = std::make_unique<report::ReportTemplate>();
        blank->addPage(QStringLiteral("Page1"));
        engine.setTemplate(std::move(blank));
    } else {
        QString error;
        if (!engine.loadTemplate(content, &error)) {
            m_services.prompter().error(parent, error);
            return false;
        }
    }
    engine.reportTemplate()->title = title;
    std::shared_ptr<Job> job = m_job;
    if (job && job->data)
        job->data->attachTo(engine);
    for (report::ReportDataset* d : extra)
        engine.setDataset(d);
    const QString subject = job && job->data ? job->data->logSubject() : QString();
    // Like the list templates: the default printer, with the printer dialog.
    return output(parent, engine, title, print, QString(), true, [this, subject] { writePrintLog(subject); });
}

void NotePrinting::designOverNote(QWidget* parent, const QByteArray& content, const QString& title,
                                  const QList<report::ReportDataset*>& extra,
                                  std::function<bool(const QByteArray&)> store)
{
    showDesigner(parent, content, title, std::move(store), extra);
}

void NotePrinting::designList(QWidget* parent, const ListPrintJob& job)
{
    try {
        const std::optional<ListTemplateRow> row = ListTemplateStore(m_services.db()).find(job.code);
        if (!row) {
            m_services.prompter().inform(parent, ListTemplateStore::missingMessage(job.code));
            return;
        }
        const int id = row->id;
        showDesigner(parent, row->content, row->name, [this, id](const QByteArray& content) {
            ListTemplateStore(m_services.db()).storeContent(id, content, m_services.operatorSession().name, now());
            return true;
        });
    } catch (const DbError& e) {
        m_services.prompter().error(parent, e.message());
    }
}

std::optional<NotePrinting::PrinterPick> NotePrinting::pickPrinter(QWidget* parent, const PrinterSetup& setup,
                                                                   int pageCount)
{
    if ((m_printerNames ? m_printerNames() : QPrinterInfo::availablePrinterNames()).isEmpty()) {
        m_services.prompter().inform(parent, QStringLiteral("本机没有安装打印机，请先安装打印机，或在预览窗口中导出为 PDF。"));
        return std::nullopt;
    }
    // The dialog only chooses the printer, the copies and (from the preview)
    // the pages; the job itself goes to the printing system as a PDF at the
    // form's exact size.
    PrinterPick pick;
    pick.name = setup.printerName;
    if (!setup.showDialog)
        return pick;
    QPrinter printer(QPrinter::HighResolution);
    if (!pick.name.isEmpty())
        printer.setPrinterName(pick.name);
    printer.setDocName(setup.title);
    bool accepted = false;
    if (pageCount > 0 && m_previewDialog) {
        accepted = m_previewDialog(printer);
    } else {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (pageCount > 0)
            dialog.setMinMax(1, pageCount);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return std::nullopt;
    pick.name = printer.printerName();
    pick.copies = printer.copyCount();
    if (pageCount > 0 && printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        pick.first = printer.fromPage();
        pick.last = printer.toPage();
    }
    return pick;
}

bool NotePrinting::sendJob(QWidget* parent, const QString& printer, const QString& title, int copies,
                           const std::function<bool(CupsPrintJob&, QString*)>& fill)
{
    CupsPrintJob job(printer, title, m_services.store().folder());
    job.setCopies(copies);
    const PrintOutcome outcome = SendToPrinter(job, m_services.prompter(), parent, fill);
    if (!outcome.printed())
        return false;
    m_printLogNote = outcome.logNote();
    return true;
}

bool NotePrinting::defaultPrintTarget(QWidget* parent, report::ReportEngine& engine, const PrinterSetup& setup)
{
    const std::optional<PrinterPick> pick = pickPrinter(parent, setup, 0);
    if (!pick)
        return false;
    return sendJob(parent, pick->name, setup.title, pick->copies,
                   [&engine](CupsPrintJob& job, QString* error) { return job.addPages(engine, error); });
}

int NotePrinting::printPreviewPages(QWidget* parent, const std::vector<report::PreparedPage>& pages,
                                    const PrinterSetup& setup)
{
    const std::optional<PrinterPick> pick = pickPrinter(parent, setup, int(pages.size()));
    if (!pick)
        return 0;
    const int first = std::clamp(pick->first, 1, int(pages.size()));
    const int last = pick->last > 0 ? std::clamp(pick->last, first, int(pages.size())) : int(pages.size());
    const std::vector<report::PreparedPage> chosen(pages.begin() + first - 1, pages.begin() + last);
    m_printLogNote.clear();
    const bool sent = sendJob(parent, pick->name, setup.title, pick->copies,
                              [&chosen](CupsPrintJob& job, QString* error) { return job.addPages(chosen, error); });
    return sent ? int(chosen.size()) : 0;
}

void NotePrinting::printEvent(const std::shared_ptr<Job>& job)
{
    const QString code = job->data->noteCode();
    QWidget* parent = job->window;
    try {
        m_services.writeLog(QStringLiteral("打印"),
                            job->data->logSubject() + QStringLiteral(" 打印成功！") + m_printLogNote);
        if (!job->window) {
            Q_EMIT notePrinted(code);
            return;
        }
        Database& db = m_services.db();
        const NotePrintSettings settings = NotePrintSettings::fromSession(m_services.settings());
        if (settings.markPrinted) {
            if (!MarkNotePrinted(db, m_services.settings(), code, m_services.operatorSession().name, now())) {
                Q_EMIT notePrinted(code);
                return;
            }
            if (job->marked)
                job->marked(code);
        }
        if (settings.messageAfterPrint && m_messageHook) {
            PrintedNoteMessage message;
            message.mobile = CustomerMobilePhone(db, job->header.text(QStringLiteral("clientcode")));
            message.contact = job->header.text(QStringLiteral("contactman"));
            message.code = code;
            message.orderDate = Dialect::toDateTime(job->header.value(QStringLiteral("orderdate")));
            m_messageHook(job->window, message);
        }
    } catch (const DbError& e) {
        m_services.prompter().error(parent, e.message());
    }
    Q_EMIT notePrinted(code);
}

void NotePrinting::designTemplate(QWidget* parent, int templateId)
{
    const std::optional<NoteTemplateRow> row = m_templates.row(templateId);
    if (!row)
        return;
    const int id = row->id;
    showDesigner(parent, row->content, row->name, [this, id](const QByteArray& content) {
        m_templates.storeContent(id, content, m_services.operatorSession().name, now());
        return true;
    });
}

void NotePrinting::showDesigner(QWidget* parent, const QByteArray& content, const QString& title,
                                std::function<bool(const QByteArray&)> store,
                                const QList<report::ReportDataset*>& extra)
{
    std::unique_ptr<report::ReportTemplate> report = report::ReportTemplate::load(content);
    if (!report)
        report = std::make_unique<report::ReportTemplate>();
    report->title = title;
    report::ReportDesignerOptions options;
    if (m_job && m_job->data) {
        for (report::ReportDataset* d : {static_cast<report::ReportDataset*>(m_job->data->xsReport()),
                                         static_cast<report::ReportDataset*>(m_job->data->clientInfo()),
                                         static_cast<report::ReportDataset*>(m_job->data->company())})
            if (d)
                options.datasets.append({d->name(), d->fieldNames()});
    }
    for (report::ReportDataset* d : extra)
        options.datasets.append({d->name(), d->fieldNames()});
    options.variables = m_variables.names();
    // "测试打印" goes the way of the notes: the printing system with the
    // printer's calibration. Without a printer the designer offers its PDF.
    auto over = std::make_shared<QPointer<QWidget>>();
    if (!(m_printerNames ? m_printerNames() : QPrinterInfo::availablePrinterNames()).isEmpty()) {
        options.testPrint = [this, over](const report::ReportPage& page) {
            const PrinterSetup setup{QStringLiteral("测试打印"), chosenPrinter(), true};
            const std::optional<PrinterPick> pick = pickPrinter(*over, setup, 0);
            if (!pick)
                return false;
            const std::vector<report::PreparedPage> sheet{report::DesignerTestPrint::calibrationPage(page)};
            return sendJob(*over, pick->name, setup.title, pick->copies,
                           [&sheet](CupsPrintJob& job, QString* error) { return job.addPages(sheet, error); });
        };
    }
    auto* designer = new report::ReportDesigner(
        *report, m_services.prompter(),
        [this, store = std::move(store)](const report::ReportTemplate& design, bool saveAs) {
            // "Save as" wrote a file of the operator's; the stored template stays.
            if (saveAs)
                return false;
            try {
                return store(design.save());
            } catch (const DbError& e) {
                m_services.prompter().error(nullptr, e.message());
                return false;
            }
        },
        options, parent);
    *over = designer;
    designer->setWindowFlag(Qt::Window);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    if (m_designerShown) {
        m_designerShown(*designer);
    } else {
        designer->setWindowModality(Qt::ApplicationModal);
        designer->show();
    }
}

} // namespace qm
