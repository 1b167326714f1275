// Batch work on a note database: marking 10 000 notes "已收款" through the
// batch path against one bare UPDATE of the same notes (the baseline), and
// signing back 500 scanned numbers against bare updates of them. The goals:
// the 10 000 marks in under 2 s, the 500 sign-backs in under 1 s.
//
//   bench_batch [--notes N]   (default 20000 notes of 10 lines)
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "notes/NoteBatch.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 20000;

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

QStringList codes(int count)
{
    QStringList result;
    QSqlQuery q = fixture().store->main().query(QStringLiteral("SELECT code FROM Xsfh ORDER BY sid LIMIT ?"), {count});
    while (q.next())
        result << q.value(0).toString();
    return result;
}

void clearMarks()
{
    fixture().store->main().exec(QStringLiteral("UPDATE Xsfh SET sk = 0, skman = NULL, skrq = NULL, "
                                                "sh = 0, shman = NULL, shrq = NULL"));
}

void BM_Baseline_BareMarkPaid(benchmark::State& state)
{
    const QStringList list = codes(int(state.range(0)));
    Database& db = fixture().store->main();
    for (auto _ : state) {
        state.PauseTiming();
        clearMarks();
        state.ResumeTiming();
        Transaction t(db);
        for (qsizetype i = 0; i < list.size(); i += 400) {
            const QStringList chunk = list.mid(i, 400);
            QVariantList params = {QStringLiteral("张三"), QDateTime::currentDateTime()};
            for (const QString& c : chunk)
                params << c;
            db.exec(QStringLiteral("UPDATE Xsfh SET sk = -1, skman = ?, skrq = ? WHERE code IN (%1)")
                        .arg(QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    params);
        }
        t.commit();
    }
}

void BM_BatchMarkPaid(benchmark::State& state)
{
    const QStringList list = codes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        clearMarks();
        state.ResumeTiming();
        NoteBatch::apply(*fixture().services, BatchAction::Paid, list, QStringLiteral("送货开单"));
    }
}

void BM_Baseline_BareSignBack(benchmark::State& state)
{
    const QStringList list = codes(int(state.range(0)));
    Database& db = fixture().store->main();
    for (auto _ : state) {
        state.PauseTiming();
        clearMarks();
        state.ResumeTiming();
        Transaction t(db);
        for (const QString& c : list)
            db.exec(QStringLiteral("UPDATE Xsfh SET sh = -1, shman = ?, shrq = ? WHERE code = ?"),
                    {QStringLiteral("张三"), QDateTime::currentDateTime(), c});
        t.commit();
    }
}

void BM_BatchSignBack(benchmark::State& state)
{
    const QStringList list = codes(int(state.range(0)));
    QList<BatchSignBack::Entry> entries;
    for (const QString& c : list)
        entries.append({c, QDateTime::currentDateTime()});
    for (auto _ : state) {
        state.PauseTiming();
        clearMarks();
        state.ResumeTiming();
        // As the window does: each number looked up when scanned, then all signed back.
        for (const QString& c : list)
            benchmark::DoNotOptimize(BatchSignBack::lookup(fixture().store->main(), c).refusal.has_value());
        BatchSignBack::apply(fixture().store->main(), entries, QStringLiteral("张三"));
    }
}

} // namespace

BENCHMARK(BM_Baseline_BareMarkPaid)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchMarkPaid)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Baseline_BareSignBack)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BatchSignBack)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_BatchMarkPaid/10000/iterations:3", "BM_Baseline_BareMarkPaid/10000/iterations:3"},
        {"BM_BatchSignBack/500/iterations:3", "BM_Baseline_BareSignBack/500/iterations:3"}});
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
