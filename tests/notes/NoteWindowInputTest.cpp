// Typing into the note window: the look-up and auto-match switches, mnemonic
// codes, the price history from the price cell, number cells, the keys of the
// line grid and boxes sized for what they show.
#include "notes/ui/NoteHeaderBox.h"
#include "notes/ui/NoteLineGrid.h"
#include "notes/NoteLineModel.h"
#include "notes/ui/NoteListPanel.h"
#include "notes/ui/TFSaleXSD.h"
#include "notes/ui/TFrmOldPriceSelect.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"
#include "widgets/KeyInput.h"
#include "widgets/LookupCombo.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class NoteWindowInputTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("INSERT INTO itemcode (code, name, spec, unit, cbj, tysj, flags, spell) VALUES "
                                 "('CP0001', '螺丝', 'M6', '个', 1, 1.5, -1, 'LS'), "
                                 "('CP0002', '螺母', 'M8', '个', 1, 2, -1, 'LM')"));
        db().exec(QStringLiteral("INSERT INTO client (code, name, address, contactman, tel, simple, spell, flags) "
                                 "VALUES ('KH0001', '华联五金', '文一路1号', '李四', '0571-1', '月结', 'HLWJ', -1)"));
        set(1191, "1");
        set(1074, "0");
    }

    Database& db() { return services->db(); }
    void set(int id, const char* value) { Settings(db()).set(id, QString::fromUtf8(value)); }

    std::unique_ptr<TFSaleXSD> open()
    {
        services->settings().load(Settings(db()));
        auto w = std::make_unique<TFSaleXSD>(*services);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(w, k, m);
        QApplication::processEvents();
    }
    // Chinese too: the keys carry their text, as an input method delivers it.
    static void type(QWidget* w, const QString& text)
    {
        keyClicks(w, text);
        QApplication::processEvents();
    }
    static QString column(TFSaleXSD& w) { return w.lineModel()->columnName(w.lineGrid()->currentIndex().column()); }
    // The grid's focus on a cell of the current line.
    static void goToCell(TFSaleXSD& w, const char* name)
    {
        QApplication::setActiveWindow(&w); // again, after a dialog
        w.lineGrid()->setFocus();
        w.lineGrid()->setCurrentIndex(w.lineModel()->index(w.draft().currentRow(),
                                                           w.lineModel()->columnOf(QLatin1String(name))));
    }
    // Typing into a grid cell: the first key opens the cell's editor, which takes the rest.
    static void typeCell(TFSaleXSD& w, const QString& text)
    {
        type(w.lineGrid(), text.left(1));
        type(focused(), text.mid(1));
    }
    static LookupCombo* openLookup()
    {
        return qobject_cast<LookupCombo*>(focused()) ? qobject_cast<LookupCombo*>(focused())
                                                     : qobject_cast<LookupCombo*>(focused()->parentWidget());
    }
};

} // namespace

// The customer code box with look-up off stays closed while a mnemonic is
// typed and takes the customer on Enter; the name box with look-up and
// auto-match on opens and completes.
TEST_P(NoteWindowInputTest, CustomerBoxesFollowTheirSwitchesAndKnowMnemonics)
{
    set(1149, "N");
    set(1150, "Y");
    set(1185, "Y");
    auto w = open();
    ASSERT_TRUE(w->newNote());
    auto* code = qobject_cast<LookupCombo*>(w->headerBox()->box(QStringLiteral("clientcode")));
    code->setFocus();
    type(code->lineEdit(), QStringLiteral("hlwj"));
    EXPECT_FALSE(code->isPopupVisible());
    key(code->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientcode")), QStringLiteral("KH0001"));
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientname")), QStringLiteral("华联五金"));
    EXPECT_EQ(code->text(), QStringLiteral("KH0001"));

    ASSERT_TRUE(w->cancelEdit());
    ASSERT_TRUE(w->newNote());
    auto* name = qobject_cast<LookupCombo*>(w->headerBox()->box(QStringLiteral("clientname")));
    name->setFocus();
    type(name->lineEdit(), QStringLiteral("华"));
    EXPECT_TRUE(name->isPopupVisible());
    EXPECT_EQ(name->text(), QStringLiteral("华联五金"));
    key(name->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientcode")), QStringLiteral("KH0001"));

    // The customer list's pop-up shows the mnemonic beside code and name.
    bool shown = false;
    for (int c = 0; c < name->popupView()->model()->columnCount(); ++c)
        shown |= !name->popupView()->isColumnHidden(c)
                 && name->popupView()->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("助记码");
    EXPECT_TRUE(shown);
}

// A mnemonic typed into the product-code cell fills the line from its
// product; the cell opens its list while typing only when 1151 asks.
TEST_P(NoteWindowInputTest, ProductCellsFollowTheirSwitchesAndKnowMnemonics)
{
    for (const char* lookup : {"N", "Y"}) {
        SCOPED_TRACE(lookup);
        set(1151, lookup);
        auto w = open();
        ASSERT_TRUE(w->newNote());
        goToCell(*w, "itemcode");
        typeCell(*w, QStringLiteral("ls"));
        LookupCombo* cell = openLookup();
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->isPopupVisible(), QLatin1String(lookup) == QLatin1String("Y"));
        key(focused(), Qt::Key_Return);
        if (cell && cell->isPopupVisible())
            key(focused(), Qt::Key_Return); // the open list chooses first
        EXPECT_EQ(w->draft().currentLine()->text(QStringLiteral("itemcode")), QStringLiteral("CP0001"));
        EXPECT_EQ(w->draft().currentLine()->text(QStringLiteral("itemname")), QStringLiteral("螺丝"));
    }
}

// Auto-match in the product-name cell completes the name as it is typed.
TEST_P(NoteWindowInputTest, ProductNameCellCompletesWhenAsked)
{
    set(1152, "N");
    set(1186, "Y");
    auto w = open();
    ASSERT_TRUE(w->newNote());
    goToCell(*w, "itemname");
    typeCell(*w, QStringLiteral("螺"));
    LookupCombo* cell = openLookup();
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->isPopupVisible());
    EXPECT_EQ(cell->text(), QStringLiteral("螺丝"));
    key(focused(), Qt::Key_Return);
    EXPECT_EQ(w->draft().currentLine()->text(QStringLiteral("itemcode")), QStringLiteral("CP0001"));
}

