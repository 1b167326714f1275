#include "StatFixture.h"

#include "report/ReportEngine.h"
#include "report/ReportVariables.h"
#include "report/SqlQueryDataset.h"
#include "statistics/StatView.h"
#include "store/DbError.h"
#include "store/SchemaManager.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace qm::test {

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

struct Printed {
    QString code;
    QString name;    // the row's name, the title the window looks it up by
    QString dataset; // without the owner
    std::function<StatQuery(const Dialect&, const ReportCondition&)> query;
    QString shows;   // a text the printout must carry
};

QList<Printed> printedLists()
{
    QList<Printed> list;
    const QMap<StatView, QString> shows = {
        {StatView::Customer, u("华联五金")},   {StatView::Product, u("螺丝")},
        {StatView::Salesman, u("张三")},       {StatView::Vehicle, u("浙A1")},
        {StatView::CustomerMonths, u("华联五金")}, {StatView::SalesmanMonths, u("张三")},
        {StatView::Day, u("2026-01-05")},      {StatView::Month, u("2026年01月")},
        {StatView::CustomerStatus, u("华联五金")}, {StatView::NoteStatus, u("未打印")},
    };
    for (StatView view : AllStatViews()) {
        const StatViewInfo& info = StatViewInfoOf(view);
        auto query = [view](const Dialect& d, const ReportCondition& c) { return SummaryQuery(d, view, c); };
        list.append({info.tableTemplate, info.caption, info.dataset, query, shows.value(view)});
        if (!info.chartTemplate.isEmpty())
            list.append({info.chartTemplate, info.caption + u("(图形)"), info.dataset, query, shows.value(view)});
    }
    list.append({NotesListTemplate(), u("单据列表"), NotesListDataset(),
                 [](const Dialect& d, const ReportCondition& c) { return NotesListQuery(d, c, QStringLiteral("C01")); },
                 QStringLiteral("N1")});
    return list;
}

// Every field a template reads from one dataset: [Owner.dataset."field"] in
// texts and the chart's category and value fields.
QSet<QString> fieldsRead(const QByteArray& json, const QString& dataset)
{
    QSet<QString> fields;
    const QString text = QString::fromUtf8(json);
    const QRegularExpression ref(QRegularExpression::escape(dataset) + QStringLiteral(R"(\.\\"([^\\]+)\\")"));
    for (auto it = ref.globalMatch(text); it.hasNext();)
        fields.insert(it.next().captured(1));
    const QRegularExpression chart(QStringLiteral(R"re("(categoryField|valueField)"\s*:\s*"([^"]+)")re"));
    for (auto it = chart.globalMatch(text); it.hasNext();)
        fields.insert(it.next().captured(2));
    return fields;
}

class StatTemplatesTest : public StatTest {};

TEST_P(StatTemplatesTest, EveryViewPrintsThroughItsShippedTemplate)
{
    store({{"N1", "C01", u("华联五金"), at(2026, 1, 5), u("张三"), u("浙A1"), u("王五"), 0, 0, 0, 0,
            {{"P1", u("螺丝"), 10, 100, 60}, {"P2", u("垫片"), 5, 50, 20}}}});
    const ReportCondition c = year(2026);
    QTemporaryDir dir;
    for (const Printed& p : printedLists()) {
        SCOPED_TRACE(p.code.toStdString());
        // Shipped with the database, once, under the title the window asks for.
        QSqlQuery row = db->query(QStringLiteral("SELECT A_Name, A_Report FROM tReportInfo WHERE A_Code = ?"), {p.code});
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toString(), p.name);
        const QByteArray content = row.value(1).toByteArray();
        EXPECT_FALSE(row.next()) << "shipped twice";

        const QString dataset = StatisticsOwnerName() + QLatin1Char('.') + p.dataset;
        const StatQuery s = p.query(db->dialect(), c);
        QSqlQuery q = db->query(s.sql, s.params);
        const QStringList fields = report::QueryFieldNames(q);
        const QSet<QString> read = fieldsRead(content, dataset);
        EXPECT_FALSE(read.isEmpty());
        for (const QString& f : read)
            EXPECT_TRUE(fields.contains(f)) << "the template reads " << f.toStdString() << ", the query has not";

        report::ReportEngine engine;
        QString error;
        ASSERT_TRUE(engine.loadTemplate(content, &error)) << error.toStdString();
        engine.setDataset(report::ReadQueryIntoMemory(dataset, q));
        engine.variables().set(u("开始时间"), u("2026-01-01"));
        engine.variables().set(u("截止时间"), u("2026-12-31"));
        engine.variables().set(u("制单人"), u("王五"));
        engine.variables().set(u("公司名称"), u("恒达五金"));
        const QString csv = dir.filePath(p.code + QStringLiteral(".csv"));
        ASSERT_TRUE(engine.exportCsv(csv, &error)) << error.toStdString();
        EXPECT_TRUE(engine.warnings().isEmpty()) << engine.warnings().join(u'\n').toStdString();
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString printed = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(printed.contains(p.shows)) << printed.toStdString();
        EXPECT_TRUE(printed.contains(p.name.left(4)));
    }
}

TEST_P(StatTemplatesTest, AnOlderDatabaseGetsTheStatisticsOnceAndKeepsWhatItHas)
{
    // As a database of the version before: no statistics templates or
    // indexes, one list template removed by its owner, one kept as redesigned.
    db->exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_Code LIKE 'T%' OR (A_Code LIKE 'R%' AND A_Code <> 'R001')"));
    db->exec(QStringLiteral("UPDATE tReportInfo SET A_Name = 'mine' WHERE A_Code = 'R001'"));
    db->exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_Code = 'C001'"));
    db->exec(QStringLiteral("DROP INDEX IX_Xsfh_handman"));
    db->exec(QStringLiteral("DROP INDEX IX_Xsfh_CarNumber"));
    db->exec(QStringLiteral("UPDATE SchemaVersion SET Version = 8"));

    SchemaManager::ensure(*db, SchemaManager::Kind::Main);
    SchemaManager::ensure(*db, SchemaManager::Kind::Main);

    auto count = [&](const QString& code) {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = ?"), {code}).toInt();
    };
    for (const Printed& p : printedLists())
        EXPECT_EQ(count(p.code), 1) << p.code.toStdString();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT A_Name FROM tReportInfo WHERE A_Code = 'R001'")).toString(), "mine");
    EXPECT_EQ(count(QStringLiteral("C001")), 0);
    // The indexes are back: creating them again fails.
    EXPECT_THROW(db->exec(QStringLiteral("CREATE INDEX IX_Xsfh_handman ON Xsfh (handman)")), DbError);
}

QM_ON_BOTH_ENGINES(StatTemplatesTest);

} // namespace

} // namespace qm::test
