/*
 * Tests how report templates are built, saved as JSON, loaded back and edited. FullTemplate builds
 * a two-page template through addPage, addBand and insertObject. Most tests save it, reload it
 * with ReportTemplate::load, and compare either bytes or the JSON that ParseJson reads back. Other
 * tests cover which defaults get written, key order, length rounding, round-tripping of unknown
 * content, stream I/O, load errors, version migration steps, lookup and uniqueness of names, and
 * page size. Objects are inserted through the template rather than the band, so the template can
 * keep names unique.
 */
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "report/ReportUnits.h"
#include "report/TemplateMigration.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qm::report;

namespace {

// A two-page note form with one object of every kind and non-default values
// of every property type.
std::unique_ptr<ReportTemplate> FullTemplate()
{
    auto report = std::make_unique<ReportTemplate>();
    report->title = QStringLiteral("标准模板二");
    // Three copies, so the reloaded copies list can be checked for a count of 3.
    report->copies = {QStringLiteral("存根联"), QStringLiteral("客户联"), QStringLiteral("回单联")};

    ReportPage* page = report->addPage(QStringLiteral("Page1"));
    page->paperWidth = 241;
    page->paperHeight = 140;
    page->marginLeft = 5.3;
    // Binary data with an explicit length, so the round trip shows raw bytes survive the JSON text
    // form.
    page->backgroundData = QByteArray("\x89PNG\r\n\x1a\n", 8);
    page->printerOffsetX = -1.2;

    ReportBand* header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    header->height = 32.5;
    auto title = std::make_unique<TextObject>(QStringLiteral("Memo1"));
    title->setGeometry(60.1, 2, 120, 9.9);
    title->text = QStringLiteral("[公司名称]送货单");
    title->fontSize = 18;
    title->fontBold = true;
    title->fontColor = QColor(QStringLiteral("#c00000"));
    title->horizontalAlignment = HAlign::Spread;
    title->borderBottom = true;
    title->rotation = 90;
    // insertObject takes the unique_ptr, so title is moved-from after this line and must not be
    // used again.
    report->insertObject(*header, std::move(title));
    auto logo = std::make_unique<PictureObject>(QStringLiteral("Logo"));
    logo->source = PictureSource::Field;
    logo->field = QStringLiteral("[DM1.Rmd_CpInfo.\"CPLogo\"]");
    report->insertObject(*header, std::move(logo));
    auto code = std::make_unique<BarcodeObject>(QStringLiteral("BarCode"));
    code->barcodeKind = BarcodeKind::QrCode;
    code->expression = QStringLiteral("[FSaleXSD.XSReport.\"Code\"]");
    report->insertObject(*header, std::move(code));

    ReportBand* data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    data->dataset = QStringLiteral("FSaleXSD.XSReport");
    data->fillToRows = 6;
    data->height = 6.5;
    auto money = std::make_unique<TextObject>(QStringLiteral("Money"));
    money->text = QStringLiteral("[FSaleXSD.XSReport.\"Money\"]");
    money->displayFormat = QStringLiteral("#,##0.00");
    report->insertObject(*data, std::move(money));
    // Line1 keeps every default, so the file holds an object whose properties all come from
    // defaults.
    report->insertObject(*data, std::make_unique<LineObject>(QStringLiteral("Line1")));

    ReportPage* second = report->addPage(QStringLiteral("Page2"));
    // Only the orientation is set on Page2, so its paper stays at the default and pageSize later
    // reports it turned, 297 by 210.
    second->orientation = Orientation::Landscape;
    ReportBand* summary = second->addBand(BandKind::ReportSummary, QStringLiteral("Summary"));
    auto frame = std::make_unique<RectangleObject>(QStringLiteral("Frame"));
    frame->fillColor = QColor(255, 255, 0, 128);
    report->insertObject(*summary, std::move(frame));
    auto cash = std::make_unique<CheckBoxObject>(QStringLiteral("Cash"));
    cash->expression = QStringLiteral("[现金]");
    cash->checkStyle = CheckStyle::Cross;
    report->insertObject(*summary, std::move(cash));
    auto chart = std::make_unique<ChartObject>(QStringLiteral("Chart1"));
    chart->chartKind = ChartKind::Pie;
    chart->dataset = QStringLiteral("Stat.Qry");
    report->insertObject(*summary, std::move(chart));
    ReportBand* group = second->addBand(BandKind::GroupHeader, QStringLiteral("Group1"));
    group->groupExpression = QStringLiteral("[Stat.Qry.\"Client\"]");
    group->keepTogether = true;
    group->startNewPage = true;
    group->reprintHeader = true;
    return report;
}

QJsonObject ParseJson(const QByteArray& data)
{
    // Yields an empty object when the bytes are not a JSON object, so chained lookups then give
    // undefined values rather than failing.
    return QJsonDocument::fromJson(data).object();
}

} // namespace