// F3 in the price cell opens the price history while editing, never on a
// line without a product; a row without a price leaves the line's price.
TEST_P(NoteWindowInputTest, PriceHistoryFromThePriceCell)
{
    const QVariant now = db().dialect().toDb(QDateTime::currentDateTime());
    db().exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, orderdate, makedate) "
                             "VALUES ('OLD1', 'KH0001', '华联五金', ?, ?)"),
              {now, now});
    db().exec(QStringLiteral("INSERT INTO xsfh_content (mainform, itemcode, itemname, countt, price) VALUES "
                             "('OLD1', 'CP0001', '螺丝', 2, NULL)"));
    auto w = open();
    ASSERT_TRUE(w->newNote());

    // Answers every price history that opens: takes its first row or cancels.
    int opened = 0;
    bool take = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TFrmOldPriceSelect*>(QApplication::activeModalWidget());
        if (!d)
            return;
        ++opened;
        d->choosePeriod(NotePeriod::All);
        d->search();
        if (take && d->rowCount() > 0) {
            d->grid()->setCurrentRow(0);
            d->confirm();
        } else {
            d->reject();
        }
    });
    watcher.start();

    goToCell(*w, "price"); // an empty line: no history
    key(w->lineGrid(), Qt::Key_F3);
    QTest::qWait(20);
    EXPECT_EQ(opened, 0);

    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0001"));
    w->typeIntoLine(QStringLiteral("price"), 1.5);
    goToCell(*w, "price");
    take = true;
    key(w->lineGrid(), Qt::Key_F3);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(w->isEditing()); // F3 is not "编辑(F3)" here
    EXPECT_DOUBLE_EQ(w->draft().currentLine()->number(QStringLiteral("price")), 1.5);

    // F3 in the open cell editor: the typed price counts, then the history opens.
    take = false;
    goToCell(*w, "price");
    typeCell(*w, QStringLiteral("2"));
    key(focused(), Qt::Key_F3);
    QTest::qWait(20);
    EXPECT_EQ(opened, 2);
    EXPECT_DOUBLE_EQ(w->draft().currentLine()->number(QStringLiteral("price")), 2);
    watcher.stop();
}

// Letters in the quantity cell are refused with a reason and the quantity
// stays; Down on the last line starts the next line as Enter does.
TEST_P(NoteWindowInputTest, QuantityCellAndDownOnTheLastLine)
{
    auto w = open();
    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0001"));
    w->typeIntoLine(QStringLiteral("countt"), 3);
    goToCell(*w, "countt");
    typeCell(*w, QStringLiteral("abc"));
    key(focused(), Qt::Key_Return);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("数量只能输入数字，“abc”不是数字！"));
    EXPECT_DOUBLE_EQ(w->draft().currentLine()->number(QStringLiteral("countt")), 3);
    EXPECT_EQ(column(*w), QStringLiteral("countt"));

    ASSERT_EQ(w->draft().lineCount(), 1);
    key(w->lineGrid(), Qt::Key_Down);
    EXPECT_EQ(w->draft().lineCount(), 2);
    EXPECT_EQ(w->lineGrid()->currentIndex().row(), 1);
    // A line nobody typed into is not followed by another.
    key(w->lineGrid(), Qt::Key_Down);
    EXPECT_EQ(w->draft().lineCount(), 2);
}

// The strip's "数量：" box takes digits and one decimal point only.
TEST_P(NoteWindowInputTest, DefaultQuantityTakesOnlyANumber)
{
    auto w = open();
    QLineEdit* quantity = w->quantityBox();
    quantity->clear();
    quantity->setFocus();
    type(quantity, QStringLiteral("1a2.5.x3"));
    EXPECT_EQ(quantity->text(), QStringLiteral("12.53"));
}

// A whole note number shows in the number box and the list's number column,
// and the window opens inside the screen.
TEST_P(NoteWindowInputTest, NumbersShowWholeAndTheWindowFitsTheScreen)
{
    const QString number = QStringLiteral("XSD-20261213-0001");
    db().exec(QStringLiteral("INSERT INTO xsfh (code, clientcode, clientname, orderdate, makedate) "
                             "VALUES (?, 'KH0001', '华联五金', ?, ?)"),
              {number, db().dialect().toDb(QDateTime::currentDateTime()),
               db().dialect().toDb(QDateTime::currentDateTime())});
    auto w = open();
    auto* box = qobject_cast<QLineEdit*>(w->headerBox()->box(QStringLiteral("code")));
    ASSERT_EQ(box->text(), number);
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    EXPECT_GE(box->width() - 2 * frame - 4, box->fontMetrics().horizontalAdvance(number));

    DataGrid* list = w->listPanel()->grid();
    EXPECT_GE(list->columnWidth(list->columnOf(QStringLiteral("code"))),
              list->fontMetrics().horizontalAdvance(number) + 8);

    const QRect screen = w->screen()->availableGeometry();

    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width() << "x"
                                                     << w->frameGeometry().height();
}

QM_ON_BOTH_ENGINES(NoteWindowInputTest);

} // namespace qm::test
