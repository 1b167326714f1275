// Notes written through the import under each total, weight and quantity
// mode: the product fill first, then the given fields typed one by one in the
// line grid's order, each firing its rule, as a clerk would type them.
#include "notes/NoteImport.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace qm::test {
namespace {

struct ModeCase {
    const char* name;
    int totalMode;
    int weightMode;
    int quantityMode;
    const char* spec;      // the product's specification
    double unitWeight;     // the product's unit weight
    const char* line;      // the given line fields, JSON
    double countt, weight, money;
};

// Expected values follow the arithmetic rules in the order the fields are typed.
const ModeCase kCases[] = {
    {"QuantityTimesPriceTimesDiscount", 1, 0, 0, "", 0, R"({"countt": 4, "price": 2.5, "zk": 80})", 4, 0, 8},
    {"QuantityTimesPricePlusDiscountTerm", 5, 0, 0, "", 0, R"({"countt": 4, "price": 2.5})", 4, 0, 11},
    {"QuantityTimesPriceMinusDiscountTerm", 6, 0, 0, "", 0, R"({"countt": 4, "price": 2.5})", 4, 0, 9},
    {"NoComputationKeepsTheTypedAmount", 0, 0, 0, "", 0, R"({"countt": 4, "price": 2.5, "money": 7})", 4, 0, 7},
    {"WeightFromQuantityAndUnitWeight", 2, 2, 0, "", 1.5, R"({"countt": 4, "price": 3})", 4, 6, 18},
    {"WeightTimesPriceTimesUnitWeightPlusTerm", 9, 2, 0, "", 1.5, R"({"countt": 4, "price": 2})", 4, 6, 19},
    {"QuantityTimesWeightTimesPrice", 4, 2, 0, "", 0.5, R"({"countt": 2, "price": 3})", 2, 1, 6},
    {"WeightFromTheSpecification", 2, 1, 0, "20x30", 0, R"({"countt": 2, "price": 0.01})", 2, 600, 6},
    {"WeightFromSpecificationTimesQuantity", 2, 3, 0, "2*5", 0, R"({"countt": 3, "price": 1})", 3, 30, 30},
    {"QuantityFromWeight", 1, 0, 1, "", 2, R"({"price": 3, "Weight": 10})", 5, 10, 15},
    {"QuantityFromWeightWithoutUnitWeightStays", 1, 0, 1, "", 0, R"({"countt": 1, "price": 3, "Weight": 10})", 1,
     10, 3},
    {"SecondQuantityPlusUnitWeightTimesWeight", 1, 0, 2, "", 2, R"({"price": 1, "Weight": 5, "Countt2": 3})", 13, 5,
     13},
};

using NoteImportModesTest = WindowTest;

TEST_P(NoteImportModesTest, EachModeThroughTheProductFillAndTheTypedFields)
{
    Database& db = store->main();
    db.exec("INSERT INTO Client (code, name, Flags) VALUES ('KH0001', '甲公司', -1)");
    int n = 0;
    for (const ModeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const QString product = QStringLiteral("CP%1").arg(++n, 4, 10, QLatin1Char('0'));
        db.exec("INSERT INTO ItemCode (code, name, spec, unit, tysj, cbj, UnitWeight, Flags) "
                "VALUES (?, '型材', ?, '件', 0, 1, ?, -1)",
                {product, QString::fromUtf8(c.spec), c.unitWeight});
        Settings settings(db);
        settings.set(1177, QString::number(c.quantityMode));
        settings.set(1178, QString::number(c.weightMode));
        settings.set(1179, QString::number(c.totalMode));

        QJsonObject line = QJsonDocument::fromJson(QByteArray(c.line)).object();
        line.insert("itemcode", product);
        const QJsonObject note{{"clientcode", "KH0001"}, {"lines", QJsonArray{line}}};
        const NoteImportResult result = AddNoteFromJson(*services, note);
        ASSERT_TRUE(result.saved) << result.message.toStdString();

        QSqlQuery q = db.query("SELECT countt, Weight, money, cb FROM Xsfh_Content WHERE mainform = ?", {result.code});
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.countt);
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.weight);
        EXPECT_NEAR(q.value(2).toDouble(), c.money, 1e-9);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), c.countt); // cost follows the quantity at cost price 1
        EXPECT_NEAR(db.scalar("SELECT Total FROM Xsfh WHERE code = ?", {result.code}).toDouble(), c.money, 1e-9);
    }
}

TEST_P(NoteImportModesTest, RoundMoneyFollowsTheMoneyFormat)
{
    Database& db = store->main();
    db.exec("INSERT INTO Client (code, name, Flags) VALUES ('KH0001', '甲公司', -1)");
    db.exec("INSERT INTO ItemCode (code, name, tysj, Flags) VALUES ('CP0001', '螺栓', 2.675, -1)");
    Settings settings(db);
    settings.set(1179, "1");
    settings.set(1163, "###0.00");
    const QJsonObject note{{"clientcode", "KH0001"}, {"lines", QJsonArray{QJsonObject{{"itemcode", "CP0001"}, {"countt", 1}}}}};
    for (const char* round : {"Y", "N"}) {
        settings.set(1183, round);
        services->settings().load(Settings(db));
        const NoteImportResult result = AddNoteFromJson(*services, note);
        ASSERT_TRUE(result.saved) << result.message.toStdString();
        EXPECT_NEAR(db.scalar("SELECT money FROM Xsfh_Content WHERE mainform = ?", {result.code}).toDouble(),
                    QByteArray(round) == "Y" ? 2.68 : 2.675, 1e-9)
            << round;
    }
}

// A total given in the header: what is stored is what the stored lines add
// up to. A new product named on two lines becomes one product.
TEST_P(NoteImportModesTest, StoredTotalsAreThoseOfTheStoredLines)
{
    Database& db = store->main();
    Settings(db).set(1105, "Y");
    const QJsonObject note{
        {"clientname", "新客户"},
        {"Total", 999},
        {"lines", QJsonArray{QJsonObject{{"itemname", "新垫片"}, {"spec", "M10"}, {"countt", 2}, {"price", 3}},
                             QJsonObject{{"itemname", "新垫片"}, {"countt", 1}, {"price", 3}}}}};
    const NoteImportResult result = AddNoteFromJson(*services, note);
    ASSERT_TRUE(result.saved) << result.message.toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Xsfh_Content WHERE mainform = ?", {result.code}).toInt(), 2);
    const double lines = db.scalar("SELECT SUM(money) FROM Xsfh_Content WHERE mainform = ?", {result.code}).toDouble();
    EXPECT_DOUBLE_EQ(lines, 9);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Total FROM Xsfh WHERE code = ?", {result.code}).toDouble(), lines);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT fYSMoney FROM Xsfh WHERE code = ?", {result.code}).toDouble(), lines);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ItemCode WHERE name = '新垫片'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT itemcode) FROM Xsfh_Content WHERE mainform = ?", {result.code}).toInt(),
              1);
}

} // namespace

QM_ON_BOTH_ENGINES(NoteImportModesTest);

} // namespace qm::test
