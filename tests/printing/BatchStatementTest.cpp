#include "printing/BatchStatementPrint.h"
#include "printing/ui/TFrmBatchPrintAccount.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "notes/NotePeriod.h"
#include "report/ReportDataset.h"
#include "report/ui/ReportPreview.h"

#include "PrintingFixture.h"
#include "core/DateDisplay.h"
#include "store/Dialect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace qm::test {

namespace {

const QDate kFrom(2026, 12, 1);
const QDate kTo(2026, 12, 31);

class BatchStatementTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        services->operatorSession().name = QStringLiteral("张三");
        QFile shipped(QStringLiteral(":/seed/templates/statement-47.json"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        addTemplate(QStringLiteral("B"), QStringLiteral("通用对账单格式一"), true, shipped.readAll());
        db().exec(QStringLiteral("INSERT INTO Client (code, name, flags) VALUES ('KH0002', '东方建材', -1), "
                                 "('KH0003', '南山电器', -1)"));
        // code, customer, delivered, paid, void, amounts of the lines
        note("D-01", "KH0001", QDateTime(QDate(2026, 12, 2), QTime(8, 0)), false, false, {10, 20});
        note("D-02", "KH0002", QDateTime(kTo, QTime(23, 30)), true, false, {7.5});
        note("D-03", "KH0002", QDateTime(QDate(2026, 12, 15), QTime(9, 0)), true, true, {100});
        note("D-04", "KH0003", QDateTime(QDate(2026, 12, 10), QTime(9, 0)), false, false, {3, 4, 5});
        note("D-05", "KH0001", QDateTime(QDate(2027, 1, 1), QTime(0, 0)), true, false, {1000});
        note("D-06", "KH0001", QDateTime(QDate(2026, 11, 30), QTime(23, 59)), true, false, {2000});
    }

    void note(const char* code, const char* customer, const QDateTime& delivered, bool paid, bool isVoid,
              const QList<double>& amounts)
    {
        const int mark = paid ? -1 : 0;
        db().exec(QStringLiteral("INSERT INTO Xsfh (code, clientcode, clientname, orderdate, dy, sh, sk, zf) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QString::fromLatin1(code), QString::fromLatin1(customer), QString::fromLatin1(customer),
                   db().dialect().toDb(delivered), mark, mark, mark, isVoid ? -1 : 0});
        for (double money : amounts)
            db().exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemname, countt, price, money) "
                                     "VALUES (?, '螺丝', 1, ?, ?)"),
                      {QString::fromLatin1(code), money, money});
    }

    // The same statement's amount counted straight from the tables, note by note.
    double directSum(const QStringList& customers, ReportStatus status)
    {
        double sum = 0;
        // Read whole first: PostgreSQL drops a result when another query runs.
        QList<QVariantList> rows;
        {
            QSqlQuery q = db().query(QStringLiteral("SELECT code, clientcode, orderdate, sk, zf FROM Xsfh"));
            while (q.next())
                rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        }
        for (const QVariantList& note : rows) {
            const auto value = [&note](int i) { return note.at(i); };
            const QDate day = Dialect::toDateTime(value(2)).date();
            if (day < kFrom || day > kTo)
                continue;
            if (!customers.isEmpty() && !customers.contains(value(1).toString()))
                continue;
            const bool paid = value(3).toInt() != 0;
            const bool isVoid = value(4).toInt() != 0;
            if ((status == ReportStatus::Any && isVoid) || (status == ReportStatus::Paid && !paid))
                continue;
            sum += db().scalar(QStringLiteral("SELECT SUM(money) FROM Xsfh_Content WHERE mainform = ?"),
                               {value(0)})
                       .toDouble();
        }
        return sum;
    }
};

TEST_P(BatchStatementTest, LinesOfTheChosenCustomersAndPeriodMatchTheTables)
{
    struct Case {
        QString box; // empty: every customer
        ReportStatus status;
        double expected;
    };
    const QList<Case> cases = {
        {QString(), ReportStatus::Any, 30 + 7.5 + 12},
        {QStringLiteral("'KH0001','KH0002'"), ReportStatus::Any, 30 + 7.5},
        // A status ticked: only that mark counts, void notes included.
        {QStringLiteral("'KH0001','KH0002'"), ReportStatus::Paid, 7.5 + 100},
        {QStringLiteral("'KH0003'"), ReportStatus::Paid, 0},
        {QStringLiteral("'x'') OR 1=1 --'"), ReportStatus::Any, 0},
    };
    for (const Case& c : cases) {
        BatchStatementRequest request;
        request.chosenCustomers = !c.box.isEmpty();
        request.customerBox = c.box;
        request.condition = ReportCondition{kFrom, kTo, c.status, {}};
        const auto lines = ReadStatementLines(db(), request);
        double sum = 0;
        QStringList customers;
        for (lines->first(); !lines->atEnd(); lines->next()) {
            sum += lines->value(QStringLiteral("money")).toDouble();
            const QString customer = lines->value(QStringLiteral("clientcode")).toString();
            if (!customers.contains(customer))
                customers << customer;
        }
        EXPECT_DOUBLE_EQ(sum, c.expected) << c.box.toStdString();
        EXPECT_DOUBLE_EQ(sum, directSum(request.customerCodes(), c.status)) << c.box.toStdString();
        // One customer's lines together, customers in code order.
        QStringList sorted = customers;
        sorted.sort();
        EXPECT_EQ(customers, sorted);
    }
    BatchStatementRequest none;
    none.chosenCustomers = true;
    none.customerBox = QStringLiteral(" , ");
    EXPECT_EQ(none.refusal().value_or(QString()), QStringLiteral("请指定客户编号。"));
}

