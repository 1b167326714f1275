// What the clerk chooses in the note window is what the note stores: the
// customer from either drop-down or the picker, products from the picker,
// lines taken away, new products typed twice.
#include "masterdata/ui/PickerGrid.h"
#include "masterdata/ui/TFrmSelectClient.h"
#include "masterdata/ui/TFrmSelectProduct.h"
#include "notes/ui/NoteHeaderBox.h"
#include "notes/ui/NoteLineGrid.h"
#include "notes/ui/TFSaleXSD.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"
#include "widgets/LookupCombo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class NoteWindowChoicesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("INSERT INTO itemcode (code, name, spec, unit, cbj, tysj, flags) VALUES "
                                 "('CP0001', '螺丝', 'M6', '个', 1, 1.5, -1), ('CP0002', '螺母', 'M8', '个', 1, 2, -1)"));
        db().exec(QStringLiteral("INSERT INTO client (code, name, address, contactman, tel, simple, flags) VALUES "
                                 "('KH0001', '华联五金', '文一路1号', '李四', '0571-1', '月结', -1), "
                                 "('KH0005', '温州五金', '人民路5号', '王五', '0577-5', '半年结', -1)"));
        Settings(db()).set(1074, QStringLiteral("0"));
        services->settings().load(Settings(db()));
    }

    Database& db() { return services->db(); }

    std::unique_ptr<TFSaleXSD> open()
    {
        services->settings().load(Settings(db()));
        auto w = std::make_unique<TFSaleXSD>(*services);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }

    QString stored(const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM xsfh").arg(QLatin1String(column))).toString();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }

    // Chinese arrives from the input method as committed text.
    static void typeText(QWidget* box, const QString& text)
    {
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(box, &typed);
    }

    // Types into a customer drop-down as a clerk does on a desktop: the
    // pop-up that opens takes the focus for a moment.
    static void typeIntoLookup(LookupCombo* box, const QString& text)
    {
        box->setFocus();
        typeText(box->lineEdit(), text);
        QFocusEvent popupTookFocus(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(box->lineEdit(), &popupTookFocus);
        QApplication::processEvents();
    }

    // Runs `answer` on the next modal window the program opens.
    template <typename Window>
    static void whenOpened(std::function<void(Window*)> answer)
    {
        QTimer::singleShot(0, [answer] {
            auto* w = qobject_cast<Window*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            answer(w);
        });
    }
};

} // namespace

