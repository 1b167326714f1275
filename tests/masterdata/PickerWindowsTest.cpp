/*
 * Drives the product, customer and multi-customer picker windows with real key, mouse and wheel
 * events over the fixture's rows. NoteTarget plays the note that a product picker serves, and it
 * records what was appended, removed and closed. The helpers find the search box, grid and buttons
 * by object name each time. show() waits until the window is exposed and focuses the search box
 * before any key is sent. Some tests also count the Choice values in the database to see which
 * ticks the windows write back.
 */
#include "PickerFixture.h"

#include "masterdata/ui/PickerGrid.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "masterdata/ui/TFrmSelectClient.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "widgets/DataGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

using namespace qm;
using namespace qm::test;

namespace {

// The note as the product picker sees it: its lines' product codes in order.
struct NoteTarget : ProductPickerTarget {
    // An empty customer means the note has no customer, which hides the bought-products button
    // (see ProductPickerListChoices).
    QString customer;
    // When false, both scope buttons are hidden and the full product list is shown.
    bool offersScope = true;
    QStringList lines;
    QList<PickedProduct> appended;
    // Counts pickerClosed calls: one close, whether accepted or rejected, should give 1.
    int closed = 0;

    bool offersScopeChoice() const override { return offersScope; }
    QString customerCode() const override { return customer; }
    // containsProduct compares without case, while removeProduct removes exact matches only.
    bool containsProduct(const QString& code) const override { return lines.contains(code, Qt::CaseInsensitive); }
    void removeProduct(const QString& code) override { lines.removeAll(code); }
    std::optional<PickRefusal> appendProduct(const PickedProduct& p) override
    {
        lines << p.code;
        appended << p;
        return std::nullopt;
    }
    void pickerClosed() override { ++closed; }
};

class PickerWindowsTest : public PickerFixture {
protected:
    static QLineEdit* box(QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("edtSearch")); }
    static DataGrid* gridOf(QWidget* w) { return w->findChild<DataGrid*>(QStringLiteral("DBGridEh1")); }
    static QPushButton* buttonOf(QWidget* w, const char* name)
    {
        return w->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QStringList listed(QWidget* w)
    {
        QStringList result;
        DataGrid* g = gridOf(w);
        // Rows are read in model order, so the list matches what the grid shows from top to
        // bottom.
        for (int row = 0; row < g->model()->rowCount(); ++row)
            result << g->rowValue(row, QStringLiteral("code")).toString();
        return result;
    }
    static void show(QWidget* w)
    {
        w->show();
        // Activating the window lets the key clicks sent later reach its focused widget.
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        box(w)->setFocus();
    }
    static void type(QWidget* w, const QString& text)
    {
        // Clearing first makes each call replace the search text instead of adding to it.
        box(w)->clear();
        QTest::keyClicks(box(w), text);
    }
    static QPoint cellCenter(DataGrid* g, int row, const QString& field)
    {
        // columnOf maps the field name to a column, so the point stays on that field however the
        // columns are ordered.
        return g->visualRect(g->model()->index(row, g->columnOf(field))).center();
    }
    // A double click as the mouse gives it: the second press is a double click.
    static void doubleClick(DataGrid* g, QPoint at)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_P(PickerWindowsTest, ProductPickerKeyboardAddsInOrderAndTickedRowsComeOff)
{
    NoteTarget note;
    TFrmSelectProduct picker(*services, note);
    EXPECT_EQ(picker.windowTitle(), "产品检索");
    show(&picker);
    // P003 is missing: it is disabled.
    EXPECT_EQ(listed(&picker), (QStringList{"P001", "P002", "p004"}));

    type(&picker, "bolt");
    EXPECT_EQ(listed(&picker), QStringList{"P001"}); // the disabled Old Bolt is not offered
    // "p0" matches P001, P002 and p004 without regard to case. Return chooses row 0, and two Downs
    // move the grid to row 2 while focus stays in the box.
    type(&picker, "p0");
    QTest::keyClick(box(&picker), Qt::Key_Return); // P001
    QTest::keyClick(box(&picker), Qt::Key_Down);
    QTest::keyClick(box(&picker), Qt::Key_Down);
    QTest::keyClick(box(&picker), Qt::Key_Space); // p004; a space is not typed
    EXPECT_EQ(box(&picker)->text(), "p0");
    EXPECT_EQ(note.lines, (QStringList{"P001", "p004"}));
    ASSERT_EQ(note.appended.size(), 2);
    EXPECT_EQ(note.appended[0].name, "Red Bolt");
    EXPECT_DOUBLE_EQ(note.appended[0].tysj, 2.5);
    EXPECT_DOUBLE_EQ(note.appended[1].unitWeight, 0.4);
    // Rows 0 and 2 are now ticked because they were added.
    EXPECT_TRUE(picker.listModel()->isTicked(0));
    EXPECT_TRUE(picker.listModel()->isTicked(2));
    EXPECT_TRUE(picker.isVisible());

    // Choosing a ticked row again takes its line off the note.
    QTest::keyClick(box(&picker), Qt::Key_Up);
    QTest::keyClick(box(&picker), Qt::Key_Up);
    // Two Ups go back to row 0. Return on the ticked P001 removes its line without any prompt.
    QTest::keyClick(gridOf(&picker), Qt::Key_Return);
    EXPECT_EQ(note.lines, QStringList{"p004"});
    EXPECT_FALSE(picker.listModel()->isTicked(0));
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Nothing ticked is written back.
    EXPECT_EQ(store->main().scalar(QStringLiteral("SELECT COUNT(*) FROM ItemCode WHERE Choice <> 0")).toInt(), 1);

    QTest::keyClick(box(&picker), Qt::Key_Escape);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    // Escape rejects the window, and the note still hears of the close once.
    EXPECT_EQ(note.closed, 1);
}

TEST_P(PickerWindowsTest, ProductPickerRefusesAProductAlreadyOnTheNote)
{
    NoteTarget note;
    note.lines = {"P001"};
    TFrmSelectProduct picker(*services, note);
    show(&picker);
    // Return chooses row 0, P001, which the note already holds, so a prompt is shown. OK on the
    // same row shows it a second time.
    QTest::keyClick(box(&picker), Qt::Key_Return);
    buttonOf(&picker, "btnOK")->click();
    ASSERT_EQ(prompter.shown.size(), 2);
    for (const auto& s : prompter.shown) {
        EXPECT_EQ(s.message.text, "当前表格已存在该产品。");
        EXPECT_EQ(s.message.caption, "提示");
    }
    EXPECT_EQ(note.lines, QStringList{"P001"});
    EXPECT_TRUE(picker.isVisible()); // even after OK
    // The tick is not set when the add is refused.
    EXPECT_FALSE(picker.listModel()->isTicked(0));
}

TEST_P(PickerWindowsTest, ProductPickerOkAddsAndClosesMouseChoosesAndStaysOpen)
{
    NoteTarget note;
    TFrmSelectProduct picker(*services, note);
    show(&picker);
    DataGrid* g = gridOf(&picker);
    // Double-clicking row 2 adds p004 and leaves the window open.
    doubleClick(g, cellCenter(g, 2, QStringLiteral("name")));
    EXPECT_EQ(note.lines, QStringList{"p004"});

    // A click on an unticked box adds the row's product.
    const QRect cell = g->visualRect(g->model()->index(0, g->columnOf(QStringLiteral("Choice"))));
    const int indicator = g->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    // The click lands on the check indicator: the cell's left edge, plus the focus-frame margin,
    // plus 1, plus half the indicator width, at the cell's vertical centre.
    const QPoint box(cell.left() + g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1 + indicator / 2,
                     cell.center().y());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(note.lines, (QStringList{"p004", "P001"}));
    EXPECT_TRUE(picker.isVisible());

    // P002 is ticked in the database: OK on it adds nothing and closes.
    g->setCurrentRow(1);
    buttonOf(&picker, "btnOK")->click();
    EXPECT_EQ(note.lines, (QStringList{"p004", "P001"}));
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(note.closed, 1);
}

TEST_P(PickerWindowsTest, ProductPickerOkOnAnUntickedRowAddsAndCloses)
{
    NoteTarget note;
    TFrmSelectProduct picker(*services, note);
    show(&picker);
    // "washer" leaves only p004, so OK acts on it.
    type(&picker, "washer");
    buttonOf(&picker, "btnOK")->click();
    EXPECT_EQ(note.lines, QStringList{"p004"});
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);

    // An empty list: nothing happens, the window stays.
    TFrmSelectProduct again(*services, note);
    show(&again);
    type(&again, "no such product");
    QTest::keyClick(box(&again), Qt::Key_Return);
    buttonOf(&again, "btnOK")->click();
    EXPECT_EQ(note.lines, QStringList{"p004"});
    EXPECT_TRUE(again.isVisible());
}

TEST_P(PickerWindowsTest, ProductPickerListChoices)
{
    addNote("N1", "C001", {"P001", "P003"});
    // These rows are the labels for codes 011 and 003. Once the words are reloaded, the caption
    // reads "所有" + label 003 + "的" + label 011, and the space kept in "单 位" shows the label is
    // used as stored.
    store->main().exec(QStringLiteral("UPDATE tSysField SET fNameB = ? WHERE fCode = ?"),
                       {QStringLiteral("商品"), QStringLiteral("011")});
    store->main().exec(QStringLiteral("UPDATE tSysField SET fNameB = ? WHERE fCode = ?"),
                       {QStringLiteral("单 位"), QStringLiteral("003")});
    services->words().load(store->main());

    NoteTarget note;
    note.customer = QStringLiteral("C001");
    TFrmSelectProduct picker(*services, note);
    show(&picker);
    auto* all = picker.findChild<QRadioButton*>(QStringLiteral("rbAll"));
    auto* bought = picker.findChild<QRadioButton*>(QStringLiteral("rbCurrent"));
    EXPECT_EQ(all->text(), "所有单 位的商品");
    EXPECT_TRUE(all->isChecked());
    // The bought list includes P003 even though it is disabled, because C001 bought it on N1.
    bought->click();
    EXPECT_EQ(listed(&picker), (QStringList{"P001", "P003"}));
    all->click();
    EXPECT_EQ(listed(&picker), (QStringList{"P001", "P002", "p004"}));

    // Without a customer only rbCurrent is hidden.
    NoteTarget noCustomer;
    TFrmSelectProduct second(*services, noCustomer);
    show(&second);
    EXPECT_TRUE(second.findChild<QRadioButton*>(QStringLiteral("rbAll"))->isVisible());
    EXPECT_FALSE(second.findChild<QRadioButton*>(QStringLiteral("rbCurrent"))->isVisible());

    NoteTarget quotation;
    quotation.customer = QStringLiteral("C001");
    quotation.offersScope = false;
    TFrmSelectProduct third(*services, quotation);
    show(&third);
    EXPECT_FALSE(third.findChild<QRadioButton*>(QStringLiteral("rbAll"))->isVisible());
    EXPECT_FALSE(third.findChild<QRadioButton*>(QStringLiteral("rbCurrent"))->isVisible());
    EXPECT_EQ(listed(&third), (QStringList{"P001", "P002", "p004"}));
}

TEST_P(PickerWindowsTest, ClientPickerChoosesByKeyboardMouseAndCancels)
{
    TFrmSelectClient picker(*services);
    EXPECT_EQ(picker.windowTitle(), "客户检索");
    show(&picker);
    EXPECT_EQ(listed(&picker), (QStringList{"C001", "C002", "c004"}));
    // "0755" matches the telephone numbers of C001 and C002. Down moves to row 1, so Return
    // chooses C002 and closes.
    type(&picker, "0755");
    EXPECT_EQ(listed(&picker), (QStringList{"C001", "C002"}));
    QTest::keyClick(box(&picker), Qt::Key_Down);
    QTest::keyClick(box(&picker), Qt::Key_Return);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_FALSE(picker.isVisible());
    // chosenCustomer holds the whole Client row, so columns such as ywgd can be read.
    EXPECT_EQ(picker.chosenCustomer().value(QStringLiteral("code")).toString(), "C002");
    EXPECT_EQ(picker.chosenCustomer().value(QStringLiteral("ywgd")).toString(), "李四");

    TFrmSelectClient byMouse(*services);
    show(&byMouse);
    // The wheel over the search box moves the row as well.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box(&byMouse), &wheel);
    EXPECT_EQ(gridOf(&byMouse)->currentRow(), 1);
    DataGrid* g = gridOf(&byMouse);
    // Double-clicking row 2 accepts it and chooses c004.
    doubleClick(g, cellCenter(g, 2, QStringLiteral("name")));
    EXPECT_EQ(byMouse.result(), QDialog::Accepted);
    EXPECT_EQ(byMouse.chosenCustomer().value(QStringLiteral("code")).toString(), "c004");

    TFrmSelectClient cancelled(*services);
    show(&cancelled);
    type(&cancelled, "nobody");
    // With no rows, Space chooses nothing and the window stays. Escape then rejects it, so
    // chosenCustomer stays empty.
    QTest::keyClick(box(&cancelled), Qt::Key_Space);
    EXPECT_TRUE(cancelled.isVisible()); // nothing to choose
    QTest::keyClick(box(&cancelled), Qt::Key_Escape);
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.chosenCustomer().isEmpty());
}

