#include "notes/ui/TFrmOldPriceSelect.h"

#include "support/WindowTest.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace qm {
namespace {

class OldPriceSelectTest : public test::WindowTest {
protected:
    const QDate today{2026, 12, 13};

    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        note(QStringLiteral("A1"), QStringLiteral("C1"), QDate(2026, 12, 5));
        line(QStringLiteral("A1"), QStringLiteral("P1"), 9.5, 2);
        line(QStringLiteral("A1"), QStringLiteral("P2"), 1, 1);
        note(QStringLiteral("A2"), QStringLiteral("C2"), QDate(2026, 12, 1));
        line(QStringLiteral("A2"), QStringLiteral("P1"), 8, 5);
        note(QStringLiteral("A3"), QStringLiteral("C1"), QDate(2025, 6, 1));
        line(QStringLiteral("A3"), QStringLiteral("P1"), 7, 1);
    }
    void note(const QString& code, const QString& client, const QDate& date)
    {
        Database& db = store->main();
        db.exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, orderdate) VALUES (?, ?, ?, ?)"),
                {code, client, QStringLiteral("客户") + client, db.dialect().toDb(date.startOfDay())});
    }
    void line(const QString& mainform, const QString& item, double price, double countt)
    {
        store->main().exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, price, countt) "
                                          "VALUES (?, ?, '钢管', ?, ?)"),
                           {mainform, item, price, countt});
    }
    std::unique_ptr<TFrmOldPriceSelect> dialog(const QString& customer)
    {
        return std::make_unique<TFrmOldPriceSelect>(*services, QStringLiteral("P1"), customer, QStringLiteral("钢管"),
                                                    nullptr, today);
    }
    static QList<double> prices(TFrmOldPriceSelect& d)
    {
        QList<double> result;
        for (int r = 0; r < d.rowCount(); ++r)
            result << d.grid()->rowValue(r, QStringLiteral("price")).toDouble();
        return result;
    }
};

TEST_P(OldPriceSelectTest, OpensOnThisMonthAndTheCurrentCustomer)
{
    auto d = dialog(QStringLiteral("C1"));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("历史价格选择 - 钢管"));
    auto* current = d->findChild<QRadioButton*>(QStringLiteral("rbCurrentClient"));
    auto* all = d->findChild<QRadioButton*>(QStringLiteral("rbAllClient"));
    EXPECT_TRUE(current->isVisibleTo(d.get()));
    EXPECT_TRUE(current->isChecked());
    EXPECT_EQ(d->findChild<QDateEdit*>(QStringLiteral("dtpFrom"))->date(), QDate(2026, 12, 1));
    EXPECT_EQ(d->findChild<QDateEdit*>(QStringLiteral("dtpTo"))->date(), QDate(2026, 12, 31));
    EXPECT_EQ(prices(*d), QList<double>{9.5});

    // Clicking an option searches at once; a period waits for "检索(&F)".
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(d->rowCount(), 2);
    d->findChild<QMenu*>(QStringLiteral("pmPeriod"))->actions().at(8)->trigger(); // "全  部"
    EXPECT_FALSE(d->findChild<QDateEdit*>(QStringLiteral("dtpFrom"))->isEnabled());
    EXPECT_EQ(d->rowCount(), 2);
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
    EXPECT_EQ(d->rowCount(), 3);
    QTest::mouseClick(current, Qt::LeftButton);
    EXPECT_EQ(d->rowCount(), 2);
}

TEST_P(OldPriceSelectTest, WithoutACustomerEveryCustomersPricesAndNoOption)
{
    auto d = dialog(QStringLiteral("  "));
    EXPECT_FALSE(d->findChild<QRadioButton*>(QStringLiteral("rbCurrentClient"))->isVisibleTo(d.get()));
    EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("rbAllClient"))->isChecked());
    EXPECT_FALSE(d->currentQuery().currentCustomer);
    EXPECT_EQ(d->rowCount(), 2);
}

TEST_P(OldPriceSelectTest, ChoosingARowGivesItsPrice)
{
    auto d = dialog(QString());
    d->choosePeriod(NotePeriod::All);
    d->search();
    // Sorted by price, the cheapest first.
    const int priceColumn = d->grid()->columnOf(QStringLiteral("price"));
    Q_EMIT d->grid()->horizontalHeader()->sectionClicked(priceColumn);
    EXPECT_EQ(prices(*d), (QList<double>{7, 8, 9.5}));
    Q_EMIT d->grid()->horizontalHeader()->sectionClicked(priceColumn);
    EXPECT_EQ(prices(*d), (QList<double>{9.5, 8, 7}));

    d->grid()->setCurrentRow(1);
    QTest::keyClick(d->grid(), Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_TRUE(d->chosenPrice());
    EXPECT_EQ(*d->chosenPrice(), 8);
    EXPECT_EQ(d->chosenRow()->countt.toDouble(), 5);

    auto spaced = dialog(QStringLiteral("C1"));
    QTest::keyClick(spaced->grid(), Qt::Key_Space);
    EXPECT_EQ(spaced->chosenPrice(), std::optional<double>(9.5));

    auto cancelled = dialog(QStringLiteral("C1"));
    QTest::mouseClick(cancelled->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_FALSE(cancelled->chosenPrice());

    // Nothing to choose: "确定(&O)" just closes.
    auto empty = dialog(QStringLiteral("C9"));
    EXPECT_EQ(empty->rowCount(), 0);
    QTest::mouseClick(empty->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_FALSE(empty->chosenPrice());
}

QM_ON_BOTH_ENGINES(OldPriceSelectTest);

} // namespace
} // namespace qm