TEST_P(BatchStatementTest, WindowPrintsOnePreviewOfTheChosenCustomers)
{
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    TFrmBatchPrintAccount window(*printing, ReportCondition{kFrom, kTo, ReportStatus::Paid, {}});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("批量打印对账单"));
    EXPECT_EQ(window.templateBox()->currentText(), QStringLiteral("通用对账单格式一"));
    EXPECT_EQ(window.fromBox()->date(), kFrom);
    EXPECT_TRUE(window.paidBox()->isChecked());
    EXPECT_FALSE(window.customerBox()->isEnabled());

    // One status at a time, none at all allowed.
    window.printedBox()->click();
    EXPECT_TRUE(window.printedBox()->isChecked());
    EXPECT_FALSE(window.paidBox()->isChecked());
    window.printedBox()->click();
    EXPECT_FALSE(window.printedBox()->isChecked());

    // The period entries set the dates.
    const int month = window.periodBox()->findText(NotePeriodCaption(NotePeriod::ThisMonth));
    ASSERT_GT(month, 0);
    window.periodBox()->setCurrentIndex(month);
    Q_EMIT window.periodBox()->activated(month);
    EXPECT_EQ(window.fromBox()->date(), PeriodRange(NotePeriod::ThisMonth).from);
    window.fromBox()->setDate(kFrom);
    window.toBox()->setDate(kTo);

    window.chosenMode()->setChecked(true);
    EXPECT_TRUE(window.customerBox()->isEnabled());
    window.confirm();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("请指定客户编号。"));
    EXPECT_TRUE(previews.isEmpty());

    // The picker adds the ticked customers, each once.
    window.setPickerShown([](TFrmCustomerSelect& picker) {
        picker.search();
        picker.tickAll();
        picker.confirm();
        return picker.result();
    });
    window.pickCustomers();
    window.pickCustomers();
    EXPECT_EQ(window.customerBox()->text(), QStringLiteral("'KH0001','KH0002','KH0003'"));
    window.customerBox()->setText(QStringLiteral("'KH0002'"));
    window.hidePricesBox()->setChecked(true);
    window.confirm();
    ASSERT_EQ(previews.size(), 1);
    ASSERT_GE(previews[0]->pageCount(), 1);
    QStringList texts;
    for (const report::PreparedPage& page : previews[0]->pages())
        for (const report::PagePrimitive& item : page.items) {
            texts << item.text;
            if (item.objectName == QLatin1String("Price") || item.objectName == QLatin1String("Money")) {
                EXPECT_TRUE(item.text.isEmpty());
            }
        }
    const QString all = texts.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("D-02")));
    EXPECT_FALSE(all.contains(QStringLiteral("D-01")));
    EXPECT_FALSE(all.contains(QStringLiteral("D-03"))); // void: no status ticked
    EXPECT_EQ(printing->variables().value(QStringLiteral("制单人")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(printing->variables().value(QStringLiteral("开始时间")).toString(), DateDisplay::date(kFrom));
    EXPECT_EQ(printing->variables().value(QStringLiteral("截止时间")).toString(), DateDisplay::date(kTo));

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("statements.pdf")));
    ASSERT_TRUE(previews[0]->printTo(printer));
    delete previews[0];
    EXPECT_EQ(logLines(QStringLiteral("[对账单] 打印成功！")), 1);
}

TEST_P(BatchStatementTest, OpenedWithTheStatisticsDatesOnlyWithTheTemplateFile)
{
    int opened = 0;
    printing->setStatementWindowShown([&](TFrmBatchPrintAccount& window) {
        ++opened;
        EXPECT_EQ(window.toBox()->date(), kTo);
        EXPECT_TRUE(window.signedBox()->isChecked());
    });
    ShowBatchStatements(nullptr, *services, printing.get(), ReportCondition{kFrom, kTo, ReportStatus::Signed, {}});
    EXPECT_EQ(opened, 1);
    templateDb.reset();
    ASSERT_TRUE(printing->templates().deleteFile());
    ShowBatchStatements(nullptr, *printing, ReportCondition{kFrom, kTo, ReportStatus::Any, {}});
    EXPECT_EQ(opened, 1);
}

QM_ON_BOTH_ENGINES(BatchStatementTest);

} // namespace

} // namespace qm::test
