// A batch of 1 000 delivery notes of 10 lines through the shipped note
// template (seven lines to a form, so two pages a note), from the range
// query to the finished PDF, against a bare QPdfWriter loop that reads the
// same notes and draws the same texts (the baseline): every text of every
// page the template fills, at its place and in its font, with one
// drawText each and nothing else (no layout, frames or bar code). Pages per
// second are reported for both; the goals: at least 150 pages/s, and at
// least half the bare loop's rate.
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
#include "report/TextBoxLayout.h"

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

Fixture &fixture() {
  static Fixture *f = [] {
    DemoDataOptions options;
    options.notes = gNotes;
    options.linesPerNote = 10;
    return new Fixture(options, Prompter::Answer::Yes);
  }();
  return *f;
}

// The range of the batch: 1 000 consecutive numbers from the middle of the
// data.
struct Range {
  QString from;
  QString to;
};
Range batchRange() {
  Database &db = fixture().store->main();
  const QString codeOrder = db.dialect().isPostgres()
                                ? QStringLiteral("code COLLATE \"C\"")
                                : QStringLiteral("code");
  const int offset = std::max(
      0,
      int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh")).toInt() / 2));
  QSqlQuery q = db.query(
      QStringLiteral("SELECT code FROM Xsfh ORDER BY %1 LIMIT ? OFFSET ?")
          .arg(codeOrder),
      {kBatch, offset});
  QStringList codes;
  while (q.next())
    codes << q.value(0).toString();
  return {codes.value(0), codes.value(codes.size() - 1)};
}

const NoteTemplateRow &noteTemplate() {
  static const NoteTemplateRow row = [] {
    const QString path = fixture().store->templateDatabasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    DataStore::openTemplateDatabase(path);
    NoteTemplateStore templates(path);
    return templates.defaultRow(QStringLiteral("A")).value();
  }();
  return row;
}

QString pdfPath(const char *name) {
  return fixture().dir.filePath(QString::fromLatin1(name));
}

// The texts of the batch's pages as the template fills them, gathered once
// before the baseline runs.
struct PageTexts {
  QSizeF size; // mm
  struct Text {
    QPointF at; // mm, the box's top left
    QString text;
    report::PageFont font;
  };
  std::vector<Text> texts;
};

struct TextCollector : report::PageSink {
  std::vector<PageTexts> pages;
  bool addPage(const report::PreparedPage &page) override {
    PageTexts texts;
    texts.size = page.size;
    for (const report::PagePrimitive &item : page.items)
      if (item.kind == report::PagePrimitive::Kind::Text &&
          !item.text.isEmpty())
        texts.texts.push_back({item.rect.topLeft(), item.text, item.font});
    pages.push_back(std::move(texts));
    return true;
  }
};

bool FillBatch(const QStringList &codes, report::PageSink &sink,
               QString *error);

const std::vector<PageTexts> &batchTexts() {
  static const std::vector<PageTexts> pages = [] {
    BatchNoteSelection selection;
    const Range range = batchRange();
    selection.from = range.from;
    selection.to = range.to;
    TextCollector collector;
    FillBatch(SelectBatchNotes(fixture().store->main(), selection), collector,
              nullptr);
    return collector.pages;
  }();
  return pages;
}

void BM_Baseline_BarePdfLoop(benchmark::State &state) {
  const Range range = batchRange();
  const std::vector<PageTexts> &pages = batchTexts();
  Database &db = fixture().store->main();
  for (auto _ : state) {
    // The same notes and lines read, as the batch reads them.
    QSqlQuery q =
        db.query(QStringLiteral("SELECT a.code, a.clientname, a.address, "
                                "a.tel, a.orderdate, b.itemcode, b.itemname, "
                                "b.spec, b.unit, b.countt, b.price, b.money "
                                "FROM xsfh a INNER JOIN xsfh_content b ON "
                                "a.code = b.mainform WHERE a.code BETWEEN ? "
                                "AND ? ORDER BY a.code, b.sid"),
                 {range.from, range.to});
    QStringList read;
    while (q.next())
      for (int c = 0; c < 12; ++c)
        read << q.value(c).toString();
    benchmark::DoNotOptimize(read);

    QPdfWriter writer(pdfPath("bare.pdf"));
    writer.setResolution(1200);
    QPainter painter;
    const double mm = 1200 / 25.4;
    std::optional<report::PageFont> current;
    bool first = true;
    for (const PageTexts &page : pages) {
      writer.setPageSize(QPageSize(page.size, QPageSize::Millimeter));
      if (first) {
        painter.begin(&writer);
        first = false;
      } else {
        writer.newPage();
      }
      for (const PageTexts::Text &t : page.texts) {
        if (current != t.font) {
          current = t.font;
          QFont font(report::ResolveFontFamily(t.font.family));
          font.setPointSizeF(t.font.pointSize);
          font.setBold(t.font.bold);
          painter.setFont(font);
        }
        painter.drawText(
            QPointF(t.at.x() * mm,
                    t.at.y() * mm + painter.fontMetrics().ascent()),
            t.text);
      }
    }
    painter.end();
  }
  state.counters["pages/s"] = benchmark::Counter(
      double(pages.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The batch through the engine into the sink, as the batch window fills its
// preview or PDF.
bool FillBatch(const QStringList &codes, report::PageSink &sink,
               QString *error) {
  const NoteTemplateRow &row = noteTemplate();
  Database &db = fixture().store->main();
  Services &services = *fixture().services;
  report::ReportVariables variables;
  NotePrintData::setSessionVariables(variables, db);
  report::ReportEngine engine;
  engine.setVariables(&variables);
  if (!LoadNoteTemplate(engine, row, services.settings(),
                        fixture().store->companyName(), {}, error))
    return false;
  return sink.begin() &&
         AppendBatchNotes(db, engine, variables, codes, false, sink, error) &&
         sink.finish();
}

void BM_BatchNotesToPdf(benchmark::State &state) {
  const Range range = batchRange();
  int pages = 0;
  for (auto _ : state) {
    BatchNoteSelection selection;
    selection.from = range.from;
    selection.to = range.to;
    const QStringList codes =
        SelectBatchNotes(fixture().store->main(), selection);
    report::PdfPageSink sink(pdfPath("batch.pdf"));
    sink.setTitle(noteTemplate().name);
    QString error;
    if (!FillBatch(codes, sink, &error)) {
      state.SkipWithError(
          qPrintable(error.isEmpty() ? sink.errorText() : error));
      return;
    }
    pages = sink.pageCount();
  }
  state.counters["pages/s"] = benchmark::Counter(
      double(pages), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_Baseline_BarePdfLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_BatchNotesToPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--notes") == 0)
      gNotes = std::atoi(argv[i + 1]);
  benchmark::Initialize(&argc, argv);
  bench::BaselineRatioReporter reporter(
      std::vector<std::pair<std::string, std::string>>{
          {"BM_BatchNotesToPdf/iterations:3/real_time",
           "BM_Baseline_BarePdfLoop/iterations:3/real_time"}});
  // The data is made before any timing: no baseline pays for it.
  fixture();
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
