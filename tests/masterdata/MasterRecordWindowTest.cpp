/*
 * Drives the product and customer master-record windows, the product category batch dialog and the
 * picture viewer through real widgets, then checks both what the widgets show and the rows in the
 * store's main database. Each test opens its window through the fixture's open(), which builds it
 * from the shared services and waits until it is active so key clicks reach it; TearDown deletes
 * whatever window is still held. Modal dialogs are answered either by a zero-delay timer that
 * fires inside the dialog's own event loop, or by a dialog runner installed on the window that
 * stands in for running the dialog. Messages go to the fixture's prompter, whose recorded texts
 * the tests read back.
 */
#include "exchange/ui/TFrmMasterImport.h"
#include "masterdata/ui/TFClient.h"
#include "masterdata/ui/TFProduct.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "masterdata/ui/TFrmProductTypeBatch.h"
#include "masterdata/ui/TFrmShowPicture.h"
#include "store/Settings.h"
#include "support/WindowDriver.h"
#include "support/WindowTest.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFilterDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>

using namespace qm;

namespace {

// Fixture for the tests below; the helpers look up a form box by its column name through the
// window's box().
class MasterRecordWindowTest : public test::WindowTest {
protected:
    // Keeps the window in a guarded pointer and checks that it became active, because press()
    // sends keys to the window and needs focus there; an EXPECT lets the test go on even if
    // activation failed.
    template <class Window>
    Window* open()
    {
        auto* w = new Window(*services);
        window = w;
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    void TearDown() override
    {
        // A test that already deleted its window leaves the QPointer null, and deleting null does
        // nothing, so no window is deleted twice.
        delete window.data();
        WindowTest::TearDown();
    }
    void press(Qt::Key key) { QTest::keyClick(window, key); }
    // ASSERT inside a void helper only returns from the helper: a missing action fails the test,
    // but the caller goes on with its next step.
    void trigger(const char* name)
    {
        QAction* a = window->findChild<QAction*>(name);
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // qobject_cast gives null when the column's box is another kind of widget; combo() below works
    // the same way.
    QLineEdit* edit(const QString& column) { return qobject_cast<QLineEdit*>(window->box(column)); }
    QComboBox* combo(const QString& column) { return qobject_cast<QComboBox*>(window->box(column)); }
    static void keys(QWidget* box, const QString& text) { test::TypeInto(box, text); }
    // Reads the first column of the first result row as an int; it is used for row counts, with
    // optional bound parameters.
    int count(const QString& sql, const QVariantList& params = {}) { return store->main().scalar(sql, params).toInt(); }
    QString text(const QString& sql) { return store->main().scalar(sql).toString(); }

    // QPointer clears itself when the window is destroyed, which lets tests delete the window
    // mid-test and open another.
    QPointer<MasterRecordWindow> window;
};

// F8 opens the import of the window's own records; the list shows them after.
TEST_P(MasterRecordWindowTest, ImportOpensFromF8AndTheListShowsTheImportedRecords)
{
    // The temporary directory and the CSV written into it are removed when the test ends.
    QTemporaryDir dir;
    QFile sheet(dir.filePath("p.csv"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    // A header row plus one data row, so a successful import adds exactly one product, as the row
    // count and the query at the end check.
    sheet.write("产品编号,产品名称\nIMP1,导入的螺丝\n");
    sheet.close();
    auto* w = open<TFProduct>();
    auto* grid = w->findChild<DataGrid*>();
    ASSERT_TRUE(grid);
    const int before = grid->model()->rowCount();
    bool opened = false;
    // The zero-delay timer fires inside the modal loop that F8 starts, so the lambda sees the
    // import dialog as the active modal widget; reject() then ends that loop and press() returns.
    QTimer::singleShot(0, [&] {
        auto* import = qobject_cast<TFrmMasterImport*>(QApplication::activeModalWidget());
        // An ASSERT in the lambda only leaves the lambda; opened then stays false and the check
        // after the key press reports it.
        ASSERT_NE(import, nullptr);
        opened = true;
        EXPECT_EQ(import->windowTitle(), "产品资料导入");
        import->openFile(sheet.fileName());
        import->autoMatch();
        import->import();
        import->reject();
    });
    press(Qt::Key_F8);
    EXPECT_TRUE(opened);
    EXPECT_EQ(prompter.lastText(), "外部资料导入成功！");
    EXPECT_EQ(grid->model()->rowCount(), before + 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ItemCode WHERE code = 'IMP1'"), 1);

    // 导出 writes the list to the file chosen.
    const QString file = dir.filePath("products.xlsx");
    // Replaces the save-file dialog so the export writes to the fixed path without any input.
    w->setExportFileChooser([&file](QWidget*, const QString&) { return file; });
    trigger("act_dc");
    // On failure the prompter's texts are printed to show why nothing was written.
    EXPECT_TRUE(QFileInfo(file).size() > 0) << prompter.texts().join("/").toStdString();
    // The export writes exactly one log row with this action.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '导出'"), 1);
}

TEST_P(MasterRecordWindowTest, ACustomerIsTypedInSavedAndGrowsThePickLists)
{
    // With setting 1143 set to N the quotation panel is hidden, as checked below.
    Settings(store->main()).set(1143, "N");
    open<TFClient>();
    // Act_ok is disabled while browsing, before any record is added.
    EXPECT_FALSE(window->findChild<QAction*>("Act_ok")->isEnabled());
    EXPECT_FALSE(window->findChild<QWidget*>("QuotationPanel")->isVisible()); // 1143 is off

    // F2 starts a new record: the first customer's code is generated as KH0001, cannot be typed,
    // and focus lands on the name.
    press(Qt::Key_F2);
    ASSERT_TRUE(window->isEditing());
    EXPECT_EQ(edit("code")->text(), "KH0001");
    EXPECT_FALSE(edit("code")->isEnabled()); // codes are made
    EXPECT_EQ(QApplication::focusWidget(), edit("name"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(window->box("Flags"))->isChecked());
    EXPECT_EQ(combo("ywgd")->currentText(), ""); // the administrator is no salesman
    keys(edit("name"), "客户");
    // The spell field fills itself from the typed name, so 客户 gives KH.
    EXPECT_EQ(edit("spell")->text(), "KH");
    combo("simple")->setFocus();
    keys(combo("simple")->lineEdit(), "月结九十天");
    QTest::keyClick(combo("simple")->lineEdit(), Qt::Key_Return); // Enter walks on and the list grows
    EXPECT_NE(QApplication::focusWidget(), combo("simple")->lineEdit());
    // Enter on text that is not yet in the pick list stores one new Options row under this type
    // and adds it to the combo.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Options WHERE A_Type = '付款方式' AND A_Name = '月结九十天'"), 1);
    EXPECT_GE(combo("simple")->findText("月结九十天"), 0);
    // F6 saves; a failed save leaves the window editing, and the prompter's last text is printed
    // to explain it.
    press(Qt::Key_F6);
    EXPECT_FALSE(window->isEditing()) << prompter.lastText().toStdString();
    // Flags = -1 is how the ticked checkbox is stored.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Client WHERE code = 'KH0001' AND name = '客户' AND spell = 'KH' "
                    "AND simple = '月结九十天' AND Flags = -1"),
              1);
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);
    // After saving, the window is back in browse mode and its boxes show grey text.
    EXPECT_EQ(edit("name")->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));

    // A note uses it: the delete says so and keeps it.
    store->main().exec("INSERT INTO Xsfh (code, clientcode) VALUES ('N1', 'KH0001')");
    // Cleared so that lastText below can only be the delete's message.
    prompter.clear();
    // F4 deletes; an Xsfh row naming this customer code makes the delete refuse with a message and
    // keep the row.
    press(Qt::Key_F4);
    EXPECT_EQ(prompter.lastText(), "客户编号：KH0001 客户名称：客户，已发生业务单据来往，不能被删除！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Client"), 1);

    // The web search names the customer in the query key wd.
    const QUrl url = MasterRecordWindow::webSearchUrl("甲&乙 公司");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("wd", QUrl::FullyDecoded), "甲&乙 公司");
    // The action's text carries the current customer's name.
    EXPECT_EQ(window->findChild<QAction*>("Act_WebSearch")->text(), "在百度中搜索“客户”");

