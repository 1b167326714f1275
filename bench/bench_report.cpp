// Filling and rendering a batch of two-part delivery notes into one PDF,
// against a bare QPdfWriter loop drawing the same texts at the same places
// (the baseline), in the same run.
//
//   bench_report [--notes N]   (default 1000 notes of 10 lines, two copies each)
//
// Reported: pages a second for both, their ratio, and the memory of the
// process as the engine's job grows (it must stay flat: pages are streamed).
#include "report/PageRenderers.h"
#include "report/ReportEngine.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace qm::report;

namespace {

int gNotes = 1000;
double gEnginePagesPerSecond = 0;
double gBaselinePagesPerSecond = 0;

// Resident memory of the process in MB.
double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

TextObject* Text(ReportTemplate& report, ReportBand& band, const QString& name, double x, double y, double w, double h,
                 const QString& text, HAlign align = HAlign::Left)
{
    auto object = std::make_unique<TextObject>(name);
    object->setGeometry(x, y, w, h);
    object->text = text;
    object->horizontalAlignment = align;
    object->verticalAlignment = VAlign::Center;
    object->wordWrap = false;
    return static_cast<TextObject*>(report.insertObject(band, std::move(object)));
}

// A half-sheet note form (241 × 140 mm) of the kind the program ships: a
// header of note fields, ten ruled lines of eight columns (the name shrinks
// to its cell), totals in figures and in capital numerals, and two named copies.
std::unique_ptr<ReportTemplate> NoteTemplate()
{
    auto report = std::make_unique<ReportTemplate>();
    report->copies = {QStringLiteral("存根联"), QStringLiteral("客户联")};
    ReportPage* page = report->addPage(QStringLiteral("Page1"));
    page->paperWidth = 241;
    page->paperHeight = 140;
    page->marginLeft = page->marginRight = 8;
    page->marginTop = page->marginBottom = 6;

    ReportBand* header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    header->height = 30;
    const QString ds = QStringLiteral("FSaleXSD.XSReport");
    auto field = [&](const char* name) { return QStringLiteral("[%1.\"%2\"]").arg(ds, QLatin1String(name)); };
    TextObject* title = Text(*report, *header, QStringLiteral("Memo1"), 40, 0, 145, 10, QStringLiteral("[公司名称]送货单"), HAlign::Center);
    title->fontSize = 16;
    title->fontBold = true;
    Text(*report, *header, QStringLiteral("CopyName"), 190, 2, 35, 6, QStringLiteral("[_RM_CopyName]"), HAlign::Right);
    Text(*report, *header, QStringLiteral("Client"), 0, 12, 110, 6, QStringLiteral("客户名称：") + field("Client"));
    Text(*report, *header, QStringLiteral("FBillNo"), 150, 12, 75, 6, QStringLiteral("NO．") + field("Code"));
    Text(*report, *header, QStringLiteral("Addr"), 0, 18, 110, 6, QStringLiteral("送货地址：") + field("Addr"));
    Text(*report, *header, QStringLiteral("Date"), 150, 18, 75, 6, QStringLiteral("日期：[FormatDateTime('yyyy-mm-dd', ") + field("Rq") + QStringLiteral(")]"));
    Text(*report, *header, QStringLiteral("Tel"), 0, 24, 80, 6, QStringLiteral("电话：") + field("Tel"));
    Text(*report, *header, QStringLiteral("Contact"), 80, 24, 70, 6, QStringLiteral("联系人：") + field("Lxr"));
    Text(*report, *header, QStringLiteral("Terms"), 150, 24, 75, 6, QStringLiteral("结算方式：") + field("Terms"));

    ReportBand* columns = page->addBand(BandKind::ColumnHeader, QStringLiteral("ColumnHeader1"));
    columns->height = 7;
    ReportBand* data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    data->height = 6.5;
    data->dataset = ds;
    data->fillToRows = 10;
    struct Column {
        const char* title;
        const char* field;
        double width;
        HAlign align;
        const char* format;
    };
    const Column cols[] = {{"序号", nullptr, 12, HAlign::Center, ""},   {"商品编号", "PCode", 28, HAlign::Left, ""},
                           {"商品名称", "PName", 60, HAlign::Left, ""}, {"规格", "Gg", 30, HAlign::Left, ""},
                           {"单位", "Dw", 15, HAlign::Center, ""},      {"数量", "Qty", 22, HAlign::Right, "0.##"},
                           {"单价", "Price", 25, HAlign::Right, "0.00"}, {"金额", "Money", 33, HAlign::Right, "#,##0.00"}};
    double x = 0;
    for (const Column& c : cols) {
        TextObject* head = Text(*report, *columns, QStringLiteral("H%1").arg(QLatin1String(c.title)), x, 0, c.width, 7,
                                QString::fromUtf8(c.title), HAlign::Center);
        head->borderLeft = head->borderTop = head->borderRight = head->borderBottom = true;
        TextObject* cell = Text(*report, *data, c.field ? QString::fromLatin1(c.field) : QStringLiteral("No"), x, 0, c.width, 6.5,
                                c.field ? field(c.field) : QStringLiteral("[_RM_Line]"), c.align);
        cell->displayFormat = QString::fromLatin1(c.format);
        cell->borderLeft = cell->borderRight = cell->borderBottom = true;
        cell->shrinkToFit = c.field && std::strcmp(c.field, "PName") == 0; // as the shipped forms' name cell
        x += c.width;
    }

    ReportBand* footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    footer->height = 22;
    TextObject* sumN = Text(*report, *footer, QStringLiteral("SumMoneyN"), 150, 0, 75, 7,
                            QStringLiteral("合计：[SUM(") + field("Money") + QStringLiteral(")]"), HAlign::Right);
    sumN->displayFormat = QStringLiteral("#,##0.00");
    Text(*report, *footer, QStringLiteral("SumMoneyC"), 0, 0, 150, 7,
         QStringLiteral("合计金额（大写）：[CurrToBigNum(SUM(") + field("Money") + QStringLiteral("))]"));
    Text(*report, *footer, QStringLiteral("Remark"), 0, 7, 225, 6, QStringLiteral("[送货备注]"));
    Text(*report, *footer, QStringLiteral("UserName"), 0, 14, 60, 6, QStringLiteral("制单：") + field("Maker"));
    Text(*report, *footer, QStringLiteral("Sign"), 80, 14, 70, 6, QStringLiteral("收货人签字："));
    Text(*report, *footer, QStringLiteral("PageNo"), 160, 14, 65, 6, QStringLiteral("第[_RM_Page]页"), HAlign::Right);
    return report;
}

std::unique_ptr<MemoryDataset> Note(int number)
{
    auto rows = std::make_unique<MemoryDataset>(
        QStringLiteral("FSaleXSD.XSReport"),
        QStringList{"Code", "Client", "Addr", "Rq", "Tel", "Lxr", "Terms", "Maker", "PCode", "PName", "Gg", "Dw", "Qty", "Price", "Money"});
    const QString code = QStringLiteral("XS2024%1").arg(number, 6, 10, QLatin1Char('0'));
    for (int line = 1; line <= 10; ++line) {
        const double qty = (number + line) % 17 + 1;
        const double price = 3.5 + line;
        rows->appendRow({code, QStringLiteral("深圳市某某电子有限公司%1").arg(number % 50), QStringLiteral("广东省深圳市南山区科技园南区%1栋").arg(line),
                         QDateTime(QDate(2024, 5, 6), QTime(0, 0)), QStringLiteral("0755-8888%1").arg(number % 10000, 4, 10, QLatin1Char('0')),
                         QStringLiteral("张先生"), QStringLiteral("月结"), QStringLiteral("系统管理员"),
                         QStringLiteral("P%1").arg(line * 7 + number % 5, 5, 10, QLatin1Char('0')),
                         QStringLiteral("不锈钢螺丝M%1×20").arg(line + 2), QStringLiteral("%1mm").arg(line * 5), QStringLiteral("盒"), qty, price,
                         qty * price});
    }
    return rows;
}

void PrepareEngine(ReportEngine& engine)
{
    engine.setTemplate(NoteTemplate());
    engine.variables().set(QStringLiteral("公司名称"), QStringLiteral("广州市某某贸易有限公司"));
    engine.variables().set(QStringLiteral("送货备注"), QStringLiteral("货物当面点清，过后概不负责。"));
}

void BM_EngineNotesToPdf(benchmark::State& state)
{
    QTemporaryDir dir;
    ReportEngine engine;
    PrepareEngine(engine);
    double rssAt10 = 0, rssAtEnd = 0, rssBefore = 0;
    qint64 bytes = 0;
    int pages = 0;
    for (auto _ : state) {
        rssBefore = ResidentMb();
        PdfPageSink sink(dir.filePath(QStringLiteral("notes.pdf")));
        sink.begin();
        for (int n = 0; n < gNotes; ++n) {
            engine.setDataset(Note(n));
            if (!engine.appendPages(sink)) {
                state.SkipWithError("fill failed");
                return;
            }
            if (n == gNotes / 10)
                rssAt10 = ResidentMb();
        }
        sink.finish();
        rssAtEnd = ResidentMb();
        pages = sink.pageCount();
        bytes = QFileInfo(dir.filePath(QStringLiteral("notes.pdf"))).size();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["rss_start_MB"] = rssBefore;
    state.counters["rss_at_10pct_MB"] = rssAt10;
    state.counters["rss_end_MB"] = rssAtEnd;
    state.counters["pdf_MB"] = bytes / 1048576.0;
}

// The texts of every page of the job, made once outside the timing.
struct TextItem {
    QRectF rect;
    QString text;
    double pointSize;
    bool bold;
    int flags;
};
std::vector<std::vector<TextItem>>& BaselinePages()
{
    static std::vector<std::vector<TextItem>> pages = [] {
        std::vector<std::vector<TextItem>> result;
        ReportEngine engine;
        PrepareEngine(engine);
        class Collect : public PageSink {
        public:
            explicit Collect(std::vector<std::vector<TextItem>>& out) : m_out(out) {}
            bool addPage(const PreparedPage& page) override
            {
                std::vector<TextItem> items;
                for (const PagePrimitive& p : page.items) {
                    if (p.kind != PagePrimitive::Kind::Text || p.text.isEmpty())
                        continue;
                    int flags = Qt::AlignVCenter;
                    flags |= p.hAlign == HAlign::Right ? Qt::AlignRight : (p.hAlign == HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
                    items.push_back({p.rect, p.text, p.font.pointSize, p.font.bold, flags});
                }
                m_out.push_back(std::move(items));
                return true;
            }

        private:
            std::vector<std::vector<TextItem>>& m_out;
        } collect(result);
        for (int n = 0; n < gNotes; ++n) {
            engine.setDataset(Note(n));
            engine.appendPages(collect);
        }
        return result;
    }();
    return pages;
}

void BM_BareQPdfWriterSameTexts(benchmark::State& state)
{
    const auto& pages = BaselinePages();
    QTemporaryDir dir;
    for (auto _ : state) {
        QPdfWriter writer(dir.filePath(QStringLiteral("bare.pdf")));
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(140, 241), QPageSize::Millimeter), QPageLayout::Landscape,
                                         QMarginsF(0, 0, 0, 0)));
        QPainter painter(&writer);
        painter.scale(1200 / 25.4, 1200 / 25.4);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        bool first = true;
        for (const auto& page : pages) {
            if (!first)
                writer.newPage();
            first = false;
            for (const TextItem& t : page) {
                font.setPointSizeF(t.pointSize * 25.4 / 1200); // points in the millimetre system
                font.setBold(t.bold);
                painter.setFont(font);
                painter.drawText(t.rect, t.flags, t.text);
            }
        }
        painter.end();
    }
    state.counters["pages"] = double(pages.size());
    state.counters["pages_per_s"] = benchmark::Counter(double(pages.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("pages_per_s");
            if (it == run.counters.end())
                continue;
            // Counters are already turned into rates here.
            if (run.benchmark_name().find("Engine") != std::string::npos)
                gEnginePagesPerSecond = it->second.value;
            else
                gBaselinePagesPerSecond = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_EngineNotesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQPdfWriterSameTexts)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--notes") == 0) {
            gNotes = std::atoi(argv[i + 1]);
            for (int j = i; j + 2 < argc + 0; ++j)
                argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (gEnginePagesPerSecond > 0 && gBaselinePagesPerSecond > 0)
        std::printf("engine %.1f pages/s, bare QPdfWriter %.1f pages/s: the engine runs at %.2f of the baseline's speed\n",
                    gEnginePagesPerSecond, gBaselinePagesPerSecond, gEnginePagesPerSecond / gBaselinePagesPerSecond);
    benchmark::Shutdown();
    return 0;
}
