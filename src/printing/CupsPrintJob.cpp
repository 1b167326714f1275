#include "printing/CupsPrintJob.h"

#include "printing/PrinterCalibration.h"
#include "report/PageRenderers.h"
#include "report/ReportEngine.h"

#include <QDeadlineTimer>
#include <QThread>

namespace qm {

namespace {

// Hands pages on to the PDF and notes the paper of the first.
class RecordingSink : public report::PageSink {
public:
    RecordingSink(report::PdfPageSink& pdf, int& pages, QSizeF& paper) : m_pdf(pdf), m_pages(pages), m_paper(paper) {}
    bool addPage(const report::PreparedPage& page) override
    {
        if (m_pages == 0)
            m_paper = page.size;
        if (!m_pdf.addPage(page))
            return false;
        ++m_pages;
        return true;
    }
    QString errorText() const override { return m_pdf.errorText(); }

private:
    report::PdfPageSink& m_pdf;
    int& m_pages;
    QSizeF& m_paper;
};

QString StateWord(CupsJobState state)
{
    switch (state) {
    case CupsJobState::Stopped:
        return QStringLiteral("已停止");
    case CupsJobState::Cancelled:
        return QStringLiteral("已取消");
    case CupsJobState::Aborted:
        return QStringLiteral("已中止");
    case CupsJobState::Held:
        return QStringLiteral("被挂起");
    default:
        return QStringLiteral("未完成");
    }
}

} // namespace

QString PrintOutcome::logNote() const
{
    if (kind == Kind::Accepted)
        return QStringLiteral("（打印队列已接受任务 %1，打印机没有报告是否完成）").arg(jobId);
    return {};
}

CupsPrintJob::CupsPrintJob(const QString& printer, const QString& title) : m_queue(printer), m_title(title) {}

CupsPrintJob::CupsPrintJob(const QString& printer, const QString& title, const DataFolder& seat)
    : CupsPrintJob(printer, title)
{
    // The queue's own name: a job to the default printer takes the default's calibration.
    m_offset = PrinterCalibration(seat).load(m_queue.name());
}

CupsPrintJob::~CupsPrintJob() = default;

QString CupsPrintJob::pdfPath() const
{
    return m_dir.filePath(QStringLiteral("job.pdf"));
}

report::PdfPageSink* CupsPrintJob::pdf(QString* error)
{
    if (!m_dir.isValid() || m_finished) {
        if (error)
            *error = QStringLiteral("无法建立打印文件");
        return nullptr;
    }
    if (!m_pdf) {
        m_pdf = std::make_unique<report::PdfPageSink>(pdfPath());
        m_pdf->setTitle(m_title);
        m_pdf->setPrinterOffset(m_offset);
        m_pdf->begin();
    }
    return m_pdf.get();
}

bool CupsPrintJob::addPages(report::ReportEngine& engine, QString* error)
{
    report::PdfPageSink* sink = pdf(error);
    if (!sink)
        return false;
    RecordingSink recording(*sink, m_pages, m_paper);
    if (!engine.appendPages(recording)) {
        if (error)
            *error = sink->errorText().isEmpty() ? engine.warnings().join(QLatin1Char('\n')) : sink->errorText();
        return false;
    }
    return true;
}

bool CupsPrintJob::addPages(const std::vector<report::PreparedPage>& pages, QString* error)
{
    report::PdfPageSink* sink = pdf(error);
    if (!sink)
        return false;
    RecordingSink recording(*sink, m_pages, m_paper);
    for (const report::PreparedPage& page : pages) {
        if (!recording.addPage(page)) {
            if (error)
                *error = sink->errorText();
            return false;
        }
    }
    return true;
}

bool CupsPrintJob::finishPages(QString* error)
{
    if (m_finished)
        return true;
    m_finished = true;
    if (!m_pdf || m_pages == 0) {
        if (error)
            *error = QStringLiteral("没有可打印的页面");
        return false;
    }
    if (!m_pdf->finish()) {
        if (error)
            *error = m_pdf->errorText();
        return false;
    }
    return true;
}

QString CupsPrintJob::unlistedSizeWarning() const
{
    if (!m_queue.exists() || m_paper.isEmpty() || m_queue.listsSize(m_paper))
        return {};
    return QStringLiteral("打印机“%1”没有列出 %2 毫米宽、%3 毫米长的纸张，表单可能错位或被缩放。"
                          "请在打印机设置中添加这一纸张尺寸。")
        .arg(m_queue.name(), QString::number(m_paper.width()), QString::number(m_paper.height()));
}

QList<QPair<QByteArray, QByteArray>> CupsPrintJob::jobOptions() const
{
    // Upright at the form's own size and never scaled: a tractor printer
    // feeds the page length, so anything else shifts form after form.
    return {
        {"media", CupsQueue::mediaName(m_paper).toUtf8()},
        {"orientation-requested", "3"},
        {"fit-to-page", "false"},
        {"print-scaling", "none"},
        {"scaling", "100"},
        {"copies", QByteArray::number(m_copies)},
    };
}

PrintOutcome CupsPrintJob::submit()
{
    PrintOutcome outcome;
    QString error;
    if (!finishPages(&error) && (m_pages == 0 || !error.isEmpty())) {
        outcome.message = QStringLiteral("打印失败：%1").arg(error);
        return outcome;
    }
    if (!m_queue.exists()) {
        outcome.kind = PrintOutcome::Kind::Refused;
        outcome.message = QStringLiteral("打印失败：没有可用的打印机。");
        return outcome;
    }
    const CupsQueue::Submission sent = m_queue.submit(pdfPath(), m_title, jobOptions());
    if (sent.jobId == 0) {
        outcome.kind = PrintOutcome::Kind::Refused;
        outcome.message = QStringLiteral("打印机“%1”没有接受打印任务：%2").arg(m_queue.name(), sent.reason);
        return outcome;
    }
    return follow(sent.jobId);
}

PrintOutcome CupsPrintJob::follow(int jobId)
{
    PrintOutcome outcome;
    outcome.jobId = jobId;
    const QDeadlineTimer deadline(qint64(m_timeoutSeconds) * 1000);
    int pause = 50;
    while (true) {
        const CupsJobStatus status = m_queue.status(jobId);
        const bool waiting = status.state == CupsJobState::Pending || status.state == CupsJobState::Held
                             || status.state == CupsJobState::Processing;
        if (status.state == CupsJobState::Completed) {
            outcome.kind = PrintOutcome::Kind::Completed;
            return outcome;
        }
        if (status.state == CupsJobState::Unknown) {
            outcome.kind = PrintOutcome::Kind::Accepted;
            return outcome;
        }
        if (!waiting || status.printerStopped || status.state == CupsJobState::Held) {
            QString reason = status.reason;
            if (status.printerStopped && !status.printerMessage.isEmpty())
                reason = status.printerMessage;
            else if (status.printerStopped && reason.isEmpty())
                reason = QStringLiteral("打印机已停用");
            if (waiting)
                m_queue.cancel(jobId);
            outcome.kind = PrintOutcome::Kind::Failed;
            outcome.message = QStringLiteral("打印任务 %1 %2（打印机“%3”）：%4\n单据没有标记为已打印。")
                                  .arg(jobId)
                                  .arg(waiting ? QStringLiteral("没有完成，已取消") : StateWord(status.state),
                                       m_queue.name(), reason.isEmpty() ? QStringLiteral("打印系统没有给出原因") : reason);
            return outcome;
        }
        if (deadline.hasExpired()) {
            outcome.kind = PrintOutcome::Kind::TimedOut;
            outcome.message = QStringLiteral("打印任务 %1 在 %2 秒内没有完成，仍在打印机“%3”的队列中；"
                                             "单据没有标记为已打印，请在打印完成后核对。")
                                  .arg(jobId)
                                  .arg(m_timeoutSeconds)
                                  .arg(m_queue.name());
            return outcome;
        }
        if (m_wait)
            m_wait(pause);
        else
            QThread::msleep(pause);
        pause = std::min(pause * 2, 500);
    }
}

} // namespace qm
