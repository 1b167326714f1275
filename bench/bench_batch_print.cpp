// A batch of 1 000 delivery notes of 10 lines through the shipped two-part
// note template, from the range query to the finished PDF, against a bare
// QPdfWriter loop that reads the same notes and draws the same texts (the
// baseline). Pages per second are reported for both; the goals: at least
// 150 pages/s, and at least half the bare loop's rate.
//
//   bench_batch_print [--notes N]   (default 200000 notes of 10 lines)
//
// Set QUILLMARK_BENCH_DIR to keep the generated database between runs;
// with QUILLMARK_DB the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "printing/BatchNotePrint.h"
#include "printing/NotePrintData.h"
#include "printing/NoteTemplateStore.h"
#include "printing/TemplateAdjust.h"
#include "report/PageRenderers.h"
#include "report/ReportEngine.h"
#include "report/ReportVariables.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 200000;
constexpr int kBatch = 1000;

using Fixture = bench::NoteBenchFixture;

Fixture& fixture()
{
    static Fixture* f = [] {
        DemoDataOptions options;
        options.notes = gNotes;
        options.linesPerNote = 10;
        return new Fixture(options, Prompter::Answer::Yes);
    }();
    return *f;
}

// The range of the batch: 1 000 consecutive numbers from the middle of the data.
struct Range {
    QString from;
    QString to;
};
Range batchRange()
{
    Database& db = fixture().store->main();
    const QString codeOrder = db.dialect().isPostgres() ? QStringLiteral("code COLLATE \"C\"") : QStringLiteral("code");
    const int offset = std::max(0, int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh")).toInt() / 2));
    QSqlQuery q = db.query(QStringLiteral("SELECT code FROM Xsfh ORDER BY %1 LIMIT ? OFFSET ?").arg(codeOrder),
                           {kBatch, offset});
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    return {codes.value(0), codes.value(codes.size() - 1)};
}

NoteTemplateRow noteTemplate()
{
    const QString path = fixture().store->templateDatabasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    DataStore::openTemplateDatabase(path);
    NoteTemplateStore templates(path);
    return templates.defaultRow(QStringLiteral("A")).value();
}

QString pdfPath(const char* name)
{
    return fixture().dir.filePath(QString::fromLatin1(name));
}

void BM_Baseline_BarePdfLoop(benchmark::State& state)
{
    const Range range = batchRange();
    Database& db = fixture().store->main();
    int pages = 0;
    for (auto _ : state) {
        QSqlQuery q = db.query(
            QStringLiteral("SELECT a.code, a.clientname, a.address, a.tel, a.orderdate, b.itemcode, b.itemname, "
                           "b.spec, b.unit, b.countt, b.price, b.money FROM xsfh a INNER JOIN xsfh_content b ON "
                           "a.code = b.mainform WHERE a.code BETWEEN ? AND ? ORDER BY a.code, b.sid"),
            {range.from, range.to});
        QPdfWriter writer(pdfPath("bare.pdf"));
        writer.setPageSize(QPageSize(QSizeF(241, 139.7), QPageSize::Millimeter));
        writer.setResolution(300);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        const double mm = 300 / 25.4;
        QString current;
        int line = 0;
        pages = 0;
        while (q.next()) {
            if (q.value(0).toString() != current) {
                if (!current.isEmpty())
                    writer.newPage();
                current = q.value(0).toString();
                line = 0;
                ++pages;
                painter.drawText(QPointF(10 * mm, 10 * mm), QStringLiteral("送货单"));
                painter.drawText(QPointF(150 * mm, 18 * mm), QStringLiteral("NO．") + current);
                painter.drawText(QPointF(10 * mm, 24 * mm), QStringLiteral("客户名称：") + q.value(1).toString());
                painter.drawText(QPointF(10 * mm, 30 * mm), QStringLiteral("送货地址：") + q.value(2).toString());
                painter.drawText(QPointF(120 * mm, 30 * mm), QStringLiteral("电话：") + q.value(3).toString());
                painter.drawText(QPointF(150 * mm, 24 * mm),
                                 QStringLiteral("送货日期：") + q.value(4).toDateTime().date().toString(Qt::ISODate));
            }
            const double y = (40 + 6 * line++) * mm;
            double x = 10;
            for (int c = 5; c < 12; ++c, x += 30)
                painter.drawText(QPointF(x * mm, y), q.value(c).toString());
        }
        painter.end();
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BatchNotesToPdf(benchmark::State& state)
{
    const Range range = batchRange();
    const NoteTemplateRow row = noteTemplate();
    Database& db = fixture().store->main();
    Services& services = *fixture().services;
    int pages = 0;
    for (auto _ : state) {
        BatchNoteSelection selection;
        selection.from = range.from;
        selection.to = range.to;
        const QStringList codes = SelectBatchNotes(db, selection);
        report::ReportVariables variables;
        NotePrintData::setSessionVariables(variables, db, fixture().store->companyName());
        report::ReportEngine engine;
        engine.setVariables(&variables);
        QString error;
        if (!LoadNoteTemplate(engine, row, services.settings(), fixture().store->companyName(), {}, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        struct CountingSink : report::PdfPageSink {
            using PdfPageSink::PdfPageSink;
            int pages = 0;
            bool addPage(const report::PreparedPage& page) override
            {
                ++pages;
                return PdfPageSink::addPage(page);
            }
        } sink(pdfPath("batch.pdf"));
        sink.setTitle(row.name);
        if (!sink.begin() || !AppendBatchNotes(db, engine, variables, codes, false, sink, &error) || !sink.finish()) {
            state.SkipWithError(qPrintable(error.isEmpty() ? sink.errorText() : error));
            return;
        }
        pages = sink.pages;
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Baseline_BarePdfLoop)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BatchNotesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_BatchNotesToPdf/iterations:3/real_time", "BM_Baseline_BarePdfLoop/iterations:3/real_time"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
