// Importing a product sheet: a workbook of 20 000 products with the standard
// titles, read and imported as the import window and `quillmark-cli import`
// do, against the same rows written by one bare prepared insert in one
// transaction (the baseline). The goal is under 5 s on SQLite and under
// 10 s on PostgreSQL for the whole import, the reading included.
//
//   bench_import [--rows N]
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "exchange/MasterImport.h"
#include "exchange/SpreadsheetReader.h"
#include "store/Database.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstring>

using namespace qm;

namespace {

int gRows = 20000;

struct ImportFixture {
    QTemporaryDir dir;
    std::unique_ptr<DataStore> store;
    QString workbook;

    ImportFixture()
    {
        store = DataStore::create(DataFolder(dir.filePath(QStringLiteral("data"))));
        workbook = dir.filePath(QStringLiteral("products.xlsx"));
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(workbook.toUtf8().constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "产品");
        const char* titles[] = {"产品编号", "产品名称", "规格", "颜色", "类别", "单位", "预售价", "成本价", "备注"};
        for (int c = 0; c < 9; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
        for (int r = 1; r <= gRows; ++r) {
            const QByteArray code = QStringLiteral("P%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8();
            const QByteArray name = QStringLiteral("不锈钢六角螺栓%1号").arg(r).toUtf8();
            worksheet_write_string(sheet, lxw_row_t(r), 0, code.constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 1, name.constData(), nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 2, "M8×40", nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 3, r % 2 ? "银" : "黑", nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 4, "紧固件", nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 5, "个", nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 6, 1.25 + r % 100, nullptr);
            worksheet_write_number(sheet, lxw_row_t(r), 7, 0.8 + r % 50, nullptr);
            worksheet_write_string(sheet, lxw_row_t(r), 8, "常用", nullptr);
        }
        workbook_close(book);
    }

    void clear() { store->main().exec(QStringLiteral("DELETE FROM ItemCode")); }
};

ImportFixture& fixture()
{
    static ImportFixture* f = new ImportFixture;
    return *f;
}

QList<QStringList> readSheet(const QString& file)
{
    QString error;
    auto reader = SpreadsheetReader::open(file, &error);
    auto rows = reader ? reader->rows(0, &error) : std::nullopt;
    if (!rows)
        qFatal("%s", qPrintable(error));
    return *rows;
}

void BM_Baseline_BareInserts(benchmark::State& state)
{
    ImportFixture& f = fixture();
    QList<QStringList> rows = readSheet(f.workbook);
    rows.removeFirst();
    Database& db = f.store->main();
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        Transaction t(db);
        for (const QStringList& r : rows)
            db.exec(QStringLiteral("INSERT INTO ItemCode (code, name, spec, color, parent, unit, tysj, cbj, bz, spell, Flags) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1)"),
                    {r[0], r[1], r[2], r[3], r[4], r[5], r[6].toDouble(), r[7].toDouble(), r[8], QStringLiteral("BXG")});
        t.commit();
    }
    state.counters["rows"] = double(rows.size());
}

void BM_ImportProductSheet(benchmark::State& state)
{
    ImportFixture& f = fixture();
    int imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        const QList<QStringList> sheet = readSheet(f.workbook);
        const QStringList titles = sheet.value(0);
        const auto outcome = MasterImport::run(f.store->main(), ImportTarget::Products,
                                               MasterImport::autoMatch(ImportTarget::Products, titles),
                                               MasterImport::DataRows(sheet));
        imported = outcome.imported;
    }
    state.counters["rows"] = imported;
}

void BM_ReadSheetOnly(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readSheet(fixture().workbook).size());
}

} // namespace

BENCHMARK(BM_Baseline_BareInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportProductSheet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadSheetOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0)
            gRows = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter(
        std::vector<std::pair<std::string, std::string>>{{"BM_ImportProductSheet/iterations:3", "BM_Baseline_BareInserts/iterations:3"}});
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