    // F8 opens the customers' import.
    QString opened;
    // Closing the modal from the timer ends its loop so press() returns; opened stays empty if no
    // dialog came up.
    QTimer::singleShot(0, [&opened] {
        if (QWidget* import = QApplication::activeModalWidget()) {
            opened = import->windowTitle();
            import->close();
        }
    });
    press(Qt::Key_F8);
    EXPECT_EQ(opened, "客户资料导入");
}

TEST_P(MasterRecordWindowTest, QuickSearchRunsOnEnterAndOnlyTheOperatorsOwnCustomersShow)
{
    // Two customers share the phone 0571 and two share the salesman 李四, so each filter below
    // leaves two rows.
    store->main().exec("INSERT INTO Client (code, name, tel, ywgd) VALUES ('A1', '甲', '0571', '李四')");
    store->main().exec("INSERT INTO Client (code, name, tel, ywgd) VALUES ('A2', '乙', '0572', '王五')");
    store->main().exec("INSERT INTO Client (code, name, tel, ywgd) VALUES ('B1', '丙', '0571', '李四')");
    open<TFClient>();
    auto* tel = window->findChild<QLineEdit*>("Search_tel");
    keys(tel, "0571");
    // Enter in the quick-search box runs the query; the phone alone picks A1 and B1.
    QTest::keyClick(tel, Qt::Key_Return);
    EXPECT_EQ(window->grid()->model()->rowCount(), 2);
    delete window.data();

    // Once logged in as this employee, the list holds only the two customers whose ywgd is 李四, and
    // a new customer's salesman box starts at 李四.
    store->main().exec("INSERT INTO Employee (A_Code, A_Name, A_JCSJ, A_Lock, A_LookSell) VALUES ('li', '李四', ?, 0, -1)",
                       {QString(32, '1')});
    loginAs("li");
    open<TFClient>();
    EXPECT_EQ(window->grid()->model()->rowCount(), 2);
    press(Qt::Key_F2);
    EXPECT_EQ(combo("ywgd")->currentText(), "李四");
}

TEST_P(MasterRecordWindowTest, ProductQuotationsForTickedCustomersAreWrittenOnlyOnSave)
{
    Settings settings(store->main());
    // With these settings the quotation panel shows, while the cbj box and its grid column are
    // hidden.
    settings.set(1143, "Y");
    settings.set(1121, "N");
    // PicPath names a file that does not exist, which gives the empty preview checked below.
    store->main().exec("INSERT INTO ItemCode (code, name, spec, PicPath) VALUES ('P1', '螺丝', 'M6', '/nowhere/gone.jpg')");
    for (const char* code : {"C1", "C2", "C3"})
        store->main().exec("INSERT INTO Client (code, name) VALUES (?, ?)", {code, QString("客户") + code});
    auto* products = open<TFProduct>();
    EXPECT_TRUE(window->findChild<QWidget*>("QuotationPanel")->isVisible());
    EXPECT_FALSE(window->box("cbj")->isVisible());
    EXPECT_TRUE(window->grid()->isColumnHidden(window->grid()->columnOf("cbj")));
    // A missing picture shows nothing, and a double click in browse mode does nothing.
    EXPECT_TRUE(products->picturePreview()->pixmap().isNull());
    EXPECT_EQ(products->picturePreview()->toolTip(), "");
    int dialogs = 0;
    // The runner stands in for running each dialog: it counts every dialog, and for the customer
    // picker it searches, ticks every customer, confirms and returns the picker's result; any
    // other dialog is rejected.
    window->setDialogRunner([&](QDialog& dialog) {
        ++dialogs;
        auto* picker = qobject_cast<TFrmCustomerSelect*>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        picker->search();
        picker->tickAll();
        picker->confirm();
        return picker->result();
    });
    // In browse mode the double click opens no dialog, so the count stays 0.
    products->previewDoubleClicked();
    EXPECT_EQ(dialogs, 0);

    // Adding quotations opens the picker once and fills one row per ticked customer, three here,
    // but writes nothing until Act_QSave; meanwhile the product list is disabled and only saving
    // is offered.
    trigger("Act_QAdd");
    EXPECT_EQ(dialogs, 1);
    auto* quotations = window->findChild<QTableView*>("QuotationGrid");
    EXPECT_EQ(quotations->model()->rowCount(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation"), 0);
    EXPECT_FALSE(window->grid()->isEnabled());
    EXPECT_TRUE(window->findChild<QAction*>("Act_QSave")->isEnabled());
    EXPECT_FALSE(window->findChild<QAction*>("Act_QAdd")->isEnabled());
    // Row 1, column 2 is the price for the second ticked customer, C2, which the query after the
    // save reads back.
    quotations->model()->setData(quotations->model()->index(1, 2), "8.5");
    trigger("Act_QSave");
    // Each saved row carries the product's code, name and spec.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tQuotation WHERE fPCode = 'P1' AND fPName = '螺丝' AND fSpec = 'M6'"), 3);
    EXPECT_EQ(store->main().scalar("SELECT fPrice FROM tQuotation WHERE fCCode = 'C2'").toDouble(), 8.5);
    EXPECT_TRUE(window->grid()->isEnabled());

    // The order chosen is kept for the next opening.
    trigger("Act_OldestFirst");
    window->close();
    EXPECT_EQ(Settings(store->main()).text(1123), "N");
}

TEST_P(MasterRecordWindowTest, BatchCategoryTakesTheCurrentProductWhenNoneIsSelected)
{
    // Four products in the old category; P1 to P3 match the code search P, while Q1 does not.
    for (const char* code : {"P1", "P2", "P3", "Q1"})
        store->main().exec("INSERT INTO ItemCode (code, name, parent) VALUES (?, '笔', '旧')", {code});
    store->main().exec("INSERT INTO tProductType (A_Name) VALUES ('文具')");
    auto* products = open<TFProduct>();
    // Row 1 is current and nothing is selected, so the batch dialog falls back to the current
    // product.
    window->grid()->setCurrentRow(1);
    window->grid()->clearSelection();
    struct Case {
        const char* scope;
        const char* search;
        QStringList renamed;
    };
    // ScopeSelected with no selection changes only the current row, P2; ScopeAll with the search P
    // changes every listed product, P1 to P3, and leaves Q1.
    const Case cases[] = {{"ScopeSelected", "", {"P2"}}, {"ScopeAll", "P", {"P1", "P2", "P3"}}};
    for (const Case& c : cases) {
        // Resets every product so that each case counts only its own changes.
        store->main().exec("UPDATE ItemCode SET parent = '旧'");
        auto* search = window->findChild<QLineEdit*>("Search_code");
        search->setText(c.search);
        products->runQuery();
        window->grid()->setCurrentRow(1);
        window->grid()->clearSelection();
        // The dialog works on the products window passed in, reading its current row and its
        // listed products.
        TFrmProductTypeBatch batch(*services, *products);
        prompter.clear();
        // Confirming before a category is chosen is refused with a message.
        batch.confirm();
        EXPECT_EQ(prompter.lastText(), "您还没有指定分类！");
        batch.findChild<QComboBox*>("Category")->setCurrentText("文具");
        batch.findChild<QRadioButton*>(c.scope)->setChecked(true);
        batch.confirm();
        QStringList renamed;
        // ORDER BY code makes the result comparable with the expected list.
        QSqlQuery q = store->main().query("SELECT code FROM ItemCode WHERE parent = '文具' ORDER BY code");
        while (q.next())
            renamed << q.value(0).toString();
        EXPECT_EQ(renamed, c.renamed) << c.scope;
    }
}

// The firm's words (tSysField, read at login) rename the form's labels, the
// quick-search labels and the grids' titles; a word equal to its default
// changes nothing.
TEST_P(MasterRecordWindowTest, TheFirmsWordsRenameLabelsQuickSearchAndGridTitles)
{
    // One replacement word: code picks the tSysField row, and mine is the new text written to
    // fNameB.
    struct Word {
        const char* code;
        const char* mine;
        const char* column; // the form's field and the grid's column; empty: the quotation grid's only
        const char* label;  // the form's label afterwards; empty: unchanged
        const char* title;  // the column's title afterwards
        bool searched;      // a quick-search box is labelled with it too
    };
    // The words and the expected quotation-grid titles for one window: the product window first,
    // then the customer window.
    struct Window {
        bool products;
        QList<Word> words;
        QList<std::pair<const char*, const char*>> quotationTitles;
    };
    // Labels keep the word's inner spaces and add a colon, while titles drop the spaces: 货  号
    // becomes the label 货  号： and the title 货号.
    const Window windows[] = {
        {true,
         {{"012", "货  号", "code", "货  号：", "货号", true},
          {"013", "品名", "name", "品名：", "品名", true},
          {"014", "尺寸", "spec", "尺寸：", "尺寸", true},
          {"025", "色彩", "color", "色彩：", "色彩", true},
          {"015", "计量单位", "unit", "计量单位：", "计量单位", false},
          {"037", "分类", "parent", "分类：", "分类", false},
          {"039", "每件重", "UnitWeight", "每件重：", "每件重", false},
          {"017", "报价", "", "", "", false}},
         {{"fPrice", "报价"}}},
        {false,
         {{"004", "户  号", "code", "户  号：", "户号", true},
          {"005", "户名", "name", "户名：", "户名", true},
          {"006", "地址", "address", "地址：", "地址", false},
          {"010", "跟单员", "ywgd", "跟单员：", "跟单员", false},
          {"026", "结算方式", "simple", "结算方式：", "结算方式", false},
          {"036", "物流公司", "postcode", "物流公司：", "物流公司", false},
          {"012", "货号", "", "", "", false},
          {"037", "品  类", "", "", "", false}},
         {{"fPCode", "货号"}, {"fType", "品类"}}},
    };
    // Finds a quick-search label through its buddy, the box named Search_ plus the column; returns
    // null if there is none.
    auto searchLabel = [&](const QString& column) -> QLabel* {
        for (QLabel* l : window->findChildren<QLabel*>())
            if (l->buddy() && l->buddy()->objectName() == "Search_" + column)
                return l;
        return nullptr;
    };
    auto titleOf = [](DataGrid* grid, const QString& field) { return grid->columnTitle(grid->columnOf(field)); };

    for (const Window& w : windows) {
        SCOPED_TRACE(w.products ? "TFProduct" : "TFClient");
        // Resets every word to its default first, so words from the previous window do not carry
        // over.
        store->main().exec("UPDATE tSysField SET fNameB = fNameA");
        for (const Word& word : w.words)
            store->main().exec("UPDATE tSysField SET fNameB = ? WHERE fCode = ?",
                               {QString::fromUtf8(word.mine), QString::fromLatin1(word.code)});
        // The words are read into the services here, as at login, so this must happen before the
        // window is built.
        services->words().load(store->main());
        if (w.products)
            open<TFProduct>();
        else
            open<TFClient>();
        for (const Word& word : w.words) {
            const QString column = QString::fromLatin1(word.column);
            // Words with no column only rename quotation-grid titles, which are checked after this
            // loop.
            if (column.isEmpty())
                continue;
            SCOPED_TRACE(word.code);
            EXPECT_EQ(window->findChild<QLabel*>("Label_" + column)->text(), QString::fromUtf8(word.label));
            EXPECT_EQ(titleOf(window->grid(), column), QString::fromUtf8(word.title));
            if (word.searched)
                EXPECT_EQ(searchLabel(column)->text(), QString::fromUtf8(word.label));
        }
        for (const auto& [field, title] : w.quotationTitles)
            EXPECT_EQ(titleOf(window->quotationGrid(), field), QString::fromUtf8(title)) << field;
        // Words left as they ship change nothing.
        if (w.products) {
            // Label_bz, fCCode, Label_tel and fSpec keep their default texts, since no word for
            // them was changed.
            EXPECT_EQ(window->findChild<QLabel*>("Label_bz")->text(), "备    注：");
            EXPECT_EQ(titleOf(window->quotationGrid(), "fCCode"), "客户编号");
        } else {
            EXPECT_EQ(window->findChild<QLabel*>("Label_tel")->text(), "电    话：");
            EXPECT_EQ(searchLabel("tel")->text(), "电    话：");
            EXPECT_EQ(titleOf(window->quotationGrid(), "fSpec"), "规格");
        }
        delete window.data();
    }
}

// "过滤" narrows the quotation list of every record shown until it is
// cleared; the quotation grid's columns are kept like the list's.
TEST_P(MasterRecordWindowTest, TheQuotationFilterHoldsAcrossRecordsAndTheQuotationLayoutIsKept)
{
    Settings(store->main()).set(1143, "Y");
    store->main().exec("INSERT INTO Client (code, name) VALUES ('C1', '甲'), ('C2', '乙')");
    // Each customer gets the same three quotations: two red, one whose name contains 木, and two
    // dated on or after the filter date used below.
    for (const char* customer : {"C1", "C2"})
        store->main().exec("INSERT INTO tQuotation (fCCode, fPCode, fPName, fColor, fPrice, fQDate) VALUES "
                           "(?, 'P1', '螺丝', '红', 1, ?), (?, 'P2', '螺母', '蓝', 2, ?), (?, 'P3', '红木螺丝', '红', 3, ?)",
                           {customer, QDateTime(QDate(2026, 1, 5), QTime()), customer,
                            QDateTime(QDate(2026, 3, 1), QTime()), customer, QDateTime(QDate(2026, 3, 2), QTime())});
    open<TFClient>();
    DataGrid* quotations = window->quotationGrid();
    // The current customer's three quotations are shown on opening.
    EXPECT_EQ(quotations->model()->rowCount(), 3);

    struct Case {
        const char* field;
        const char* op;
        const char* value;
        bool keep;
        int rows; // -1: refused, the list stays
    };
    // Rows after each filter: red leaves 2; keeping it and adding a name containing 木 leaves 1; a
    // date filter without keep replaces the others and leaves 2; a value that is not a date is
    // refused and the count stays; a code starting with lower-case p matches all 3.
    const Case cases[] = {
        {"fColor", "等于", "红", false, 2},
        {"fPName", "包含", "木", true, 1},  // together with the colour
        {"fQDate", "大于等于", "2026-03-01", false, 2},
        {"fQDate", "等于", "三月", false, -1},
        {"fPCode", "开头是", "p", false, 3}, // codes compare without case
    };
    int dialogs = 0;
    const Case* current = nullptr;
    window->setDialogRunner([&](QDialog& dialog) {
        ++dialogs;
        auto* filter = qobject_cast<GridFilterDialog*>(&dialog);
        if (!filter)
            return int(QDialog::Rejected);
        // Only columns of this window's grid are offered.
        EXPECT_EQ(filter->fieldBox()->findData("fCName"), -1);
        // The field box holds field names as item data and the operator box holds operator texts,
        // so each case selects by those values.
        filter->fieldBox()->setCurrentIndex(filter->fieldBox()->findData(QString::fromLatin1(current->field)));
        filter->operatorBox()->setCurrentIndex(filter->operatorBox()->findText(QString::fromUtf8(current->op)));
        filter->valueEdit()->setText(QString::fromUtf8(current->value));
        filter->keepBox()->setChecked(current->keep);
        // apply() returning false marks a refused filter; returning Rejected then leaves the list
        // as it was.
        return filter->apply() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    int shown = 3;
    for (const Case& c : cases) {
        current = &c;
        trigger("Act_QFilter");
        // Refused cases keep the previous count.
        if (c.rows >= 0)
            shown = c.rows;
        EXPECT_EQ(quotations->model()->rowCount(), shown) << c.field << " " << c.value;
    }
    // One dialog per case, refused ones included.
    EXPECT_EQ(dialogs, int(std::size(cases)));

    // The filter follows the current customer, and clearing it shows all.
    current = &cases[0];
    trigger("Act_QFilter");
    window->grid()->setCurrentRow(1);
    EXPECT_EQ(quotations->model()->rowCount(), 2);
    EXPECT_EQ(window->controller().quotations().rows().at(0).customerCode, "C2");
    // An empty filter list clears every filter.
    quotations->applyFilters({});
    EXPECT_EQ(quotations->model()->rowCount(), 3);

    // The product's "…" opens the picker only while the quotations are
    // being edited, and then there is no filter.
    const QRect productCell = quotations->visualRect(quotations->model()->index(0, quotations->columnOf("fPCode")));
    // Three pixels inside the right edge of the product cell, where the cell's "…" is clicked.
    const QPoint ellipsis(productCell.right() - 3, productCell.center().y());
    int before = dialogs;
    // In browse mode the click opens nothing.
    QTest::mouseClick(quotations->viewport(), Qt::LeftButton, {}, ellipsis);
    EXPECT_EQ(dialogs, before);
    // Editing the quotations disables the filter action, so no filter is in force while the picker
    // is used.
    trigger("Act_QEdit");
    EXPECT_FALSE(window->findChild<QAction*>("Act_QFilter")->isEnabled());
    // Late enough not to make a double click of the two.
    QTest::mouseClick(quotations->viewport(), Qt::LeftButton, {}, ellipsis, QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(dialogs, before + 1);
    trigger("Act_QCancel");

    // The layout of the quotation grid is saved on closing and restored on opening.
    const int price = quotations->columnOf("fPrice");
    // The width and the hidden column are written when the window closes and read back by the next
    // window.
    quotations->setColumnWidth(price, 211);
    quotations->setColumnHidden("fMemo", true);
    window->close();
    // Lets events left from closing run before the next window opens.
    QTest::qWait(0);
    open<TFClient>();
    EXPECT_EQ(window->quotationGrid()->columnWidth(price), 211);
    EXPECT_TRUE(window->quotationGrid()->isColumnHidden(window->quotationGrid()->columnOf("fMemo")));
}

TEST_P(MasterRecordWindowTest, ThePictureViewerCentresSavesAndHandsTheViewerACopy)
{
    QTemporaryDir dir;
    // A 100×50 picture in a 400×300 area is centred in the normal mode: x = (400 − 100) / 2 = 150
    // and y = (300 − 50) / 2 = 125.
    QPixmap picture(100, 50);
    picture.fill(Qt::red);
    const QString file = dir.filePath("p.png");
    ASSERT_TRUE(picture.save(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The original file's bytes, compared with both the saved copy and the temp copy.
    const QByteArray bytes = in.readAll();

    TFrmShowPicture viewer(file);
    viewer.show();
    viewer.area()->resize(400, 300);
    EXPECT_EQ(viewer.area()->pictureRect(), QRect(150, 125, 100, 50)); // centred, never enlarged
    // The stretched mode fills the whole area.
    viewer.findChild<QRadioButton*>("Stretched")->setChecked(true);
    EXPECT_EQ(viewer.area()->pictureRect(), viewer.area()->rect());

    // Saved as its own format whatever the name says.
    const QString saved = dir.filePath("copy.jpg");
    // The .jpg name does not change the bytes: the copy equals the PNG file.
    ASSERT_TRUE(viewer.savePicture(saved));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), bytes);

    // The address goes to a browser widget of ours instead of the desktop.
    QTextBrowser catcher;
    // Sends file URLs to the text browser's setSource slot so that openInViewer starts no outside
    // program; the handler is removed right after.
    QDesktopServices::setUrlHandler("file", &catcher, "setSource");
    const QString temp = viewer.openInViewer();
    QDesktopServices::unsetUrlHandler("file");
    // The copy goes to Temp.jpg in the system temp directory, and that file's URL is what gets
    // opened.
    EXPECT_EQ(temp, QDir::temp().filePath("Temp.jpg"));
    EXPECT_EQ(catcher.source(), QUrl::fromLocalFile(temp));
    QFile copy(temp);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), bytes);

    // A missing file gives no picture, and openInViewer then returns an empty path.
    TFrmShowPicture none(dir.filePath("missing.jpg"));
    EXPECT_FALSE(none.hasPicture());
    EXPECT_TRUE(none.openInViewer().isEmpty());
}

QM_ON_BOTH_ENGINES(MasterRecordWindowTest);

} // namespace