TEST_P(PickerWindowsTest, CustomerPickersShowOnlyTheOperatorsOwnCustomers)
{
    // Marking the operator as 张三 limits both pickers to rows whose ywgd is 张三. C003 is also 张三's
    // but is disabled.
    services->operatorSession().lookSell = true;
    services->operatorSession().name = QStringLiteral("张三");
    TFrmSelectClient single(*services);
    show(&single);
    EXPECT_EQ(listed(&single), (QStringList{"C001", "c004"}));
    TFrmCustomerSelect multi(*services);
    show(&multi);
    EXPECT_EQ(listed(&multi), (QStringList{"C001", "c004"}));
    // Only the two rows shown are ticked and returned. C002, which has a stored tick, is filtered
    // out.
    multi.tickAll();
    buttonOf(&multi, "btnOK")->click();
    ASSERT_EQ(multi.chosenCustomers().size(), 2);
}

TEST_P(PickerWindowsTest, MultiPickerTicksAndReturnsTheTickedRowsInOrder)
{
    TFrmCustomerSelect picker(*services);
    EXPECT_EQ(picker.windowTitle(), "客户资料检索");
    show(&picker);
    EXPECT_EQ(listed(&picker), (QStringList{"C001", "C002", "c004"}));
    // Typing alone does not search; Enter does.
    QTest::keyClicks(box(&picker), "gamma");
    EXPECT_EQ(listed(&picker).size(), 3);
    QTest::keyClick(box(&picker), Qt::Key_Return);
    EXPECT_EQ(listed(&picker), QStringList{"c004"});
    QTest::keyClick(gridOf(&picker), Qt::Key_Space);
    EXPECT_TRUE(picker.listModel()->isTicked(0));
    box(&picker)->clear();
    // After clearing the box, Return lists all rows again. c004 stays ticked because ticks are
    // remembered by code, and C002 shows its stored tick.
    QTest::keyClick(box(&picker), Qt::Key_Return);
    EXPECT_EQ(listed(&picker), (QStringList{"C001", "C002", "c004"}));
    EXPECT_TRUE(picker.listModel()->isTicked(2)); // kept across searches
    EXPECT_TRUE(picker.listModel()->isTicked(1)); // stored tick
    // Unticking C002 through the model leaves C001 and c004 as the only ticked rows once Home and
    // Return tick row 0.
    picker.listModel()->setData(picker.listModel()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    QTest::keyClick(gridOf(&picker), Qt::Key_Home);
    QTest::keyClick(gridOf(&picker), Qt::Key_Return); // Enter turns the tick over as well
    buttonOf(&picker, "btnOK")->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    QStringList chosen;
    for (const QSqlRecord& r : picker.chosenCustomers())
        chosen << r.value(QStringLiteral("code")).toString();
    // The chosen records come back in list order.
    EXPECT_EQ(chosen, (QStringList{"C001", "c004"}));
    EXPECT_EQ(picker.chosenCustomers().first().value(QStringLiteral("mobilphone")).toString(), "13800000001");
    // The count stays at 1: unticking C002 in the window did not change its stored Choice.
    EXPECT_EQ(store->main().scalar(QStringLiteral("SELECT COUNT(*) FROM Client WHERE Choice <> 0")).toInt(), 1);

    TFrmCustomerSelect all(*services);
    show(&all);
    // Select All ticks every row, but Escape discards the ticks, so nothing is returned.
    buttonOf(&all, "btnSelectAll")->click();
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(all.listModel()->isTicked(row));
    QTest::keyClick(box(&all), Qt::Key_Escape);
    EXPECT_EQ(all.result(), QDialog::Rejected);
    EXPECT_TRUE(all.chosenCustomers().isEmpty());
}

QM_ON_BOTH_ENGINES(PickerWindowsTest);

} // namespace
