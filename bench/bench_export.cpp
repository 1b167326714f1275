// Exporting a long note list to a spreadsheet file: 100 000 rows of the
// list's 15 shown columns through the exporter, against a bare libxlsxwriter
// loop writing the same cells (the baseline) in the same run. Both read the
// same rows, made up as the database hands them over (texts, numbers, dates
// as stored text), one at a time. The resident memory is printed at 10 % of
// the rows and at the end: the exporter streams, so it stays flat.
//
//   bench_export [--rows N]   (default 100000)
#include "BaselineRatio.h"
#include "exchange/SpreadsheetWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

using namespace qm;

namespace {

int gRows = 100000;

// The resident memory of this process in kB (VmRSS).
long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The note list's shown columns, as the window lays them out.
QList<SheetColumn> listColumns()
{
    using K = ColumnKind;
    return {{QStringLiteral("客户名称"), K::Text},  {QStringLiteral("送货单号"), K::Text},
            {QStringLiteral("送货日期"), K::Date},  {QStringLiteral("状态|打印"), K::YesNo},
            {QStringLiteral("状态|签回"), K::YesNo}, {QStringLiteral("状态|收款"), K::YesNo},
            {QStringLiteral("状态|作废"), K::YesNo}, {QStringLiteral("结算方式"), K::Text},
            {QStringLiteral("单据金额"), K::Number}, {QStringLiteral("优惠金额"), K::Number},
            {QStringLiteral("应收金额"), K::Number}, {QStringLiteral("已收金额"), K::Number},
            {QStringLiteral("应收余额"), K::Number}, {QStringLiteral("制单日期"), K::DateTime},
            {QStringLiteral("业务员"), K::Text}};
}

// Row i as the database hands it over.
void makeRow(int i, QVariantList& row)
{
    static const QString clients[] = {QStringLiteral("上海五金机电有限公司"), QStringLiteral("杭州建材商行"),
                                      QStringLiteral("宁波紧固件厂"), QStringLiteral("苏州标准件经营部")};
    static const QString payments[] = {QStringLiteral("现金"), QStringLiteral("月结")};
    static const QString people[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
    const QDate day = QDate(2024, 1, 1).addDays(i % 366);
    const double total = (i % 997) * 12.5 + 0.25;
    row.resize(15);
    row[0] = clients[i % 4];
    row[1] = QStringLiteral("XSD-%1-%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(i % 10000, 4, 10, QLatin1Char('0'));
    row[2] = day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    row[3] = i % 2 ? -1 : 0;
    row[4] = i % 3 ? -1 : 0;
    row[5] = i % 5 ? 0 : -1;
    row[6] = 0;
    row[7] = payments[i % 2];
    row[8] = total;
    row[9] = 0.0;
    row[10] = total;
    row[11] = i % 5 ? 0.0 : total;
    row[12] = i % 5 ? total : 0.0;
    row[13] = day.toString(QStringLiteral("yyyy-MM-dd 09:30:00"));
    row[14] = people[i % 3];
}

class GeneratedRows : public SheetRowSource {
public:
    int rowCount() override { return gRows; }
    bool next(QVariantList& values) override
    {
        if (m_next >= gRows)
            return false;
        makeRow(m_next++, values);
        return true;
    }

private:
    int m_next = 0;
};

QString outputFile(const QTemporaryDir& dir, const char* name)
{
    return dir.filePath(QString::fromLatin1(name));
}

void reportMemory(benchmark::State& state, long atTenth, long atEnd)
{
    state.counters["rss_10pct_MB"] = double(atTenth) / 1024.0;
    state.counters["rss_end_MB"] = double(atEnd) / 1024.0;
}

void BM_Export_NoteList(benchmark::State& state)
{
    QTemporaryDir dir;
    SheetTable table;
    table.title = QStringLiteral("送货单管理");
    table.columns = listColumns();
    table.footers = {{QStringLiteral("合计："), QString::number(gRows)}};
    long atTenth = 0;
    long atEnd = 0;
    for (auto _ : state) {
        GeneratedRows rows;
        QString error;
        atTenth = 0;
        const bool ok = SpreadsheetWriter::write(outputFile(dir, "export.xlsx"), table, rows, &error, [&](int n) {
            if (!atTenth && n >= gRows / 10)
                atTenth = residentKb();
        });
        atEnd = residentKb();
        if (!ok)
            state.SkipWithError(error.toStdString().c_str());
    }
    reportMemory(state, atTenth, atEnd);
}

// The same cells written straight through libxlsxwriter: titles, the rows
// with their values converted by hand, the footer.
void BM_Baseline_BareLibxlsxwriter(benchmark::State& state)
{
    QTemporaryDir dir;
    const QList<SheetColumn> columns = listColumns();
    long atTenth = 0;
    long atEnd = 0;
    for (auto _ : state) {
        const QByteArray path = QFile::encodeName(outputFile(dir, "bare.xlsx"));
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        lxw_workbook* book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(book, "送货单管理");
        lxw_format* centred = workbook_add_format(book);
        format_set_align(centred, LXW_ALIGN_CENTER);
        worksheet_write_string(sheet, 0, 0, "送货单管理", centred);
        worksheet_merge_range(sheet, 0, 0, 0, 14, nullptr, nullptr);
        for (int j = 0; j < columns.size(); ++j) {
            const QString title = columns.at(j).title;
            worksheet_write_string(sheet, 1, lxw_col_t(j), title.section(QLatin1Char('|'), 0, 0).toUtf8().constData(),
                                   centred);
        }
        worksheet_merge_range(sheet, 1, 3, 1, 6, nullptr, nullptr);
        for (int j = 3; j <= 6; ++j)
            worksheet_write_string(sheet, 2, lxw_col_t(j),
                                   columns.at(j).title.section(QLatin1Char('|'), 1).toUtf8().constData(), centred);
        QVariantList row;
        lxw_row_t r = 3;
        atTenth = 0;
        for (int i = 0; i < gRows; ++i, ++r) {
            makeRow(i, row);
            for (int j = 0; j < 15; ++j) {
                const QVariant& v = row.at(j);
                switch (j) {
                case 2:
                    worksheet_write_string(sheet, r, lxw_col_t(j), v.toString().left(10).toUtf8().constData(), nullptr);
                    break;
                case 3: case 4: case 5: case 6:
                    if (v.toInt())
                        worksheet_write_string(sheet, r, lxw_col_t(j), "√", nullptr);
                    break;
                case 8: case 9: case 10: case 11: case 12:
                    worksheet_write_number(sheet, r, lxw_col_t(j), v.toDouble(), nullptr);
                    break;
                default:
                    worksheet_write_string(sheet, r, lxw_col_t(j), v.toString().toUtf8().constData(), nullptr);
                }
            }
            if (!atTenth && i + 1 >= gRows / 10)
                atTenth = residentKb();
        }
        worksheet_write_string(sheet, r, 0, "合计：", nullptr);
        worksheet_write_string(sheet, r, 1, QByteArray::number(gRows).constData(), nullptr);
        workbook_close(book);
        atEnd = residentKb();
    }
    reportMemory(state, atTenth, atEnd);
}

} // namespace

BENCHMARK(BM_Baseline_BareLibxlsxwriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Export_NoteList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0)
            gRows = std::atoi(argv[i + 1]);
    benchmark::Initialize(&argc, argv);
    bench::BaselineRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_Export_NoteList/iterations:3", "BM_Baseline_BareLibxlsxwriter/iterations:3"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("rows: %d, resident memory in the counters (rss_10pct_MB, rss_end_MB)\n", gRows);
    return 0;
}
