#include "report/ReportEngine.h"

#include "report/TemplateLimits.h"

#include "report/ChineseConverter.h"
#include "report/PageRenderers.h"
#include "report/ReportFill.h"
#include "report/ReportTemplate.h"
#include "report/TableExport.h"

#include <QDir>

namespace qm::report {

namespace {

// Counts pages without keeping or drawing them.
class CountingSink : public PageSink {
public:
    bool addPage(const PreparedPage&) override
    {
        ++pages;
        return true;
    }
    int pages = 0;
};

} // namespace

ReportEngine::ReportEngine() = default;
ReportEngine::~ReportEngine() = default;

void ReportEngine::setTemplate(std::unique_ptr<ReportTemplate> report)
{
    m_template = std::move(report);
}

bool ReportEngine::loadTemplate(const QByteArray& data, QString* error)
{
    std::unique_ptr<ReportTemplate> loaded = ReportTemplate::load(data, error);
    if (!loaded)
        return false;
    m_template = std::move(loaded);
    return true;
}

void ReportEngine::setDataset(ReportDataset* dataset)
{
    if (!dataset)
        return;
    const QString key = dataset->name().toCaseFolded();
    m_owned.remove(key);
    m_datasets.insert(key, dataset);
}

void ReportEngine::setDataset(std::unique_ptr<ReportDataset> dataset)
{
    if (!dataset)
        return;
    const QString key = dataset->name().toCaseFolded();
    std::shared_ptr<ReportDataset> held(std::move(dataset));
    m_datasets.insert(key, held.get());
    m_owned.insert(key, held);
}

void ReportEngine::removeDataset(const QString& name)
{
    const QString key = name.toCaseFolded();
    m_datasets.remove(key);
    m_owned.remove(key);
}

void ReportEngine::clearDatasets()
{
    m_datasets.clear();
    m_owned.clear();
    m_links.clear();
}

ReportDataset* ReportEngine::dataset(const QString& name) const
{
    const QString key = name.toCaseFolded();
    if (ReportDataset* d = m_datasets.value(key))
        return d;
    // "XSReport" for "FSaleXSD.XSReport" (and back), when only one dataset ends so.
    const QString last = key.section(u'.', -1);
    ReportDataset* found = nullptr;
    for (auto it = m_datasets.cbegin(); it != m_datasets.cend(); ++it) {
        if (it.key().section(u'.', -1) != last)
            continue;
        if (found)
            return nullptr; // ambiguous
        found = it.value();
    }
    return found;
}

void ReportEngine::linkDetail(const QString& detail, const QString& detailField, const QString& master,
                              const QString& masterField)
{
    m_links.append(DatasetLink{detail, detailField, master, masterField});
}

bool ReportEngine::appendPages(PageSink& sink)
{
    m_warnings.clear();
    m_passes = 0;
    if (!m_template) {
        m_warnings.append(QStringLiteral("没有载入打印样式"));
        return false;
    }
    std::unique_ptr<CompiledReport> compiled = CompiledReport::compile(*m_template);
    m_warnings = compiled->warnings;

    FillEnvironment env;
    env.dataset = [this](const QString& name) { return dataset(name); };
    env.variables = &variables();
    env.converter = m_converter ? m_converter : &ChineseConverter::standard();
    env.now = m_jobTime.isValid() ? m_jobTime : QDateTime::currentDateTime();
    env.links = m_links;
    env.stamp = m_stamp;

    QStringList copies = m_template->copies;
    if (copies.isEmpty())
        copies.append(QString());

    int total = 0;
    if (compiled->usesTotalPages) {
        // The copies differ only in their name, so one pass counts for all.
        FillRequest count;
        count.copyName = copies.front();
        const FillResult counted = RunFill(*compiled, env, count);
        ++m_passes;
        if (counted.tooManyPages) {
            m_warnings.append(TooManyPagesMessage());
            return false;
        }
        total = counted.pages;
    }
    int made = 0;
    for (int i = 0; i < copies.size(); ++i) {
        FillRequest request;
        request.copyIndex = i;
        request.copyName = copies[i];
        request.totalPages = total;
        request.sink = &sink;
        request.pageLimit = TemplateLimits::kJobPages - made;
        const FillResult result = RunFill(*compiled, env, request);
        ++m_passes;
        made += result.pages;
        for (const QString& w : result.warnings)
            if (!m_warnings.contains(w))
                m_warnings.append(w);
        if (result.tooManyPages) {
            m_warnings.append(TooManyPagesMessage());
            return false;
        }
        if (result.stopped) {
            const QString why = sink.errorText();
            if (!why.isEmpty())
                m_warnings.append(why);
            return false;
        }
    }
    return true;
}

bool ReportEngine::preparePages(PageSink& sink)
{
    if (!sink.begin()) {
        m_warnings = {sink.errorText()};
        return false;
    }
    const bool filled = appendPages(sink);
    const bool finished = sink.finish();
    if (!finished && !sink.errorText().isEmpty() && !m_warnings.contains(sink.errorText()))
        m_warnings.append(sink.errorText());
    return filled && finished;
}

int ReportEngine::pageCount()
{
    if (!m_template)
        return 0;
    CountingSink sink;
    appendPages(sink);
    return sink.pages;
}

bool ReportEngine::runSink(PageSink& sink, QString* error)
{
    const bool ok = preparePages(sink);
    if (!ok && error) {
        *error = sink.errorText();
        if (error->isEmpty() && !m_warnings.isEmpty())
            *error = m_warnings.back();
    }
    return ok;
}

bool ReportEngine::exportPdf(const QString& path, QString* error)
{
    PdfPageSink sink(path);
    if (m_template)
        sink.setTitle(m_template->title);
    return runSink(sink, error);
}

bool ReportEngine::exportPng(const QString& folder, double dpi, QStringList* files, QString* error)
{
    PngPageSink sink(folder, dpi);
    const bool ok = runSink(sink, error);
    if (files)
        *files = sink.files();
    return ok;
}

bool ReportEngine::exportCsv(const QString& path, QString* error)
{
    CsvPageSink sink(path);
    return runSink(sink, error);
}

bool ReportEngine::exportHtml(const QString& path, QString* error)
{
    HtmlPageSink sink(path, m_template ? m_template->title : QString());
    return runSink(sink, error);
}

bool ReportEngine::exportXlsx(const QString& path, QString* error)
{
    XlsxPageSink sink(path);
    return runSink(sink, error);
}

} // namespace qm::report