TEST(ReportTemplateFile, SaveLoadSaveGivesTheSameBytes)
{
    // The first save is the reference: load then save must reproduce it byte for byte, which needs
    // a deterministic save and a load that drops nothing.
    const QByteArray first = FullTemplate()->save();
    QString error;
    auto loaded = ReportTemplate::load(first, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->save(), first);

    // The values themselves came back, not only the bytes.
    auto* title = loaded->findObjectAs<TextObject>(QStringLiteral("Memo1"));
    // Stops the test here if Memo1 is missing, since the lines below dereference it.
    ASSERT_TRUE(title);
    EXPECT_EQ(title->horizontalAlignment, HAlign::Spread);
    EXPECT_DOUBLE_EQ(title->left(), 60.1);
    EXPECT_EQ(title->fontColor, QColor(QStringLiteral("#c00000")));
    EXPECT_EQ(loaded->findPage(QStringLiteral("Page1"))->backgroundData, QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(loaded->copies.size(), 3);
    EXPECT_EQ(loaded->findObjectAs<RectangleObject>(QStringLiteral("Frame"))->fillColor.alpha(), 128);
}

TEST(ReportTemplateFile, WritesOnlyWhatDiffersFromTheDefaults)
{
    ReportTemplate report;
    ReportBand* band = report.addPage(QStringLiteral("Page1"))->addBand(BandKind::MasterData, QStringLiteral("B"));
    report.insertObject(*band, std::make_unique<TextObject>(QStringLiteral("Memo1")));
    const QByteArray data = report.save();
    const QJsonObject object = ParseJson(data)["pages"][0]["bands"][0]["objects"][0].toObject();
    // A text object at all defaults writes only kind and name; QJsonObject::keys comes back
    // sorted, so this order says nothing about the order in the file.
    EXPECT_EQ(object.keys(), (QStringList{"kind", "name"}));
    const QJsonObject page = ParseJson(data)["pages"][0].toObject();
    EXPECT_EQ(page.keys(), (QStringList{"bands", "name"})); // A4 with default margins
    const QJsonObject bandJson = ParseJson(data)["pages"][0]["bands"][0].toObject();
    // height appears though the band's height was never set, so band height is written even at its
    // default.
    EXPECT_EQ(bandJson.keys(), (QStringList{"height", "kind", "name", "objects"}));
}

TEST(ReportTemplateFile, KeysKeepTheirFixedOrderAndChineseStaysReadable)
{
    const QByteArray data = FullTemplate()->save();
    const QString text = QString::fromUtf8(data);
    // The file opens with the format marker and the version in this exact two-space layout.
    EXPECT_TRUE(text.startsWith(QStringLiteral("{\n  \"format\": \"quillmark-report\",\n  \"version\": 1,\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"copies\": [\"存根联\", \"客户联\", \"回单联\"]")));
    // Property order follows the table: kind, name, geometry, then the kind's own.
    EXPECT_LT(text.indexOf(QStringLiteral("\"name\": \"Memo1\"")), text.indexOf(QStringLiteral("\"left\": 60.1")));
    EXPECT_LT(text.indexOf(QStringLiteral("\"left\": 60.1")), text.indexOf(QStringLiteral("\"text\": \"[公司名称]送货单\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"horizontalAlignment\": \"spread\"")));
    // Colors with alpha are written as #AARRGGBB: QColor(255, 255, 0, 128) becomes #80ffff00, 0x80
    // being 128.
    EXPECT_TRUE(text.contains(QStringLiteral("\"fillColor\": \"#80ffff00\"")));
}

TEST(ReportTemplateFile, LengthsKeepTenthsAndDropConversionNoise)
{
    ReportTemplate report;
    ReportBand* band = report.addPage(QStringLiteral("Page1"))->addBand(BandKind::PageHeader, QStringLiteral("B"));
    auto t = std::make_unique<TextObject>(QStringLiteral("T"));
    // ScreenPixelsToMm(100) is about 26.4583 mm and is written as 26.458, while 0.05 checks that a
    // value with two decimals is written without change.
    t->setGeometry(0.1, 12.3, ScreenPixelsToMm(100), 0.05); // 26.4583… mm
    report.insertObject(*band, std::move(t));
    const QByteArray data = report.save();
    EXPECT_TRUE(data.contains("\"left\": 0.1,")) << data.constData();
    EXPECT_TRUE(data.contains("\"top\": 12.3,"));
    EXPECT_TRUE(data.contains("\"width\": 26.458,"));
    auto loaded = ReportTemplate::load(data);
    ASSERT_TRUE(loaded);
    // After reloading, the height is still exactly 0.05 and the width converts back to 100 pixels
    // within 0.01, so the rounding costs under a hundredth of a pixel.
    EXPECT_DOUBLE_EQ(loaded->findObject(QStringLiteral("T"))->height(), 0.05);
    EXPECT_NEAR(MmToScreenPixels(loaded->findObject(QStringLiteral("T"))->width()), 100, 0.01);
    EXPECT_EQ(loaded->save(), data);
}

TEST(ReportTemplateFile, UnknownKeysAndKindsSurviveLoadAndSave)
{
    QByteArray data = FullTemplate()->save();
    QJsonObject root = ParseJson(data);
    root["futureTop"] = 7;
    root["futureList"] = QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", QJsonArray{1, 2.5, "三"}}}};
    // QJsonObject and QJsonArray values are copies, so each nested level is edited and then
    // written back up the chain: objects into band, band into bands, bands into page, page into
    // pages.
    QJsonObject page = root["pages"][0].toObject();
    page["watermark"] = QJsonObject{{"text", "样本"}, {"angle", 45}};
    QJsonArray bands = page["bands"].toArray();
    QJsonObject band = bands[0].toObject();
    QJsonArray objects = band["objects"].toArray();
    QJsonObject memo = objects[0].toObject();
    memo["shadow"] = true;
    objects[0] = memo;
    // The unknown kind gauge lands at index 3, after Memo1, Logo and BarCode in PageHeader1, which
    // is the index read back below.
    objects.append(QJsonObject{{"kind", "gauge"}, {"name", "G1"}, {"left", 3}, {"needle", "red"}});
    band["objects"] = objects;
    bands[0] = band;
    page["bands"] = bands;
    QJsonArray pages = root["pages"].toArray();
    pages[0] = page;
    root["pages"] = pages;

    auto loaded = ReportTemplate::load(QJsonDocument(root).toJson());
    ASSERT_TRUE(loaded);
    ReportObject* gauge = loaded->findObject(QStringLiteral("G1"));
    ASSERT_TRUE(gauge);
    // An object of unknown kind still loads, keeping its kind word and the common geometry.
    EXPECT_EQ(gauge->kindWord(), QStringLiteral("gauge"));
    EXPECT_DOUBLE_EQ(gauge->left(), 3);

    const QByteArray saved = loaded->save();
    const QJsonObject again = ParseJson(saved);
    EXPECT_EQ(again["futureTop"].toInt(), 7);
    EXPECT_EQ(again["futureList"], root["futureList"]);
    EXPECT_EQ(again["pages"][0]["watermark"]["text"].toString(), QStringLiteral("样本"));
    EXPECT_TRUE(again["pages"][0]["bands"][0]["objects"][0]["shadow"].toBool());
    EXPECT_EQ(again["pages"][0]["bands"][0]["objects"][3]["needle"].toString(), QStringLiteral("red"));
    // Written once by this program, the file is stable from then on.
    EXPECT_EQ(ReportTemplate::load(saved)->save(), saved);
}

TEST(ReportTemplateFile, StreamsCarryTheSameBytes)
{
    auto report = FullTemplate();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // save(QIODevice&) reports success; the buffer is then reopened read-only so load reads from
    // its start.
    ASSERT_TRUE(report->save(buffer));
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    auto loaded = ReportTemplate::load(buffer);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->save(), report->save());
}

