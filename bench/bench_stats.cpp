// The delivery statistics on a large database: each grouped view over a whole
// year (the summary read to its last row) and the detail refresh of its
// largest summary row, against bare statements of the same grouping and the
// same lines in the same run (the baselines). The goal: within 1.5 times the
// baseline.
//
//   bench_stats [--notes N] [--plans]   (default 200000 notes of 10 lines;
//   --plans prints how SQLite runs each view's statements first)
//
// With QUILLMARK_DB set to the libpq keywords of an empty PostgreSQL database
// the same run measures PostgreSQL.
#include "BaselineRatio.h"
#include "NoteBenchFixture.h"
#include "statistics/StatQueries.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace qm;

namespace {

int gNotes = 200000;
bool gPlans = false;

using Fixture = bench::NoteBenchFixture;

Fixture& fixture()
{
    static Fixture* f = [] {
        DemoDataOptions options;
        options.notes = gNotes;
        options.linesPerNote = 10;
        return new Fixture(options, Prompter::Answer::Ok);
    }();
    return *f;
}

Database& db()
{
    return fixture().store->main();
}

// The calendar year holding the most notes.
int busiestYear()
{
    static const int year = [] {
        const QString y = db().dialect().year(QStringLiteral("orderdate"));
        return db()
            .scalar(QStringLiteral("SELECT %1 FROM Xsfh GROUP BY %1 ORDER BY COUNT(*) DESC LIMIT 1").arg(y))
            .toInt();
    }();
    return year;
}

ReportCondition wholeYear()
{
    ReportCondition c;
    c.from = QDate(busiestYear(), 1, 1);
    c.to = QDate(busiestYear(), 12, 31);
    return c;
}

const StatView kViews[] = {StatView::Customer,       StatView::Product,        StatView::Salesman,
                           StatView::Vehicle,        StatView::CustomerMonths, StatView::SalesmanMonths,
                           StatView::Day,            StatView::Month};

// Reads every row and every value, as a grid or a template does.
int drain(QSqlQuery& q)
{
    int rows = 0;
    while (q.next()) {
        const int columns = q.record().count();
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
        ++rows;
    }
    return rows;
}

// The bare statements: the same grouping written plainly for one engine,
// the year's bounds bound, no pick-list join, no aliases.
StatQuery bareSummary(StatView view)
{
    const Dialect& d = db().dialect();
    const QVariantList bounds = {d.toDb(QDate(busiestYear(), 1, 1).startOfDay()),
                                 d.toDb(QDate(busiestYear() + 1, 1, 1).startOfDay())};
    const QString notes = QStringLiteral(" FROM xsfh a WHERE a.orderdate >= ? AND a.orderdate < ? AND a.zf = 0");
    const QString lines = QStringLiteral(" FROM xsfh a JOIN xsfh_content b ON a.code = b.mainform"
                                         " WHERE a.orderdate >= ? AND a.orderdate < ? AND a.zf = 0");
    const QString year = d.year(QStringLiteral("a.orderdate"));
    const QString month = d.month(QStringLiteral("a.orderdate"));
    QString months;
    for (int m = 1; m <= 12; ++m)
        months += QStringLiteral(", SUM(CASE WHEN %1 = %2 THEN a.Total ELSE 0 END)").arg(month).arg(m);
    switch (view) {
    case StatView::Customer:
        return {QStringLiteral("SELECT a.clientcode, a.clientname, COUNT(*), SUM(a.Total), SUM(a.cbtotal), SUM(a.lrtotal)") +
                    notes + QStringLiteral(" GROUP BY a.clientcode, a.clientname"),
                bounds};
    case StatView::Product:
        return {QStringLiteral("SELECT b.itemcode, b.itemname, b.spec, b.color, b.unit, COUNT(*), SUM(b.countt), "
                               "SUM(b.money), SUM(b.cb), SUM(b.lr)") +
                    lines + QStringLiteral(" GROUP BY b.itemcode, b.itemname, b.spec, b.color, b.unit"),
                bounds};
    case StatView::Salesman:
        return {QStringLiteral("SELECT a.handman, COUNT(*), SUM(b.money), SUM(b.cb), SUM(b.lr)") +
                    QStringLiteral(" FROM xsfh a LEFT JOIN xsfh_content b ON a.code = b.mainform"
                                   " WHERE a.orderdate >= ? AND a.orderdate < ? AND a.zf = 0 GROUP BY a.handman"),
                bounds};
    case StatView::Vehicle:
        return {QStringLiteral("SELECT a.CarNumber, COUNT(*), SUM(a.Total), SUM(a.cbtotal), SUM(a.lrtotal)") + notes +
                    QStringLiteral(" GROUP BY a.CarNumber"),
                bounds};
    case StatView::CustomerMonths:
    case StatView::SalesmanMonths: {
        const QString name = view == StatView::CustomerMonths ? QStringLiteral("a.clientname") : QStringLiteral("a.handman");
        return {QStringLiteral("SELECT %1, COUNT(*), SUM(a.Total), %2%3").arg(name, year, months) + notes +
                    QStringLiteral(" GROUP BY %1, %2").arg(name, year),
                bounds};
    }
    case StatView::Day: {
        const QString day = d.isPostgres() ? QStringLiteral("CAST(a.orderdate AS date)") : QStringLiteral("date(a.orderdate)");
        return {QStringLiteral("SELECT %1, SUM(b.countt), SUM(b.money), SUM(b.cb), SUM(b.lr)").arg(day) + lines +
                    QStringLiteral(" GROUP BY %1").arg(day),
                bounds};
    }
    case StatView::Month:
        return {QStringLiteral("SELECT %1, %2, SUM(b.countt), SUM(b.money), SUM(b.cb), SUM(b.lr)").arg(year, month) +
                    lines + QStringLiteral(" GROUP BY %1, %2").arg(year, month),
                bounds};
    default:
        return {};
    }
}

// The summary row with the most behind it (the first row of the largest sales).
QVariantMap largestRow(StatView view)
{
    const StatQuery s = SummaryQuery(db().dialect(), view, wholeYear());
    QSqlQuery q = db().query(s.sql, s.params);
    QVariantMap best;
    double bestValue = -1;
    for (const QVariantMap& row : ReadRows(q)) {
        QVariant v = row.value(QStringLiteral("zje"));
        if (!v.isValid())
            v = row.value(QString::fromUtf8(view == StatView::Day || view == StatView::Month ? "销售额" : "总金额"));
        if (v.toDouble() > bestValue) {
            bestValue = v.toDouble();
            best = row;
        }
    }
    return best;
}

// The same lines read bare: the key and the days of the row, every column of both tables.
StatQuery bareDetail(StatView view, const QVariantMap& row)
{
    const Dialect& d = db().dialect();
    const StatQuery program = DetailQuery(d, view, wholeYear(), row);
    // Same bound values, same WHERE; only the select list is the bare a.*, b.*.
    const qsizetype from = program.sql.indexOf(QStringLiteral(" FROM xsfh a"));
    return {QStringLiteral("SELECT a.*, b.*") + program.sql.mid(from), program.params};
}

void printPlans()
{
    const Dialect& d = db().dialect();
    // The server's EXPLAIN cannot be a prepared statement, and every statement here is one.
    if (d.isPostgres()) {
        std::printf("--plans: SQLite only\n");
        return;
    }
    const QString explain = QStringLiteral("EXPLAIN QUERY PLAN ");
    for (StatView view : kViews) {
        const QList<StatQuery> queries = {SummaryQuery(d, view, wholeYear()), DetailQuery(d, view, wholeYear(), largestRow(view))};
        for (const StatQuery& s : queries) {
            std::printf("== %s\n", StatViewInfoOf(view).caption.toUtf8().constData());
            QSqlQuery q = db().query(explain + s.sql, s.params);
            while (q.next()) {
                QStringList parts;
                for (int i = 0; i < q.record().count(); ++i)
                    parts << q.value(i).toString();
                std::printf("   %s\n", parts.join(QLatin1Char(' ')).toUtf8().constData());
            }
        }
    }
    std::fflush(stdout);
}

void BM_Summary(benchmark::State& state)
{
    const StatView view = kViews[state.range(0)];
    const StatQuery s = SummaryQuery(db().dialect(), view, wholeYear());
    for (auto _ : state) {
        QSqlQuery q = db().query(s.sql, s.params);
        state.counters["rows"] = drain(q);
    }
}

void BM_Baseline_BareSummary(benchmark::State& state)
{
    const StatQuery s = bareSummary(kViews[state.range(0)]);
    for (auto _ : state) {
        QSqlQuery q = db().query(s.sql, s.params);
        state.counters["rows"] = drain(q);
    }
}

void BM_Detail(benchmark::State& state)
{
    const StatView view = kViews[state.range(0)];
    const QVariantMap row = largestRow(view);
    for (auto _ : state) {
        // A detail refresh builds its statement from the current row each time.
        const StatQuery s = DetailQuery(db().dialect(), view, wholeYear(), row);
        QSqlQuery q = db().query(s.sql, s.params);
        state.counters["rows"] = drain(q);
    }
}

void BM_Baseline_BareDetail(benchmark::State& state)
{
    const StatView view = kViews[state.range(0)];
    const StatQuery s = bareDetail(view, largestRow(view));
    for (auto _ : state) {
        QSqlQuery q = db().query(s.sql, s.params);
        state.counters["rows"] = drain(q);
    }
}

} // namespace

// Baseline first, then the program's path, view by view (0 to 7: customer,
// product, salesman, vehicle, customer per month, salesman per month, day, month).
BENCHMARK(BM_Baseline_BareSummary)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Summary)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Baseline_BareDetail)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Detail)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->MinTime(0.5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--notes") == 0 && i + 1 < argc)
            gNotes = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--plans") == 0)
            gPlans = true;
    }
    benchmark::Initialize(&argc, argv);
    if (gPlans)
        printPlans();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int v = 0; v < 8; ++v) {
        pairs.push_back({"BM_Summary/" + std::to_string(v) + "/min_time:1.000",
                         "BM_Baseline_BareSummary/" + std::to_string(v) + "/min_time:1.000"});
        pairs.push_back({"BM_Detail/" + std::to_string(v) + "/min_time:0.500",
                         "BM_Baseline_BareDetail/" + std::to_string(v) + "/min_time:0.500"});
    }
    bench::BaselineRatioReporter reporter(pairs);
    // The data is made before any timing: no baseline pays for it.
    fixture();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