// Typing part of a code or a name and choosing from the drop-down stores the
// customer's code and name, whichever box chose; the customer is not renamed
// to the typed text and no customer is added.
TEST_P(NoteWindowChoicesTest, CustomerFromEitherDropDownStoresBothKeys)
{
    Settings(db()).set(1065, QStringLiteral("Y"));
    Settings(db()).set(1104, QStringLiteral("Y"));
    struct Case {
        const char* box;
        QString typed;
    } cases[] = {{"clientcode", QStringLiteral("KH00")}, {"clientname", QStringLiteral("温")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        db().exec(QStringLiteral("DELETE FROM xsfh"));
        db().exec(QStringLiteral("DELETE FROM xsfh_content"));
        auto w = open();
        ASSERT_TRUE(w->newNote());
        auto* box = qobject_cast<LookupCombo*>(w->headerBox()->box(QLatin1String(c.box)));
        ASSERT_NE(box, nullptr);
        typeIntoLookup(box, c.typed);
        // KH0005 is the last row the typing leaves.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(box->lineEdit(), Qt::Key_Down);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(w->draft().header().text(QStringLiteral("clientcode")), QStringLiteral("KH0005"));
        EXPECT_EQ(w->draft().header().text(QStringLiteral("clientname")), QStringLiteral("温州五金"));
        w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0001"));
        ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
        EXPECT_EQ(stored("clientcode"), QStringLiteral("KH0005"));
        EXPECT_EQ(stored("clientname"), QStringLiteral("温州五金"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM client WHERE code = 'KH0005'")).toString(),
                  QStringLiteral("温州五金"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM client")), 2);
    }
}

// The picker "客户检索" fills both keys too; the customer's payment term is
// not offered to the pick list.
TEST_P(NoteWindowChoicesTest, CustomerFromThePicker)
{
    Settings(db()).set(1107, QStringLiteral("Y"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    whenOpened<TFrmSelectClient>([](TFrmSelectClient* picker) {
        auto* search = picker->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
        typeText(search, QStringLiteral("温州"));
        QTest::keyClick(search, Qt::Key_Return);
    });
    w->pickCustomer();
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientcode")), QStringLiteral("KH0005"));
    EXPECT_EQ(w->draft().header().text(QStringLiteral("clientname")), QStringLiteral("温州五金"));
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0001"));
    ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
    EXPECT_EQ(stored("clientcode"), QStringLiteral("KH0005"));
    EXPECT_EQ(stored("payment"), QStringLiteral("半年结"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM options WHERE a_name = '半年结'")), 0);
}

// Products from the picker go onto the line a new note starts with, whatever
// the number of starting lines; a refused product is not ticked and says why.
TEST_P(NoteWindowChoicesTest, ProductsFromThePickerOntoTheStartingLine)
{
    for (const char* blankLines : {"0", "1", "3"}) {
        SCOPED_TRACE(blankLines);
        Settings(db()).set(1191, QLatin1String(blankLines));
        auto w = open();
        ASSERT_TRUE(w->newNote());
        whenOpened<TFrmSelectProduct>([](TFrmSelectProduct* picker) {
            auto* search = picker->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
            QTest::keyClick(search, Qt::Key_Return); // the first product, by Enter
            auto* grid = picker->findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
            grid->setCurrentRow(1);
            QTest::keyClick(search, Qt::Key_Return);
            picker->reject();
        });
        w->pickProducts();
        QStringList names;
        for (const NoteLine& line : w->draft().lines())
            if (!line.isEmpty(QStringLiteral("itemname")))
                names << line.text(QStringLiteral("itemname"));
        EXPECT_EQ(names, (QStringList{QStringLiteral("螺丝"), QStringLiteral("螺母")}));
        EXPECT_DOUBLE_EQ(w->draft().header().number(QStringLiteral("Total")), 3.5);
        prompter.answers = {Prompter::Answer::No};
        w->close();
    }

    // A note that takes no more lines: the picker says so and ticks nothing.
    Settings(db()).set(1191, QStringLiteral("1"));
    Settings(db()).set(1074, QStringLiteral("1"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0002"));
    bool ticked = true;
    whenOpened<TFrmSelectProduct>([&ticked](TFrmSelectProduct* picker) {
        auto* search = picker->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
        QTest::keyClick(search, Qt::Key_Return);
        ticked = picker->listModel()->isTicked(0);
        picker->reject();
    });
    w->pickProducts();
    EXPECT_FALSE(ticked);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("已达到最大行数限制，请在系统参数中设置最大行数。"));
    EXPECT_EQ(w->draft().lineCount(), 1);
}

// Deleting lines leaves totals that match the lines, in the window and stored.
TEST_P(NoteWindowChoicesTest, DeletedLinesLeaveMatchingTotals)
{
    Settings(db()).set(1191, QStringLiteral("1"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0001"));
    w->typeIntoLine(QStringLiteral("countt"), 10);
    w->appendLine();
    w->typeIntoLine(QStringLiteral("itemcode"), QStringLiteral("CP0002"));
    w->typeIntoLine(QStringLiteral("countt"), 5);
    w->appendLine();
    EXPECT_DOUBLE_EQ(w->draft().header().number(QStringLiteral("Total")), 25);
    w->deleteLine(); // the new empty line
    w->deleteLine(); // 螺母
    EXPECT_DOUBLE_EQ(w->draft().header().number(QStringLiteral("Total")), 15);
    ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT Total FROM xsfh")).toDouble(), 15);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fYSMoney FROM xsfh")).toDouble(), 15);

    ASSERT_TRUE(w->editNote());
    w->deleteLine();
    ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh_content")), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT Total FROM xsfh")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT fWSMoney FROM xsfh")).toDouble(), 0);
}

// A new product typed on two lines becomes one product, which the second line
// is filled from; a note given up leaves no product behind.
TEST_P(NoteWindowChoicesTest, NewProductOnTwoLinesIsOneProduct)
{
    Settings(db()).set(1105, QStringLiteral("Y"));
    Settings(db()).set(1191, QStringLiteral("1"));
    auto w = open();
    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemname"), QStringLiteral("新垫片"));
    w->typeIntoLine(QStringLiteral("spec"), QStringLiteral("M10"));
    w->typeIntoLine(QStringLiteral("countt"), 2);
    w->appendLine();
    w->typeIntoLine(QStringLiteral("itemname"), QStringLiteral("新垫片"));
    EXPECT_EQ(w->draft().currentLine()->text(QStringLiteral("spec")), QStringLiteral("M10")); // filled from line 1
    w->appendLine();
    w->typeIntoLine(QStringLiteral("itemname"), QStringLiteral("新垫片"));
    ASSERT_TRUE(w->saveNote()) << prompter.lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM itemcode WHERE name = '新垫片'")), 1);
    const QString code = db().scalar(QStringLiteral("SELECT code FROM itemcode WHERE name = '新垫片'")).toString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM xsfh_content WHERE itemcode = '%1'").arg(code)), 3);

    ASSERT_TRUE(w->newNote());
    w->typeIntoLine(QStringLiteral("itemname"), QStringLiteral("没存的品"));
    w->appendLine();
    prompter.answers = {Prompter::Answer::Ok};
    ASSERT_TRUE(w->cancelEdit());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM itemcode WHERE name = '没存的品'")), 0);
}

QM_ON_BOTH_ENGINES(NoteWindowChoicesTest);

} // namespace qm::test