TEST(ReportTemplateFile, RefusesWhatItCannotRead)
{
    const QByteArray good = FullTemplate()->save();
    auto replaced = [&](const char* from, const char* to) {
        QByteArray copy = good;
        return copy.replace(from, to);
    };
    struct Case {
        const char* what;
        QByteArray data;
        const char* errorPart;
    };
    // Each refusal must name its cause: the version number, the key of a wrong type or an unknown
    // word, and the clashing name when Frame is renamed to Money, already used on Page1.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "字节"},
        {"other JSON", "{\"pages\": []}", "不是打印样式文件"},
        {"newer version", replaced("\"version\": 1", "\"version\": 99"), "99"},
        {"wrong type", replaced("\"fontSize\": 18", "\"fontSize\": \"big\""), "fontSize"},
        {"unknown word", replaced("\"spread\"", "\"diagonal\""), "horizontalAlignment"},
        {"duplicate names", replaced("\"name\": \"Frame\"", "\"name\": \"Money\""), "Money"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(ReportTemplate::load(c.data, &error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorPart)))
            << c.what << ": " << error.toStdString();
    }
}

TEST(ReportTemplateMigration, StepsRunInOrderUpToTheCurrentVersion)
{
    // From version 1 to a target of 3, step 0 runs for 1 to 2 and step 1 for 2 to 3, so the log
    // reads "ab" in that order and version ends at 3.
    QJsonObject root{{"version", 1}, {"log", ""}};
    const QList<TemplateMigration::Step> steps{
        [](QJsonObject& r) { r["log"] = r["log"].toString() + "a"; },
        [](QJsonObject& r) { r["log"] = r["log"].toString() + "b"; },
    };
    QString error;
    ASSERT_TRUE(TemplateMigration::upgrade(root, steps, 3, &error));
    EXPECT_EQ(root["log"].toString(), QStringLiteral("ab"));
    EXPECT_EQ(root["version"].toInt(), 3);
    // With no version key the upgrade fails instead of assuming a starting version.
    QJsonObject missing{{"format", "quillmark-report"}};
    EXPECT_FALSE(TemplateMigration::upgrade(missing, steps, 3, &error));
}

