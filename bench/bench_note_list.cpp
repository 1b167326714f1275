// The first note list of the note window on a large database: the first rows
// and the footers of the default period "本  年", against the same rows and
// sums read by bare statements (the baseline). Also a product condition,
// which has to look into the lines.
//
//   bench_note_list [--notes N] [--plans]   (default 200000 notes; the data
//   folder is built once per run; --plans prints how the engine runs the
//   list's statements first)
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "maintenance/DemoData.h"
#include "notes/ui/NoteListPanel.h"
#include "notes/NoteListQuery.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "widgets/LazySqlModel.h"
#include "core/Prompter.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 200000;

using Fixture = bench::NoteBenchFixture;

Fixture& fixture()
{
    static Fixture* f = [] {
        DemoDataOptions options;
        options.notes = gNotes;
        return new Fixture(options, Prompter::Answer::Ok);
    }();
    return *f;
}

constexpr int kFirstChunk = 256;

NoteListConditions thisYear()
{
    NoteListConditions c;
    c.setPeriods(NotePeriod::ThisYear);
    return c;
}

QVariantList yearBounds(Database& db)
{
    const DateRange r = PeriodRange(NotePeriod::ThisYear);
    return {db.dialect().toDb(r.from.startOfDay()), db.dialect().toDb(r.to.addDays(1).startOfDay())};
}

int drain(QSqlQuery& q)
{
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// The first rows and the sums written by hand, the statement the list needs at least.
void BM_Baseline_BareFirstRowsAndFooters(benchmark::State& state)
{
    Database& db = fixture().store->main();
    const QVariantList bounds = yearBounds(db);
    for (auto _ : state) {
        QSqlQuery rows = db.query(QStringLiteral("SELECT * FROM xsfh WHERE orderdate >= ? AND orderdate < ? "
                                                 "AND makedate >= ? AND makedate < ? AND zf = 0 "
                                                 "ORDER BY sid LIMIT ?"),
                                  QVariantList(bounds) << bounds << kFirstChunk);
        benchmark::DoNotOptimize(drain(rows));
        QSqlQuery sums = db.query(QStringLiteral("SELECT COUNT(*), SUM(Total), SUM(cbtotal), SUM(lrtotal), "
                                                 "SUM(fYHMoney), SUM(fYSMoney), SUM(fYFMoney), SUM(fWSMoney) "
                                                 "FROM xsfh WHERE orderdate >= ? AND orderdate < ? "
                                                 "AND makedate >= ? AND makedate < ? AND zf = 0"),
                                  QVariantList(bounds) << bounds);
        benchmark::DoNotOptimize(drain(sums));
    }
}

// The list's own path: the statement of the conditions, read by the lazy
// model's first chunk, and the footers computed by the database.
void BM_NoteList_FirstRowsAndFooters(benchmark::State& state)
{
    Database& db = fixture().store->main();
    const NoteListConditions c = thisYear();
    LazySqlModel model(db);
    for (auto _ : state) {
        const NoteListStatement s = BuildNoteListStatement(db.dialect(), c);
        model.setQuery(s.select, s.params, NoteListStatement::orderColumn());
        benchmark::DoNotOptimize(model.rowCount());
        benchmark::DoNotOptimize(QueryNoteListTotals(db, c).notes);
    }
    state.counters["notes"] = double(QueryNoteListTotals(db, c).notes);
}

// The whole first query of the window's panel, grid and footers included.
void BM_NoteListPanel_FirstQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    NoteListPanel panel(*f.services);
    for (auto _ : state) {
        panel.runFirstQuery();
        benchmark::DoNotOptimize(panel.currentCode());
    }
}

void BM_Baseline_BareProductCondition(benchmark::State& state)
{
    Database& db = fixture().store->main();
    const QVariantList bounds = yearBounds(db);
    for (auto _ : state) {
        QSqlQuery rows = db.query(QStringLiteral("SELECT DISTINCT a.* FROM xsfh a LEFT JOIN xsfh_content b "
                                                 "ON a.code = b.mainform WHERE a.orderdate >= ? AND a.orderdate < ? "
                                                 "AND a.zf = 0 AND b.itemcode LIKE ? ORDER BY a.sid LIMIT ?"),
                                  QVariantList(bounds) << QStringLiteral("%0001%") << kFirstChunk);
        benchmark::DoNotOptimize(drain(rows));
    }
}

NoteListConditions productThisYear()
{
    NoteListConditions c;
    c.orderPeriod = NotePeriod::ThisYear;
    const DateRange r = PeriodRange(NotePeriod::ThisYear);
    c.orderFrom = r.from;
    c.orderTo = r.to;
    c.itemCode = QStringLiteral("0001");
    return c;
}

void BM_NoteList_ProductCondition(benchmark::State& state)
{
    Database& db = fixture().store->main();
    const NoteListConditions c = productThisYear();
    LazySqlModel model(db);
    for (auto _ : state) {
        const NoteListStatement s = BuildNoteListStatement(db.dialect(), c);
        model.setQuery(s.select, s.params, NoteListStatement::orderColumn());
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void printPlans()
{
    Database& db = fixture().store->main();
    const NoteListConditions c = thisYear();
    const NoteListStatement rows = BuildNoteListStatement(db.dialect(), c);
    const NoteListStatement sums = BuildNoteListTotalsStatement(db.dialect(), c);
    const NoteListStatement product = BuildNoteListStatement(db.dialect(), productThisYear());
    // The statements as the lazy model sends its first chunk, and the footers.
    const auto firstChunk = [](const NoteListStatement& s) {
        return QStringLiteral("SELECT * FROM (%1) AS qm_rows ORDER BY sid LIMIT 256 OFFSET 0").arg(s.select);
    };
    const QList<QPair<QString, QVariantList>> statements = {
        {firstChunk(rows), rows.params},
        {sums.select, sums.params},
        {firstChunk(product), product.params},
    };
    const QString explain = db.dialect().isPostgres() ? QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    for (const auto& s : statements) {
        std::fprintf(stderr, "%s\n", qPrintable(s.first));
        // The PostgreSQL driver prepares statements with values, and EXPLAIN
        // cannot be prepared: the values go into the text instead.
        QString sql = s.first;
        QVariantList params = s.second;
        if (db.dialect().isPostgres()) {
            for (const QVariant& v : std::as_const(params)) {
                const QVariant value = db.dialect().toDb(v);
                const QString literal = value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QDateTime
                                            ? QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'')
                                            : value.toString();
                sql.replace(sql.indexOf(QLatin1Char('?')), 1, literal);
            }
            params.clear();
        }
        QSqlQuery q = db.query(explain + sql, params);
        while (q.next())
            std::fprintf(stderr, "  %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
    }
}

} // namespace

BENCHMARK(BM_Baseline_BareFirstRowsAndFooters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteList_FirstRowsAndFooters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteListPanel_FirstQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareProductCondition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteList_ProductCondition)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool plans = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--plans") == 0)
            plans = true;
    }
    benchmark::Initialize(&argc, argv);
    if (plans)
        printPlans();
    bench::BaselineRatioReporter reporter(
        {{"BM_NoteList_FirstRowsAndFooters", "BM_Baseline_BareFirstRowsAndFooters"},
         {"BM_NoteListPanel_FirstQuery", "BM_Baseline_BareFirstRowsAndFooters"},
         {"BM_NoteList_ProductCondition", "BM_Baseline_BareProductCondition"}});
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
