// How long the number of a new note takes on a large database, against the
// plainest statement that reads the same index (the baseline).
//
//   bench_numbering [--notes N]   (default 200000; QUILLMARK_BENCH_PG=libpq
//                                  keywords of an empty database adds PostgreSQL)
#include "BaselineRatio.h"
#include "maintenance/DemoData.h"
#include "store/BillNumbering.h"
#include "store/Database.h"
#include "store/SchemaManager.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 200000;

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

Database& sqliteDatabase()
{
    static Fixture f = [] {
        Fixture fx;
        fx.db = Database::openSqlite(fx.dir.filePath("SalesDB.db"));
        SchemaManager::ensure(*fx.db, SchemaManager::Kind::Main);
        DemoDataOptions options;
        options.notes = gNotes;
        options.linesPerNote = 1;
        DemoData::generate(*fx.db, options);
        return fx;
    }();
    return *f.db;
}

Database* postgresDatabase()
{
    static std::unique_ptr<Database> db = []() -> std::unique_ptr<Database> {
        const auto server = ConnectionSettings::parseServer(qEnvironmentVariable("QUILLMARK_BENCH_PG"));
        if (!server)
            return nullptr;
        auto pg = Database::openPostgres(*server);
        SchemaManager::ensure(*pg, SchemaManager::Kind::Main);
        if (DemoData::isEmpty(*pg)) {
            DemoDataOptions options;
            options.notes = gNotes;
            options.linesPerNote = 1;
            DemoData::generate(*pg, options);
        }
        return pg;
    }();
    return db.get();
}

Database* engine(int which)
{
    return which == 0 ? &sqliteDatabase() : postgresDatabase();
}

void setMode(Database& db, const char* mode)
{
    Settings(db).set(1012, QString::fromLatin1(mode));
}

void BM_Baseline_MaxCodeThisMonth(benchmark::State& state)
{
    Database* db = engine(int(state.range(0)));
    if (!db)
        return state.SkipWithError("no PostgreSQL database (QUILLMARK_BENCH_PG)");
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            db->scalar("SELECT MAX(code) FROM Xsfh WHERE makedate >= ? AND makedate < ?", {first, first.addMonths(1)}));
}

void BM_NextBillCode(benchmark::State& state, const char* mode)
{
    Database* db = engine(int(state.range(0)));
    if (!db)
        return state.SkipWithError("no PostgreSQL database (QUILLMARK_BENCH_PG)");
    setMode(*db, mode);
    for (auto _ : state)
        benchmark::DoNotOptimize(NextBillCode(*db, "1012", "A", "xsfh"));
}

} // namespace

BENCHMARK(BM_Baseline_MaxCodeThisMonth)->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NextBillCode, monthly, "2")->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NextBillCode, daily, "3")->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NextBillCode, never, "1")->Arg(0)->Arg(1)->ArgName("pg")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--notes") == 0)
            gNotes = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter({{"BM_NextBillCode/never/pg:0", "BM_NextBillCode/monthly/pg:0"},
                                           {"BM_NextBillCode/daily/pg:0", "BM_NextBillCode/monthly/pg:0"},
                                           {"BM_NextBillCode/never/pg:1", "BM_NextBillCode/monthly/pg:1"},
                                           {"BM_NextBillCode/daily/pg:1", "BM_NextBillCode/monthly/pg:1"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