TEST(ReportTemplateObjects, FoundByNameOverAllPagesAndKeptUnique)
{
    auto report = FullTemplate();
    EXPECT_EQ(report->findObject(QStringLiteral("Chart1"))->kindWord(), QStringLiteral("chart")); // Page2
    EXPECT_EQ(report->findObject(QStringLiteral("Memo1"))->kindWord(), QStringLiteral("text"));   // Page1
    EXPECT_EQ(report->findObject(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(report->findObjectAs<TextObject>(QStringLiteral("Logo")), nullptr); // a picture
    EXPECT_EQ(report->bandOf(report->findObject(QStringLiteral("Money")))->name, QStringLiteral("MasterData1"));

    ReportBand* band = report->findPage(QStringLiteral("Page2"))->findBand(QStringLiteral("Summary"));
    // A clashing name is not kept: the object gets its kind word plus a counter, text1, and the
    // next unnamed text object gets text2.
    ReportObject* clash = report->insertObject(*band, std::make_unique<TextObject>(QStringLiteral("Money")));
    EXPECT_EQ(clash->name(), QStringLiteral("text1"));
    ReportObject* unnamed = report->insertObject(*band, std::make_unique<TextObject>());
    EXPECT_EQ(unnamed->name(), QStringLiteral("text2"));
    EXPECT_FALSE(report->renameObject(*unnamed, QStringLiteral("Memo1")));
    // Renaming through the object's own property setter is refused, so every change of name goes
    // through the template's uniqueness check.
    EXPECT_FALSE(unnamed->set(QStringLiteral("name"), QStringLiteral("Other"))); // only through the template
    EXPECT_TRUE(report->renameObject(*unnamed, QStringLiteral("SumMoneyC")));
    EXPECT_EQ(report->findObject(QStringLiteral("SumMoneyC")), unnamed);
    EXPECT_TRUE(report->duplicateObjectNames().isEmpty());

    // A copy is deep: changing it leaves the original alone.
    ReportTemplate copy(*report);
    copy.findObjectAs<TextObject>(QStringLiteral("Money"))->text.clear();
    EXPECT_FALSE(report->findObjectAs<TextObject>(QStringLiteral("Money"))->text.isEmpty());
}

TEST(ReportTemplatePages, BackgroundAndLayoutSize)
{
    auto report = FullTemplate();
    EXPECT_TRUE(report->findPage(QStringLiteral("Page1"))->hasBackground());
    ReportPage* second = report->findPage(QStringLiteral("Page2"));
    EXPECT_FALSE(second->hasBackground());
    EXPECT_EQ(second->pageSize(), QSizeF(297, 210)); // A4 turned
    // A background file name alone makes hasBackground true, with no background data set.
    second->backgroundFile = QStringLiteral("form.jpg");
    EXPECT_TRUE(second->hasBackground());
    EXPECT_EQ(report->findPage(QStringLiteral("Page1"))->pageSize(), QSizeF(241, 140));
}
