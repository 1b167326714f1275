#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"

#include <gtest/gtest.h>

using namespace qm::report;

// What the printing code changes on a loaded template before rendering.
TEST(ReportProperties, TextObjectReadAndSetByName)
{
    TextObject memo(QStringLiteral("Price"));
    struct Case {
        const char* property;
        QVariant given;
        QVariant readBack;
    };
    const Case cases[] = {
        {"text", QString(), QString()},
        {"text", QStringLiteral("[FSaleXSD.XSReport.\"Price\"]"), QStringLiteral("[FSaleXSD.XSReport.\"Price\"]")},
        {"horizontalAlignment", QStringLiteral("center"), QStringLiteral("center")},
        {"horizontalAlignment", QVariant::fromValue(HAlign::Spread), QStringLiteral("spread")},
        {"horizontalAlignment", 2, QStringLiteral("right")},
        {"displayFormat", QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
        {"left", 2, 2.0},
        {"top", QStringLiteral("12.5"), 12.5},
        {"width", 30.25, 30.25},
        {"height", 5, 5.0},
        {"fontSize", 10.5, 10.5},
        {"fontColor", QColor(Qt::red), QColor(Qt::red)},
        {"fontColor", QStringLiteral("#0000ff"), QColor(Qt::blue)},
        {"visible", false, false},
        {"visible", true, true},
        {"wordWrap", QStringLiteral("false"), false},
        {"rotation", 90, 90},
        {"shrinkToFit", true, true},
        {"minFontSize", 6.5, 6.5},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.property);
        EXPECT_TRUE(memo.set(name, c.given)) << c.property;
        EXPECT_EQ(memo.get(name), c.readBack) << c.property;
    }
    EXPECT_EQ(memo.horizontalAlignment, HAlign::Right); // the typed field sees what set() stored
    EXPECT_DOUBLE_EQ(memo.left(), 2);
    EXPECT_DOUBLE_EQ(memo.fontSize, 10.5);
}

TEST(ReportProperties, RefusedValuesLeaveTheObjectUnchanged)
{
    TextObject memo(QStringLiteral("Qty"));
    memo.fontSize = 12;
    memo.horizontalAlignment = HAlign::Center;
    struct Case {
        const char* property;
        QVariant given;
    };
    const Case cases[] = {
        {"fontSize", QStringLiteral("big")},
        {"fontSize", QVariant()},
        {"horizontalAlignment", QStringLiteral("diagonal")},
        {"horizontalAlignment", 9},
        {"fontColor", QStringLiteral("no colour")},
        {"rotation", 12.5},
        {"name", QStringLiteral("Other")},
        {"noSuchProperty", 1},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(memo.set(QString::fromLatin1(c.property), c.given)) << c.property;
    EXPECT_DOUBLE_EQ(memo.fontSize, 12);
    EXPECT_EQ(memo.horizontalAlignment, HAlign::Center);
    EXPECT_EQ(memo.name(), QStringLiteral("Qty"));
    EXPECT_FALSE(memo.get(QStringLiteral("noSuchProperty")).isValid());
}

TEST(ReportProperties, EachKindHasItsOwnAndTheCommonOnes)
{
    LineObject line(QStringLiteral("Line1"));
    EXPECT_FALSE(line.get(QStringLiteral("text")).isValid());
    EXPECT_FALSE(line.set(QStringLiteral("text"), QStringLiteral("x")));
    EXPECT_TRUE(line.set(QStringLiteral("top"), 40.1));
    EXPECT_DOUBLE_EQ(line.top(), 40.1);

    BarcodeObject code(QStringLiteral("BarCode"));
    code.expression = QStringLiteral("[FSaleXSD.XSReport.\"Code\"]");
    EXPECT_TRUE(code.set(QStringLiteral("expression"), QString())); // blank notes print no code
    EXPECT_TRUE(code.expression.isEmpty());
    EXPECT_TRUE(code.set(QStringLiteral("barcodeKind"), QStringLiteral("ean13")));
    EXPECT_EQ(code.barcodeKind, BarcodeKind::Ean13);

    // Pages and bands answer by name too (the designer's property panel uses the same tables).
    ReportPage page(QStringLiteral("Page1"));
    EXPECT_TRUE(page.set(QStringLiteral("paperHeight"), 93));
    EXPECT_EQ(page.get(QStringLiteral("paperHeight")), 93.0);
    EXPECT_TRUE(page.set(QStringLiteral("orientation"), QStringLiteral("landscape")));
    ReportBand band(BandKind::DetailData, QStringLiteral("Detail"));
    EXPECT_TRUE(band.set(QStringLiteral("fillToRows"), 8));
    EXPECT_EQ(band.fillToRows, 8);
    EXPECT_EQ(band.get(QStringLiteral("kind")), QStringLiteral("detailData"));

    // Every object kind lists the common properties first, in the same order.
    for (auto kind : {ObjectKind::Text, ObjectKind::Picture, ObjectKind::Line, ObjectKind::Rectangle,
                      ObjectKind::Barcode, ObjectKind::CheckBox, ObjectKind::Chart}) {
        auto object = CreateObject(kind, QStringLiteral("X"));
        EXPECT_EQ(object->properties().names().mid(0, 6),
                  (QStringList{"name", "left", "top", "width", "height", "visible"}))
            << toWord(kind).toStdString();
        EXPECT_EQ(object->kindWord(), toWord(kind));
    }
}
