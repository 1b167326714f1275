// The product and the customer window on a large catalogue: opening the list
// (the first rows of the lazy model, and the whole window), the quick search
// by code and by name, and the rename of a product code that many note lines
// use, each against bare statements that read or write the same rows (the
// baseline) in the same run.
//
//   bench_masterdata [--products N] [--customers N] [--lines N] [--plans]
//   (defaults 100000, 20000 and 50000 lines of the renamed product; --plans
//   prints how the engine runs the window's statements first)
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL; QUILLMARK_BENCH_DIR keeps the data folder.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "maintenance/DemoData.h"
#include "masterdata/MasterRecordController.h"
#include "masterdata/ui/TFClient.h"
#include "masterdata/ui/TFProduct.h"
#include "store/BatchInsert.h"
#include "store/Database.h"
#include "widgets/DataGrid.h"
#include "widgets/LazySqlModel.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace qm;

namespace {

int gProducts = 100000;
int gCustomers = 20000;
int gLines = 50000;

constexpr int kFirstChunk = 256;
const QString kBusyProduct = QStringLiteral("CP-BUSY");
const QString kRenamedProduct = QStringLiteral("CP-BUSY-2");

// The catalogue, and one product that gLines note lines and a few
// quotations use.
bench::NoteBenchFixture& fixture()
{
    static bench::NoteBenchFixture* f = [] {
        DemoDataOptions options;
        options.notes = 0;
        options.products = gProducts;
        options.customers = gCustomers;
        auto* made = new bench::NoteBenchFixture(options, Prompter::Answer::Yes);
        Database& db = made->store->main();
        if (!db.scalar(QStringLiteral("SELECT 1 FROM Xsfh_Content LIMIT 1")).isValid()) {
            Transaction tx(db);
            db.exec(QStringLiteral("INSERT INTO ItemCode (code, name, spec, unit, color, parent, tysj, Flags) "
                                   "VALUES (?, '外六角螺栓', 'M8×40', '个', '本色', '紧固件', 0.45, -1)"),
                    {kBusyProduct});
            BatchInsert lines(db, QStringLiteral("Xsfh_Content"),
                              {"mainform", "itemcode", "itemname", "spec", "color", "unit", "TypeName", "countt"},
                              BatchInsert::rowsPerStatementFor(8));
            for (int i = 0; i < gLines; ++i)
                lines.add({QStringLiteral("XSD-BENCH-%1").arg(i / 5, 6, 10, QLatin1Char('0')), kBusyProduct,
                           QStringLiteral("外六角螺栓"), QStringLiteral("M8×40"), QStringLiteral("本色"),
                           QStringLiteral("个"), QStringLiteral("紧固件"), 100});
            lines.flush();
            for (int i = 1; i <= 20; ++i)
                db.exec(QStringLiteral("INSERT INTO tQuotation (fCCode, fPCode, fPName, fPrice) VALUES (?, ?, ?, 0.4)"),
                        {QStringLiteral("KH%1").arg(i, 6, 10, QLatin1Char('0')), kBusyProduct, QStringLiteral("外六角螺栓")});
            tx.commit();
            db.exec(QStringLiteral("ANALYZE"));
        }
        return made;
    }();
    return *f;
}

Database& db()
{
    return fixture().store->main();
}

int drain(QSqlQuery& q)
{
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

// ---- opening the list

void bareFirstRows(benchmark::State& state, const char* table)
{
    for (auto _ : state) {
        QSqlQuery q = db().query(QStringLiteral("SELECT * FROM %1 ORDER BY code LIMIT ?").arg(QLatin1String(table)),
                                 {kFirstChunk});
        benchmark::DoNotOptimize(drain(q));
    }
}

void BM_Baseline_BareFirstProducts(benchmark::State& state)
{
    bareFirstRows(state, "ItemCode");
}
void BM_Baseline_BareFirstCustomers(benchmark::State& state)
{
    bareFirstRows(state, "Client");
}

// The controller's statement read by the lazy model, as the window's list.
void listFirstRows(benchmark::State& state, const MasterRecordKind& kind, const QStringList& search = {})
{
    MasterRecordController controller(*fixture().services, kind);
    LazySqlModel model(db());
    for (auto _ : state) {
        const BoundStatement s = controller.listStatement(search);
        model.setQuery(s.sql, s.params);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = model.rowCount();
}

void BM_ProductList_FirstRows(benchmark::State& state)
{
    listFirstRows(state, MasterRecordKind::products());
}
void BM_CustomerList_FirstRows(benchmark::State& state)
{
    listFirstRows(state, MasterRecordKind::customers());
}

// The whole window built and shown: layouts, settings, pick lists, the
// list, the first record and its quotations.
template <class Window>
void windowOpens(benchmark::State& state)
{
    for (auto _ : state) {
        auto* w = new Window(*fixture().services);
        w->show();
        benchmark::DoNotOptimize(w->grid()->currentRow());
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

void BM_ProductWindow_Open(benchmark::State& state)
{
    windowOpens<TFProduct>(state);
}
void BM_CustomerWindow_Open(benchmark::State& state)
{
    windowOpens<TFClient>(state);
}

// ---- quick search: a code found once at the end of the table (every row
// is looked at) and a part of a name many rows share

struct Search {
    const char* column;
    const char* text;
};

const Search kProductCode{"code", "099999"};
const Search kProductName{"name", "螺丝刀"};
const Search kCustomerCode{"code", "19999"};
const Search kCustomerName{"name", "华美"};

void bareSearch(benchmark::State& state, const char* table, const Search& search)
{
    // The least a contained text needs on both engines: a match without case.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE lower(%2) LIKE ? ORDER BY code LIMIT ?")
                            .arg(QLatin1String(table), QLatin1String(search.column));
    const QString pattern = QLatin1Char('%') + QString::fromUtf8(search.text).toLower() + QLatin1Char('%');
    for (auto _ : state) {
        QSqlQuery q = db().query(sql, {pattern, kFirstChunk});
        benchmark::DoNotOptimize(drain(q));
    }
}

void BM_Baseline_BareProductCode(benchmark::State& state)
{
    bareSearch(state, "ItemCode", kProductCode);
}
void BM_Baseline_BareProductName(benchmark::State& state)
{
    bareSearch(state, "ItemCode", kProductName);
}
void BM_Baseline_BareCustomerCode(benchmark::State& state)
{
    bareSearch(state, "Client", kCustomerCode);
}
void BM_Baseline_BareCustomerName(benchmark::State& state)
{
    bareSearch(state, "Client", kCustomerName);
}

// Enter in a quick-search box of the open window: the list, its first
// record and that record's quotations.
template <class Window>
void windowSearch(benchmark::State& state, const Search& search)
{
    Window w(*fixture().services);
    w.show();
    auto* box = w.template findChild<QLineEdit*>(QStringLiteral("Search_") + QLatin1String(search.column));
    for (auto _ : state) {
        state.PauseTiming();
        box->clear();
        w.runQuery(); // back on the whole list, as between two searches
        box->setText(QString::fromUtf8(search.text));
        state.ResumeTiming();
        w.runQuery();
        benchmark::DoNotOptimize(w.grid()->currentRow());
    }
}

void BM_ProductWindow_SearchCode(benchmark::State& state)
{
    windowSearch<TFProduct>(state, kProductCode);
}
void BM_ProductWindow_SearchName(benchmark::State& state)
{
    windowSearch<TFProduct>(state, kProductName);
}
void BM_CustomerWindow_SearchCode(benchmark::State& state)
{
    windowSearch<TFClient>(state, kCustomerCode);
}
void BM_CustomerWindow_SearchName(benchmark::State& state)
{
    windowSearch<TFClient>(state, kCustomerName);
}

// ---- the rename of a busy product code, back and forth

QString gCurrentCode = kBusyProduct;

QString nextCode()
{
    return gCurrentCode == kBusyProduct ? kRenamedProduct : kBusyProduct;
}

void BM_Baseline_BareRename(benchmark::State& state)
{
    for (auto _ : state) {
        const QString to = nextCode();
        Transaction tx(db());
        db().exec(QStringLiteral("UPDATE Xsfh_Content SET itemcode = ?, itemname = ?, spec = ?, color = ?, unit = ?, "
                                 "TypeName = ? WHERE itemcode = ?"),
                  {to, QStringLiteral("外六角螺栓"), QStringLiteral("M8×40"), QStringLiteral("本色"),
                   QStringLiteral("个"), QStringLiteral("紧固件"), gCurrentCode});
        db().exec(QStringLiteral("UPDATE tQuotation SET fPCode = ? WHERE fPCode = ?"), {to, gCurrentCode});
        db().exec(QStringLiteral("UPDATE ItemCode SET code = ? WHERE code = ?"), {to, gCurrentCode});
        tx.commit();
        gCurrentCode = to;
    }
}

// The store's save of an edited product whose code changed: the product,
// its note lines and its quotations in one transaction.
void BM_ProductRename(benchmark::State& state)
{
    MasterRecordStore products(db(), MasterRecordKind::products());
    for (auto _ : state) {
        const QString to = nextCode();
        state.PauseTiming();
        MasterRecord record = *products.read(gCurrentCode);
        record.insert(QStringLiteral("code"), to);
        state.ResumeTiming();
        products.update(gCurrentCode, record);
        gCurrentCode = to;
    }
    state.counters["lines"] = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh_Content WHERE itemcode = ?"),
                                          {gCurrentCode}).toDouble();
}

void printPlans()
{
    MasterRecordController products(*fixture().services, MasterRecordKind::products());
    QList<BoundStatement> statements;
    for (const QStringList& search : {QStringList{}, QStringList{QString::fromUtf8(kProductCode.text)},
                                      QStringList{QString(), QString::fromUtf8(kProductName.text)}})
        statements << products.listStatement(search);
    const bool pg = db().dialect().isPostgres();
    for (BoundStatement s : statements) {
        s.sql = QStringLiteral("SELECT * FROM (%1) AS qm_rows LIMIT %2 OFFSET 0").arg(s.sql).arg(kFirstChunk);
        std::fprintf(stderr, "%s\n", qPrintable(s.sql));
        // EXPLAIN cannot be prepared on the server: values go into the text there.
        if (pg) {
            for (const QVariant& v : std::as_const(s.params))
                s.sql.replace(s.sql.indexOf(QLatin1Char('?')), 1,
                              QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''));
            s.params.clear();
        }
        QSqlQuery q = db().query((pg ? QStringLiteral("EXPLAIN ANALYZE ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + s.sql,
                                 s.params);
        while (q.next())
            std::fprintf(stderr, "  %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
    }
}

} // namespace

BENCHMARK(BM_Baseline_BareFirstProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductList_FirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductWindow_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareFirstCustomers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerList_FirstRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerWindow_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareProductCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductWindow_SearchCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareProductName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductWindow_SearchName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareCustomerCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerWindow_SearchCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareCustomerName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerWindow_SearchName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductRename)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bool plans = false;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--products") == 0)
            gProducts = std::atoi(argv[i + 1]);
        if (i + 1 < argc && std::strcmp(argv[i], "--customers") == 0)
            gCustomers = std::atoi(argv[i + 1]);
        if (i + 1 < argc && std::strcmp(argv[i], "--lines") == 0)
            gLines = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--plans") == 0)
            plans = true;
    }
    benchmark::Initialize(&argc, argv);
    if (plans)
        printPlans();
    bench::BaselineRatioReporter reporter({
        {"BM_ProductList_FirstRows", "BM_Baseline_BareFirstProducts"},
        {"BM_ProductWindow_Open", "BM_Baseline_BareFirstProducts"},
        {"BM_CustomerList_FirstRows", "BM_Baseline_BareFirstCustomers"},
        {"BM_CustomerWindow_Open", "BM_Baseline_BareFirstCustomers"},
        {"BM_ProductWindow_SearchCode", "BM_Baseline_BareProductCode"},
        {"BM_ProductWindow_SearchName", "BM_Baseline_BareProductName"},
        {"BM_CustomerWindow_SearchCode", "BM_Baseline_BareCustomerCode"},
        {"BM_CustomerWindow_SearchName", "BM_Baseline_BareCustomerName"},
        {"BM_ProductRename", "BM_Baseline_BareRename"},
    });
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
