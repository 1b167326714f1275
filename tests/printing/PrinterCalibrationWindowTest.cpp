// "打印机校准…" of the note parameters window: the dialog over it, typed
// with the keyboard, storing the seat's calibration and printing its page.
#include "CupsTestServer.h"

#include "notes/ui/TFrmGoodsOrderInfo.h"
#include "printing/PrinterCalibration.h"
#include "printing/ui/PrinterCalibrationDialog.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace qm::test {

namespace {

const QStringList kPrinters = {QStringLiteral("Quillmark-File"), QStringLiteral("Quillmark-Disabled")};

// A key pressed where the focus is.
void Key(Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key);
}

class PrinterCalibrationWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        owner = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        window = nullptr;
        owner.reset();
        WindowTest::TearDown();
    }

    // The parameters window on its printing tab, its printer box on the
    // second printer; the dialog lists `names`, or the printing system's
    // queues when there are none.
    void openParameters(std::optional<QStringList> names = kPrinters)
    {
        NoteParametersHooks hooks;
        hooks.printerNames = [] { return kPrinters; };
        hooks.currentPrinter = [] { return 1; };
        hooks.calibratePrinters = [this, names](QWidget* over, const QString& printer) {
            if (!names) {
                dialog = OpenPrinterCalibration(*services, over, printer);
                return;
            }
            PrinterCalibrationDialog::Options options;
            options.printer = printer;
            options.printerNames = [names] { return *names; };
            dialog = new PrinterCalibrationDialog(*services, options, over);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        };
        window = new TFrmGoodsOrderInfo(*services, owner.get(), std::move(hooks));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(4);
        window->findChild<QComboBox*>(NoteParameters::objectName(NoteParameters::Printer))->setCurrentIndex(1);
    }
    void openDialog()
    {
        auto* button = window->findChild<QPushButton*>(QStringLiteral("btnCalibratePrinter"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("打印机校准…"));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(dialog);
        // The window system says so first, the application's focus follows.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dialog && QApplication::activeWindow() == dialog; }));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印机校准"));
    }
    template <typename W>
    W* find(const char* name)
    {
        W* w = dialog ? dialog->findChild<W*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(w) << name;
        return w;
    }
    QPointF stored(const QString& printer) { return PrinterCalibration(store->folder()).load(printer); }

    std::unique_ptr<QWidget> owner;
    TFrmGoodsOrderInfo* window = nullptr;
    QPointer<PrinterCalibrationDialog> dialog;
};

// The clerk types with Enter between the boxes; "保存" stores and closes the
// dialog only; Esc closes it and stores nothing.
TEST_P(PrinterCalibrationWindowTest, TypedValuesAreStoredForTheChosenPrinter)
{
    ASSERT_FALSE(PrinterCalibration(store->folder()).save(kPrinters[1], {1.5, 0.5}).has_value());
    openParameters();
    openDialog();
    auto* printer = find<QComboBox>("cbbPrinter");
    auto* left = find<QDoubleSpinBox>("edtLeft");
    auto* top = find<QDoubleSpinBox>("edtTop");
    // The printer of the window's box, with what is stored for it.
    EXPECT_EQ(printer->currentText(), kPrinters[1]);
    EXPECT_EQ(left->value(), 1.5);
    EXPECT_EQ(top->value(), 0.5);
    printer->setCurrentIndex(0);
    EXPECT_EQ(left->value(), 0.0);
    EXPECT_EQ(top->value(), 0.0);

    EXPECT_EQ(QApplication::focusWidget(), printer);
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), left);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3.5"));
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), top);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("-2"));
    Key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), find<QPushButton>("btnPrintPage"));
    EXPECT_EQ(dialog->offset(), QPointF(3.5, -2.0));

    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(prompter.shown.isEmpty()) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(stored(kPrinters[0]), QPointF(3.5, -2.0));
    EXPECT_EQ(stored(kPrinters[1]), QPointF(1.5, 0.5));

    // Esc: the dialog closes, the parameters window stays, nothing is stored.
    openDialog();
    find<QComboBox>("cbbPrinter")->setCurrentIndex(0);
    EXPECT_EQ(find<QDoubleSpinBox>("edtLeft")->value(), 3.5);
    find<QDoubleSpinBox>("edtLeft")->setValue(9);
    Key(Qt::Key_Escape);
    QTest::qWait(0);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(stored(kPrinters[0]), QPointF(3.5, -2.0));
}

// With no printer to choose, nothing is printed or stored, and it is said.
TEST_P(PrinterCalibrationWindowTest, NoPrinterIsSaid)
{
    openParameters(QStringList());
    openDialog();
    EXPECT_EQ(find<QComboBox>("cbbPrinter")->count(), 0);
    QTest::mouseClick(find<QPushButton>("btnPrintPage"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>("btnSave"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList(2, QStringLiteral("没有可用的打印机。")));
    EXPECT_TRUE(dialog);
}

// "打印校准页" prints on the chosen queue with the values in the boxes, not
// yet stored, and says how the job ended.
TEST_P(PrinterCalibrationWindowTest, TheCalibrationPageReachesThePrinter)
{
    CupsTestServer cups;
    QM_NEED_CUPS(cups);
    openParameters(std::nullopt);
    openDialog();
    find<QComboBox>("cbbPrinter")->setCurrentText(kPrinters[0]);
    ASSERT_EQ(dialog->printer(), kPrinters[0]);
    find<QDoubleSpinBox>("edtLeft")->setValue(3.5);
    find<QDoubleSpinBox>("edtTop")->setValue(-2.0);
    QTest::mouseClick(find<QPushButton>("btnPrintPage"), Qt::LeftButton);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("校准页已在打印机“Quillmark-File”打印。")) << prompter.lastText().toStdString();
    EXPECT_TRUE(dialog);
    EXPECT_EQ(stored(kPrinters[0]), QPointF());

    const QList<QSizeF> pages = CupsTestServer::pageSizes(CupsTestServer::output());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_NEAR(pages[0].width(), 241, 0.1);
    EXPECT_NEAR(pages[0].height(), 139.7, 0.1);
    // The cross's label sits 1.5 mm right of the cross at 20 mm, moved 3.5 mm.
    const QRectF label = CupsTestServer::wordBox(CupsTestServer::output(), QStringLiteral("(20,"));
    ASSERT_FALSE(label.isEmpty());
    EXPECT_NEAR(label.left(), 20 + 1.5 + 3.5, 0.3);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {CupsTestServer::output(), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("右移 3.5 毫米，下移 -2.0 毫米")));

    prompter.clear();
    find<QComboBox>("cbbPrinter")->setCurrentText(kPrinters[1]);
    QTest::mouseClick(find<QPushButton>("btnPrintPage"), Qt::LeftButton);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.icon, Prompter::Icon::Error);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("测试：打印机已停用"))) << prompter.lastText().toStdString();
}

QM_ON_BOTH_ENGINES(PrinterCalibrationWindowTest);

} // namespace

} // namespace qm::test
