// The seat's calibration of each printer, and the page that helps find it.
#include "printing/PrinterCalibration.h"
#include "printing/PrinterCalibrationPage.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace qm::test {

namespace {

class PrinterCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    DataFolder seat() const { return DataFolder(dir.path()); }
    void writeIni(const QByteArray& text)
    {
        QFile file(seat().configIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir dir;
};

void ExpectOffset(const QPointF& actual, const QPointF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// Names that are groups, escapes or sections to QSettings keep their own
// values, side by side in one file, and leave the other sections alone.
TEST_F(PrinterCalibrationTest, EachPrinterKeepsItsOwnOffset)
{
    writeIni("[FrmSale]\nRectPosition=300\n");
    const QList<QPair<QString, QPointF>> printers = {
        {QStringLiteral("Quillmark-File"), {3.5, -2.0}},
        {QStringLiteral("a/b"), {1.0, 0.1}},
        {QStringLiteral("a%2Fb"), {-1.0, -0.1}},
        {QStringLiteral("a\\b"), {2.2, 2.2}},
        {QStringLiteral("[打印机]=1"), {-50, 50}},
        {QStringLiteral("办公室 针式 LQ-1600K"), {0.3, 0}},
        {QStringLiteral("a"), {4.4, 4.4}},
        {QStringLiteral("a.Left"), {-4.4, -4.4}},
    };
    const PrinterCalibration calibration(seat());
    for (const auto& [name, offset] : printers)
        EXPECT_FALSE(calibration.save(name, offset).has_value()) << name.toStdString();
    for (const auto& [name, offset] : printers) {
        SCOPED_TRACE(name.toStdString());
        ExpectOffset(PrinterCalibration(seat()).load(name), offset);
    }
    ExpectOffset(calibration.load(QStringLiteral("没有校准")), {0, 0});

    QSettings ini(seat().configIni(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("FrmSale/RectPosition")).toInt(), 300);
    ini.beginGroup(PrinterCalibration::kSection);
    EXPECT_TRUE(ini.childGroups().isEmpty());
    EXPECT_EQ(ini.childKeys().size(), 2 * printers.size());
    EXPECT_EQ(ini.value(QStringLiteral("Quillmark-File.Left")).toString(), QStringLiteral("3.5"));
    EXPECT_EQ(ini.value(QStringLiteral("Quillmark-File.Top")).toString(), QStringLiteral("-2.0"));
    ini.endGroup();

    // Stored in 0.1 mm steps; 0/0 is no calibration at all.
    EXPECT_FALSE(calibration.save(QStringLiteral("a/b"), {1.04, -0.06}).has_value());
    ExpectOffset(calibration.load(QStringLiteral("a/b")), {1.0, -0.1});
    EXPECT_FALSE(calibration.save(QStringLiteral("a/b"), {0, 0}).has_value());
    calibration.forget(QStringLiteral("a"));
    ini.sync();
    ini.beginGroup(PrinterCalibration::kSection);
    EXPECT_EQ(ini.childKeys().size(), 2 * (printers.size() - 2));
    ExpectOffset(calibration.load(QStringLiteral("a%2Fb")), {-1.0, -0.1});
    ExpectOffset(calibration.load(QStringLiteral("a.Left")), {-4.4, -4.4});
}

TEST_F(PrinterCalibrationTest, OutOfBoundsIsRefusedAndNothingStored)
{
    const PrinterCalibration calibration(seat());
    ASSERT_FALSE(calibration.save(QStringLiteral("P"), {1, 1}).has_value());
    struct Case {
        QPointF mm;
        const char* message;
    };
    const Case cases[] = {
        {{50.1, 0}, "右移应在 -50.0 到 50.0 毫米之间。"},
        {{-80, 0}, "右移应在 -50.0 到 50.0 毫米之间。"},
        {{0, -50.06}, "下移应在 -50.0 到 50.0 毫米之间。"},
        {{0, std::nan("")}, "下移应在 -50.0 到 50.0 毫米之间。"},
        {{INFINITY, 0}, "右移应在 -50.0 到 50.0 毫米之间。"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> refused = calibration.save(QStringLiteral("P"), c.mm);
        EXPECT_EQ(refused.value_or(QString()), QString::fromUtf8(c.message)) << c.mm.x() << ", " << c.mm.y();
    }
    ExpectOffset(calibration.load(QStringLiteral("P")), {1, 1});
    EXPECT_FALSE(calibration.save(QString(), {1, 1}).value_or(QString()).isEmpty());
    EXPECT_FALSE(PrinterCalibration::refusal({-50, 50}).has_value());
}

// A value edited by hand that is no offset counts as none, axis by axis.
TEST_F(PrinterCalibrationTest, AnUnreadableStoredValueIsZero)
{
    writeIni("[PrinterCalibration]\n"
             "A.Left=abc\nA.Top=2.5\n"
             "B.Left=1, 2\nB.Top=@Invalid()\n"
             "C.Left=999\nC.Top=1e3\n"
             "D.Left=\nD.Top=-0.5\n");
    const PrinterCalibration calibration(seat());
    ExpectOffset(calibration.load(QStringLiteral("A")), {0, 2.5});
    ExpectOffset(calibration.load(QStringLiteral("B")), {0, 0});
    ExpectOffset(calibration.load(QStringLiteral("C")), {0, 0});
    ExpectOffset(calibration.load(QStringLiteral("D")), {0, -0.5});
    // An ini that is no ini at all.
    writeIni(QByteArray("\x00\xff[[[=\n", 7));
    ExpectOffset(calibration.load(QStringLiteral("A")), {0, 0});
}

TEST(PrinterCalibrationText, MillimetresAsTypedAndShown)
{
    const QList<QPair<QString, std::optional<double>>> typed = {
        {"3.5", 3.5}, {"-2", -2.0}, {" 0.0 ", 0.0}, {"+1.2", 1.2}, {".5", 0.5}, {"-50", -50.0}, {"7.", std::nullopt},
        {"3.55", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"1e3", std::nullopt},
        {"3,5", std::nullopt}, {"--1", std::nullopt}, {"－2", std::nullopt},
    };
    for (const auto& [text, mm] : typed)
        EXPECT_EQ(PrinterCalibration::parseMillimetres(text), mm) << text.toStdString();
    EXPECT_EQ(PrinterCalibration::text(-2), QStringLiteral("-2.0"));
    EXPECT_EQ(PrinterCalibration::text(-0.04), QStringLiteral("0.0"));
    EXPECT_EQ(PrinterCalibration::text(3.46), QStringLiteral("3.5"));
}

TEST(PrinterCalibrationPageTest, CrossesLabelledWhereTheyAreOnTheFormsPaper)
{
    const QByteArray form = R"({"format": "quillmark-report", "version": 1, "title": "t",
        "pages": [{"name": "Page1", "paperWidth": 241, "paperHeight": 93.13, "bands": []}]})";
    EXPECT_EQ(PrinterCalibrationPage::paperOf(form), QSizeF(241, 93.13));
    EXPECT_EQ(PrinterCalibrationPage::paperOf("no template"), QSizeF(241, 139.7));

    const report::PreparedPage page =
        PrinterCalibrationPage::make(QSizeF(241, 139.7), QStringLiteral("Quillmark-File"), QPointF(3.5, -2));
    EXPECT_EQ(page.size, QSizeF(241, 139.7));
    EXPECT_EQ(page.orientation, report::Orientation::Portrait);
    const QList<QPointF> crosses = PrinterCalibrationPage::crosses(page.size);
    EXPECT_EQ(crosses, (QList<QPointF>{{20, 20}, {120, 69}, {221, 119}}));

    QStringList texts;
    int rulerTicks = 0;
    for (const report::PagePrimitive& item : page.items) {
        if (item.kind == report::PagePrimitive::Kind::Text) {
            texts << item.text;
            EXPECT_TRUE(QRectF(QPointF(0, 0), page.size).contains(item.rect)) << item.text.toStdString();
        }
        // Ticks: short lines from the top or the left edge.
        const QRectF r = item.rect;
        if (item.kind == report::PagePrimitive::Kind::Line && (r.top() == 0 || r.left() == 0) && r.width() + r.height() <= 4)
            ++rulerTicks;
    }
    EXPECT_EQ(rulerTicks, 242 + 140); // every millimetre of both edges, 0 included
    for (const char* expected : {"(20, 20)", "(120, 69)", "(221, 119)", "打印机：Quillmark-File",
                                 "本页打印时的校准：右移 3.5 毫米，下移 -2.0 毫米", "打印机校准页", "10", "230", "130"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;

    // A page size that is no form gets the form's.
    EXPECT_EQ(PrinterCalibrationPage::make(QSizeF(), QString(), {}).size, QSizeF(241, 139.7));
}

} // namespace

} // namespace qm::test
