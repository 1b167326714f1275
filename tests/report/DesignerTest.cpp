/*
 * Exercises the report designer at two levels: DesignerDocument's undoable edits (align, spread,
 * same size, delete, move between bands, property edits, paste) and DesignerSnap's guides, then
 * the ReportDesigner window driven by simulated mouse and key input. Most tests start from
 * NoteForm, where a band-relative rectangle becomes a page rectangle by adding the 5 mm margin and
 * the band's page top. The DesignerWindow fixture opens a designer at zoom 4 with its recovery
 * file in a temporary directory, and it records each save the designer hands to its callback.
 * Tests then compare the model's rectangles, band membership, undo-stack size and the prompter's
 * messages. A last test walks an operator through laying out fields over a scanned form and saving
 * it.
 */
#include "report/ui/DesignerDataBrowser.h"
#include "report/DesignerDocument.h"
#include "report/ui/DesignerObjectTree.h"
#include "report/ui/DesignerPropertyPanel.h"
#include "report/ui/DesignerScene.h"
#include "report/DesignerSnap.h"
#include "report/DesignerTestPrint.h"
#include "report/ui/DesignerView.h"
#include "report/ui/ReportDesigner.h"
#include "report/ReportObjects.h"
#include "report/TemplateJson.h"
#include "support/FakePrompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace qm::report;

namespace {

// A half-sheet delivery note (241 × 140 mm, 5 mm margins): a header band with
// the company title and the customer, a data band over the note's lines and
// a footer. On the page the header spans y 5–35, the data band 35–43 and the
// footer 43–63.
ReportTemplate NoteForm()
{
    ReportTemplate report;
    report.title = QStringLiteral("标准模板二");
    ReportPage* page = report.addPage(QStringLiteral("Page1"));
    page->paperWidth = 241;
    page->paperHeight = 140;
    // All four margins are 5 mm, so a band-relative x becomes page x + 5: Memo1 at band x 60 is
    // page x 65.
    page->marginLeft = page->marginTop = page->marginRight = page->marginBottom = 5;
    ReportBand* header = page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"));
    header->height = 30;
    auto memo = std::make_unique<TextObject>(QStringLiteral("Memo1"));
    memo->text = QStringLiteral("[公司名称]");
    memo->fontSize = 16;
    memo->setGeometry(60, 2, 100, 10);
    // insertObject takes the object through the moved unique_ptr, so memo is empty after this
    // line; later code reaches objects by name.
    report.insertObject(*header, std::move(memo));
    auto client = std::make_unique<TextObject>(QStringLiteral("Client"));
    client->text = QStringLiteral("客户：");
    client->setGeometry(5, 15, 40, 6);
    report.insertObject(*header, std::move(client));
    ReportBand* data = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    // The dataset name ties this band to the fields the window tests offer under
    // FSaleXSD.XSReport.
    data->dataset = QStringLiteral("FSaleXSD.XSReport");
    data->height = 8;
    auto qty = std::make_unique<TextObject>(QStringLiteral("Qty"));
    qty->text = QStringLiteral("[FSaleXSD.XSReport.\"Qty\"]");
    // Qty's page rectangle is (105, 36, 20, 6): margin 5 + 100 across, and band top 35 + 1 down.
    qty->setGeometry(100, 1, 20, 6);
    report.insertObject(*data, std::move(qty));
    ReportBand* footer = page->addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"));
    footer->height = 20;
    return report;
}

QRectF Rect(const ReportTemplate& report, const QString& name)
{
    // A missing object gives an empty QRectF, so the expectation fails instead of dereferencing
    // null.
    const ReportObject* o = report.findObject(name);
    return o ? o->rect() : QRectF();
}

QString BandName(const ReportTemplate& report, const QString& name)
{
    // A null band gives an empty string, which fails the name comparison.
    const ReportBand* band = report.bandOf(report.findObject(name));
    return band ? band->name : QString();
}

void ExpectRect(const QRectF& actual, const QRectF& expected)
{
    // Coordinates come from millimetre arithmetic on doubles, so each edge is compared within 1e-6
    // rather than exactly.
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6);
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
}

QList<ReportObject*> Objects(DesignerDocument& doc, const QStringList& names)
{
    // The list keeps the order of the names, and a name not found adds a null; order matters where
    // the first object is the reference, as in sameSize.
    QList<ReportObject*> list;
    for (const QString& n : names)
        list.append(doc.report().findObject(n));
    return list;
}

} // namespace

// ---------------------------------------------------------------- document

TEST(DesignerDocument, AlignmentWorksInPageCoordinatesAcrossBandsAsOneStep)
{
    struct Case {
        DesignerAlign how;
        QRectF memo, client, qty; // band rectangles after aligning all three
    };
    // Page rects before: Memo1 (65,7,100,10), Client (10,20,40,6), Qty (105,36,20,6).
    const Case cases[] = {
        {DesignerAlign::Left, {5, 2, 100, 10}, {5, 15, 40, 6}, {5, 1, 20, 6}},
        {DesignerAlign::Right, {60, 2, 100, 10}, {120, 15, 40, 6}, {140, 1, 20, 6}},
        {DesignerAlign::HorizontalCenter, {32.5, 2, 100, 10}, {62.5, 15, 40, 6}, {72.5, 1, 20, 6}},
        // Qty sits in the data band (page top 35): aligning to the page top 7 puts it above its band.
        {DesignerAlign::Top, {60, 2, 100, 10}, {5, 2, 40, 6}, {100, -28, 20, 6}},
        {DesignerAlign::Bottom, {60, 27, 100, 10}, {5, 31, 40, 6}, {100, 1, 20, 6}},
    };
    // A fresh document per case, so each alignment starts from the same rectangles and the undo
    // count is exactly one.
    for (const Case& c : cases) {
        DesignerDocument doc(NoteForm());
        // Worked cases: Right takes the largest page right edge, Memo1's 165, so Client's band
        // left is 165 − 40 − 5 = 120. HorizontalCenter centres on the span 10–165, at 87.5, so
        // Memo1's band left is 87.5 − 50 − 5 = 32.5. Bottom takes Qty's page bottom 42, so Memo1's
        // band top is 42 − 10 − 5 = 27.
        ASSERT_TRUE(doc.align(Objects(doc, {"Memo1", "Client", "Qty"}), c.how));
        EXPECT_EQ(doc.undoStack()->count(), 1);
        ExpectRect(Rect(doc.report(), "Memo1"), c.memo);
        ExpectRect(Rect(doc.report(), "Client"), c.client);
        ExpectRect(Rect(doc.report(), "Qty"), c.qty);
        // Aligning does not move Qty to another band, even at band y −28.
        EXPECT_EQ(BandName(doc.report(), "Qty"), "MasterData1");
        doc.undoStack()->undo();
        // Undo restores the band rectangle as it was before.
        ExpectRect(Rect(doc.report(), "Qty"), {100, 1, 20, 6});
    }
    DesignerDocument doc(NoteForm());
    EXPECT_FALSE(doc.align(Objects(doc, {"Memo1"}), DesignerAlign::Left)) << "one object has nothing to align to";
    // The refused alignment leaves no undo step.
    EXPECT_EQ(doc.undoStack()->count(), 0);
}

TEST(DesignerDocument, SpreadKeepsTheOuterObjectsAndEqualisesGaps)
{
    DesignerDocument doc(NoteForm());
    ReportBand* header = doc.report().findPage("Page1")->findBand("PageHeader1");
    auto extra = std::make_unique<TextObject>(QStringLiteral("Phone"));
    extra->setGeometry(170, 15, 20, 6);
    // Inserted straight into the report rather than through a document command, so it adds no undo
    // step; the count of 2 at the end is the spread and the width.
    doc.report().insertObject(*header, std::move(extra));
    // Left to right: Client 5–45, Memo1 60–160 (wide), Phone 170–190: gaps of 12.5 mm.
    ASSERT_TRUE(doc.spread(Objects(doc, {"Phone", "Memo1", "Client"}), DesignerSpread::Horizontal));
    // The outer objects stay put, though listed in another order. The 25 mm of free space (the 185
    // mm span minus 160 mm of widths) is split into two gaps of 12.5, so Memo1 starts at 45 + 12.5
    // = 57.5.
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Client").left(), 5);
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Memo1").left(), 57.5);
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Phone").left(), 170);
    EXPECT_FALSE(doc.spread(Objects(doc, {"Memo1", "Client"}), DesignerSpread::Vertical)) << "needs three";

    // The first object listed gives the size: Client's width 40 goes to the others, while heights
    // are kept.
    ASSERT_TRUE(doc.sameSize(Objects(doc, {"Client", "Memo1", "Phone"}), DesignerSize::Width));
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Memo1").width(), 40);
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Phone").width(), 40);
    EXPECT_DOUBLE_EQ(Rect(doc.report(), "Phone").height(), 6);
    EXPECT_EQ(doc.undoStack()->count(), 2);
}

TEST(DesignerDocument, DeleteAndMoveBetweenBandsUndoToTheSamePlaceAndOrder)
{
    DesignerDocument doc(NoteForm());
    ReportPage* page = doc.report().findPage("Page1");
    ReportBand* header = page->findBand("PageHeader1");
    ReportBand* data = page->findBand("MasterData1");
    ReportObject* memo = doc.report().findObject("Memo1");

    doc.deleteObjects({memo});
    EXPECT_EQ(doc.report().findObject("Memo1"), nullptr);
    doc.undoStack()->undo();
    ASSERT_EQ(header->objects().size(), 2u);
    EXPECT_EQ(header->objects()[0].get(), memo) << "back first, at the same address";

    // place takes each object with its target band and band-relative rectangle; this one call
    // moves Memo1 into the data band.
    ASSERT_TRUE(doc.place({{memo, data, QRectF(10, 0, 30, 6)}}, "move"));
    EXPECT_EQ(doc.report().bandOf(memo), data);
    doc.undoStack()->undo();
    EXPECT_EQ(doc.report().bandOf(memo), header);
    EXPECT_EQ(header->objects()[0].get(), memo);
    // Undo puts it back in its old band, at index 0 and at its old rectangle.
    ExpectRect(memo->rect(), {60, 2, 100, 10});
    doc.undoStack()->redo();
    EXPECT_EQ(doc.report().bandOf(memo), data);

    // Placing an object where it already is returns false and adds no step.
    EXPECT_FALSE(doc.place({{memo, data, QRectF(10, 0, 30, 6)}}, "move")) << "no change, no step";
}

TEST(DesignerDocument, PropertyEditsConvertRefuseAndRename)
{
    DesignerDocument doc(NoteForm());
    ReportObject* memo = doc.report().findObject("Memo1");
    // A string value is converted to the property's type: "12.5" becomes a font size.
    EXPECT_TRUE(doc.setProperty(*memo, "fontSize", "12.5"));
    EXPECT_TRUE(doc.setProperty(*memo, "horizontalAlignment", "spread"));
    EXPECT_FALSE(doc.setProperty(*memo, "fontSize", "大")) << "not a number";
    EXPECT_FALSE(doc.setProperty(*memo, "fontSize", 12.5)) << "unchanged";
    EXPECT_FALSE(doc.setProperty(*memo, "name", "Client")) << "taken";
    EXPECT_FALSE(doc.setProperty(*memo, "name", " ")) << "empty";
    EXPECT_TRUE(doc.setProperty(*memo, "name", "Title"));
    // Three steps: the font size, the alignment and the rename; the four refused edits add none.
    EXPECT_EQ(doc.undoStack()->count(), 3);
    EXPECT_EQ(doc.report().findObject("Title"), memo);
    EXPECT_EQ(memo->get("horizontalAlignment").toString(), "spread");

    // Two undos revert the rename and the alignment, leaving the font size at 12.5.
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    EXPECT_EQ(doc.report().findObject("Memo1"), memo);
    // "left" is the alignment Memo1 had before the edit.
    EXPECT_EQ(memo->get("horizontalAlignment").toString(), "left");

    // Several objects take one edit as one step; those without the property are skipped.
    auto line = std::make_unique<LineObject>(QStringLiteral("Rule"));
    // Inserted directly into the footer, so it is not an undo step.
    doc.report().insertObject(*doc.report().findPage("Page1")->findBand("PageFooter1"), std::move(line));
    const int before = doc.undoStack()->index();
    EXPECT_TRUE(doc.setProperty(QList<ReportElement*>{memo, doc.report().findObject("Client"),
                                                      doc.report().findObject("Rule")},
                                "fontBold", true));
    // Compared by index: the new push drops the two undone commands from the QUndoStack, so count
    // would fall here while index rises by one.
    EXPECT_EQ(doc.undoStack()->index(), before + 1);
    EXPECT_TRUE(doc.report().findObject("Client")->get("fontBold").toBool());
}

TEST(DesignerDocument, PasteKeepsPropertiesMovesAsideAndRenames)
{
    DesignerDocument doc(NoteForm());
    ReportBand* header = doc.report().findPage("Page1")->findBand("PageHeader1");
    // copyJson serialises the chosen objects as a whole template, which TemplateJson::read must
    // accept.
    const QByteArray json = doc.copyJson(Objects(doc, {"Memo1", "Client"}));
    ASSERT_TRUE(TemplateJson::read(json, nullptr)) << "the clipboard holds a template";

    const QList<ReportObject*> pasted = doc.pasteJson(json, *header);
    ASSERT_EQ(pasted.size(), 2);
    // Memo1 is taken in this document, so the copy gets another name.
    EXPECT_NE(pasted[0]->name(), "Memo1");
    EXPECT_EQ(pasted[0]->get("text").toString(), "[公司名称]");
    EXPECT_DOUBLE_EQ(pasted[0]->get("fontSize").toDouble(), 16);
    ExpectRect(pasted[0]->rect(), {65, 7, 100, 10}); // moved 5 mm aside, off the originals
    ExpectRect(pasted[1]->rect(), {10, 20, 40, 6});
    // Both objects paste as one step.
    EXPECT_EQ(doc.undoStack()->count(), 1);

    // Into another template's data band: names kept, place taken from the page.
    DesignerDocument other(NoteForm());
    // Deleting the originals frees their names, so the pasted Client keeps its own.
    other.deleteObjects(Objects(other, {"Memo1", "Client"}));
    ReportBand* data = other.report().findPage("Page1")->findBand("MasterData1");
    const QList<ReportObject*> moved = other.pasteJson(doc.copyJson(Objects(doc, {"Client"})), *data);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0]->name(), "Client");
    ExpectRect(moved[0]->rect(), {5, 0, 40, 6}); // page y 20 is above the band: it comes in at its top

    // Unparsable input pastes nothing and returns an empty list.
    EXPECT_TRUE(doc.pasteJson("not json", *header).isEmpty());
}

TEST(DesignerSnap, GuidesCatchNearEdgesBeforeTheGrid)
{
    DesignerSnap snap;
    snap.grid = 1;
    // Grid lines lie at 5 + k mm on each axis, which with a 1 mm step is every whole millimetre.
    snap.gridOrigin = QPointF(5, 5);
    // An edge or centre within 0.5 mm of another object's edge or centre snaps to it.
    snap.tolerance = 0.5;
    snap.others = {QRectF(20, 20, 10, 10)}; // edges x 20, 25, 30; y 20, 25, 30
    struct Case {
        QRectF moving;
        QPointF expected;
        int guides;
    };
    const Case cases[] = {
        {{40.3, 40.6, 4, 4}, {40, 41}, 0},   // grid only
        {{30.3, 50.2, 4, 4}, {30, 50}, 1},   // left edge to the other's right edge
        {{22.8, 50.2, 4, 4}, {23, 50}, 1},   // centre 24.8 to the other's centre 25
        {{60.7, 17.7, 4, 2.2}, {61, 17.8}, 1}, // bottom 19.9 to the top 20: the guide is exact, off the grid
    };
    for (const Case& c : cases) {
        QList<double> xs, ys;
        // xs and ys receive the guide lines found on each axis, so their total is the number of
        // guides shown; a grid snap adds none.
        const QRectF r = snap.snapMove(c.moving, &xs, &ys);
        EXPECT_NEAR(r.left(), c.expected.x(), 1e-9) << c.moving.left();
        EXPECT_NEAR(r.top(), c.expected.y(), 1e-9) << c.moving.top();
        EXPECT_EQ(xs.size() + ys.size(), c.guides);
    }
    snap.grid = 0;
    // With the grid at 0 and no near edges, the rectangle comes back unchanged.
    EXPECT_DOUBLE_EQ(snap.snapMove({40.3, 40.6, 4, 4}, nullptr, nullptr).left(), 40.3) << "grid off";
}

// ---------------------------------------------------------------- window

class DesignerWindow : public ::testing::Test {
protected:
    // The temporary directory holds the recovery file, saved copies and images for each test.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    void open(const ReportTemplate& report = NoteForm(), ReportDesignerOptions options = {})
    {
        // Each test gets a recovery file inside its own temporary directory unless it names one,
        // so no crash copy carries over between tests.
        if (options.recoveryFile.isEmpty())
            options.recoveryFile = dir.filePath("recovery.json");
        // Defaults are filled only when no datasets are given; a caller that gives datasets must
        // give its variables too.
        if (options.datasets.isEmpty()) {
            options.datasets = {{"FSaleXSD.XSReport", {"Code", "Qty", "Price", "Money", "B.Bz"}},
                                {"DM1.Rmd_CpInfo", {"CPAddr", "CPTel"}}};
            options.variables = {"公司名称", "件数", "联色说明"};
        }
        designer = std::make_unique<ReportDesigner>(
            report, prompter,
            [this](const ReportTemplate& saved, bool saveAs) {
                // The callback records the template's saved bytes and whether it came from Save
                // As, and answers with saveAnswer, which tests set to false to make a save fail.
                saves.append({saved.save(), saveAs});
                return saveAnswer;
            },
            options);
        designer->show();
        designer->activateWindow();
        // Input is sent only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(designer.get()));
        designer->view()->setZoom(4); // a pixel is 0.066 mm: drags land where the test says
    }

    ReportTemplate& model() { return designer->document()->report(); }
    QWidget* viewport() { return designer->view()->viewport(); }
    // Page millimetres map to viewport pixels through the view's transform, so the clicks follow
    // the zoom.
    QPoint at(QPointF pagePos) { return designer->view()->mapFromScene(pagePos); }
    int steps() { return designer->document()->undoStack()->count(); }

    void click(QPointF pagePos, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, mods, at(pagePos));
    }
    // A drag in several moves, as a hand makes it.
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at(from));
        // Four moves, a quarter of the way each: from (115, 12) to (135.3, 10.4), the first lands
        // at (120.075, 11.6).
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(viewport(), at(from + (to - from) * i / 4.0));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at(to));
    }

    QTemporaryDir dir;
    qm::test::FakePrompter prompter;
    std::unique_ptr<ReportDesigner> designer;
    QList<QPair<QByteArray, bool>> saves;
    bool saveAnswer = true;
};

TEST_F(DesignerWindow, OpensWithItsNameChineseCommandsAndThePage)
{
    open();
    EXPECT_EQ(designer->objectName(), "RMDesigner1");
    EXPECT_TRUE(designer->windowTitle().contains("标准模板二"));
    const std::pair<const char*, const char*> texts[] = {
        {"actSave", "保存"}, {"actSaveAs", "另存为"}, {"actUndo", "撤销"}, {"actRedo", "重做"},
        {"actCopy", "复制"}, {"actPaste", "粘贴"}, {"actAlignLeft", "左对齐"}, {"actSpreadH", "横向均分"},
        {"actTestPrint", "测试打印"}, {"actShowBackground", "显示背景图"}};
    for (const auto& [name, text] : texts) {
        ASSERT_NE(designer->action(name), nullptr) << name;
        EXPECT_EQ(designer->action(name)->text(), QString::fromUtf8(text));
    }
    // The preview action is hidden when no preview callback is given.
    EXPECT_FALSE(designer->action("actPreview")->isVisible()) << "no preview offered by the caller";
    EXPECT_NE(designer->scene()->itemFor(model().findObject("Qty")), nullptr);
    // NoteForm has one page, and the tree shows one top-level item.
    EXPECT_EQ(designer->objectTree()->topLevelItemCount(), 1);
    // With nothing selected, the panel shows the page.
    EXPECT_EQ(designer->propertyPanel()->elements().value(0), model().findPage("Page1"));
}

TEST_F(DesignerWindow, DragMovesOnTheGridAsOneUndoStep)
{
    open();
    // Memo1 is at page (65, 7, 100, 10). Dragged by (20.3, -1.6) its left
    // edge comes to 85.3 and its top to 5.4: the grid makes them 85 and 5,
    // which is band (80, 0).
    drag({115, 12}, {135.3, 10.4});
    ExpectRect(Rect(model(), "Memo1"), {80, 0, 100, 10});
    EXPECT_EQ(steps(), 1);
    // The dragged object becomes the selection.
    EXPECT_EQ(designer->scene()->selectedObjects(), QList<ReportObject*>{model().findObject("Memo1")});
    EXPECT_TRUE(designer->isModified());
    QTest::keyClick(designer->view(), Qt::Key_Z, Qt::ControlModifier);
    ExpectRect(Rect(model(), "Memo1"), {60, 2, 100, 10});
    // Undoing back to the opened state clears the modified flag.
    EXPECT_FALSE(designer->isModified());

    // Dropped with its top in the data band, Client moves into that band.
    drag({30, 23}, {30, 40});
    // Client's top, page 20 moved 17 mm, lands at page 37, inside the data band's 35–43, so it
    // changes band; its band top is 37 − 35 = 2.
    EXPECT_EQ(BandName(model(), "Client"), "MasterData1");
    ExpectRect(Rect(model(), "Client"), {5, 2, 40, 6});
}

TEST_F(DesignerWindow, ResizeByAHandleSnapsToAGuide)
{
    open();
    // The click selects Memo1, so its handles are there for the drag.
    click({115, 12});
    // The bottom-right handle of Memo1 at page (165, 17) goes to (170.2, 19.8):
    // the right edge takes the grid (170), the bottom the top of Client (20).
    drag({165, 17}, {170.2, 19.8});
    // Right edge page 170 is band 165, width 165 − 60 = 105; bottom page 20 is band 15, height 15
    // − 2 = 13.
    ExpectRect(Rect(model(), "Memo1"), {60, 2, 105, 13});
    EXPECT_EQ(steps(), 1);
    // 调整大小 is the undo text a resize leaves.
    EXPECT_EQ(designer->document()->undoStack()->undoText(), "调整大小");
}

TEST_F(DesignerWindow, DraggingABandsBottomEdgeSetsItsHeight)
{
    open();
    // The data band runs from page y 35 to 43; its edge dragged to 48.2 makes it 13 mm.
    drag({200, 43}, {200, 48.2});
    ReportBand* data = model().findPage("Page1")->findBand("MasterData1");
    EXPECT_DOUBLE_EQ(data->height, 13);
    EXPECT_EQ(steps(), 1);
    // The footer follows: its paper now starts at 48.
    click({200, 50});
    // Page y 50 is in the footer only because the footer moved down 5 mm with the data band, to
    // 48–68.
    EXPECT_EQ(designer->propertyPanel()->elements().value(0), model().findPage("Page1")->findBand("PageFooter1"));
    designer->document()->undoStack()->undo();
    // Undo restores the 8 mm height.
    EXPECT_DOUBLE_EQ(data->height, 8);
}

TEST_F(DesignerWindow, KeysNudgeDeleteUndoAndRedo)
{
    open();
    click({30, 23});
    // Right moves the selection 1 mm: band left 5 becomes 6.
    QTest::keyClick(designer->view(), Qt::Key_Right);
    QTest::keyClick(designer->view(), Qt::Key_Down, Qt::ShiftModifier); // taller by a step
    ExpectRect(Rect(model(), "Client"), {6, 15, 40, 7});
    // The nudge and the resize are a step each.
    EXPECT_EQ(steps(), 2);
    QTest::keyClick(designer->view(), Qt::Key_Delete);
    EXPECT_EQ(model().findObject("Client"), nullptr);
    QTest::keyClick(designer->view(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(model().findObject("Client"), nullptr);
    // Ctrl+Y is redo.
    QTest::keyClick(designer->view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(model().findObject("Client"), nullptr);
}

TEST_F(DesignerWindow, CtrlClickSelectsSeveralForTheAlignmentCommands)
{
    open();
    // The alignment commands are disabled with no selection and enabled once two objects are
    // selected.
    EXPECT_FALSE(designer->action("actAlignLeft")->isEnabled());
    click({115, 12});
    // Ctrl adds Client to the selection instead of replacing it.
    click({30, 23}, Qt::ControlModifier);
    ASSERT_EQ(designer->scene()->selectedObjects().size(), 2);
    ASSERT_TRUE(designer->action("actAlignLeft")->isEnabled());
    designer->action("actAlignLeft")->trigger();
    // Client's band left 5 is the leftmost, so Memo1 moves to it.
    EXPECT_DOUBLE_EQ(Rect(model(), "Memo1").left(), 5);
    designer->action("actSameWidth")->trigger(); // to Memo1's width, picked first
    EXPECT_DOUBLE_EQ(Rect(model(), "Client").width(), 100);
    EXPECT_EQ(steps(), 2);
}

TEST_F(DesignerWindow, InsertToolPlacesAnObjectWhereClicked)
{
    open();
    designer->action("actInsertRectangle")->trigger();
    click({150.2, 45.4}); // footer band, page top 43
    ReportObject* inserted = designer->scene()->selectedObjects().value(0);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->kindWord(), "rectangle");
    EXPECT_EQ(model().bandOf(inserted)->name, "PageFooter1");
    // Page x 150.2 snaps to 150, band x 145; page y 45.4 snaps to 45, band y 45 − 43 = 2.
    EXPECT_DOUBLE_EQ(inserted->left(), 145);
    EXPECT_DOUBLE_EQ(inserted->top(), 2);
    EXPECT_FALSE(designer->action("actInsertRectangle")->isChecked()) << "one object per pick of the tool";
    EXPECT_EQ(steps(), 1);
}

TEST_F(DesignerWindow, PropertyPanelEditsAreOneCommandEach)
{
    open();
    click({115, 12});
    DesignerPropertyPanel* panel = designer->propertyPanel();
    // Rows are found by the property's internal name, while column 0 shows its Chinese label.
    const int row = panel->rowOf("fontSize");
    ASSERT_GE(row, 0);
    EXPECT_EQ(panel->item(row, 0)->text(), "字号");
    panel->setFocus();
    panel->setCurrentCell(row, 1);
    // F2 opens the cell's editor, a QDoubleSpinBox for this numeric property.
    QTest::keyClick(panel, Qt::Key_F2);
    auto* spin = panel->findChild<QDoubleSpinBox*>();
    ASSERT_NE(spin, nullptr);
    // The typed text replaces the selected 16 rather than adding to it.
    spin->selectAll();
    QTest::keyClicks(spin, "12");
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits an editor's value once back in the event loop
    EXPECT_DOUBLE_EQ(model().findObject("Memo1")->get("fontSize").toDouble(), 12);
    EXPECT_EQ(steps(), 1);

    QTableWidgetItem* bold = panel->item(panel->rowOf("fontBold"), 1);
    bold->setCheckState(Qt::Checked); // what a click on the box does
    EXPECT_TRUE(model().findObject("Memo1")->get("fontBold").toBool());
    // A checkbox change commits at once as its own step.
    EXPECT_EQ(steps(), 2);

    // An undo shows in the panel at once.
    designer->document()->undoStack()->undo();
    EXPECT_EQ(panel->item(panel->rowOf("fontBold"), 1)->checkState(), Qt::Unchecked);

    // A text may shrink to its box, down to a smallest size.
    EXPECT_EQ(panel->item(panel->rowOf("shrinkToFit"), 0)->text(), "缩小字体以适应");
    EXPECT_EQ(panel->item(panel->rowOf("minFontSize"), 0)->text(), "最小字号");
    panel->item(panel->rowOf("shrinkToFit"), 1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(model().findObject("Memo1")->get("shrinkToFit").toBool());

    // Empty paper in a band shows the band's properties.
    click({200, 40});
    EXPECT_EQ(panel->elements().value(0), model().findPage("Page1")->findBand("MasterData1"));
    // A band's panel lists band properties such as fillToRows.
    EXPECT_GE(panel->rowOf("fillToRows"), 0);
}

TEST_F(DesignerWindow, DataBrowserInsertsFieldsAndVariables)
{
    open();
    DesignerDataBrowser* browser = designer->dataBrowser();
    // findField looks an item up in the browser's tree by dataset and field name.
    QTreeWidgetItem* code = browser->findField("FSaleXSD.XSReport", "Code");
    ASSERT_NE(code, nullptr);
    // Emitting the signal stands in for a real double-click.
    Q_EMIT browser->itemDoubleClicked(code, 0);
    ReportObject* field = designer->scene()->selectedObjects().value(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->get("text").toString(), "[FSaleXSD.XSReport.\"Code\"]");
    EXPECT_EQ(model().bandOf(field)->name, "MasterData1") << "the band over that dataset";

    // A variable by keyboard goes to the current band (the one just clicked).
    click({200, 30});
    browser->setFocus();
    browser->setCurrentItem(browser->findVariable("件数"));
    // Return inserts the current item.
    QTest::keyClick(browser, Qt::Key_Return);
    ReportObject* variable = designer->scene()->selectedObjects().value(0);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->get("text").toString(), "[件数]");
    EXPECT_EQ(model().bandOf(variable)->name, "PageHeader1");
    // Each insertion is one step.
    EXPECT_EQ(steps(), 2);
}

TEST_F(DesignerWindow, ClipboardCarriesTemplateJson)
{
    open();
    click({115, 12});
    // Copying adds no step.
    QTest::keyClick(designer->view(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // The clipboard's text is template JSON that TemplateJson::read parses.
    auto clip = TemplateJson::read(mime->text().toUtf8(), nullptr);
    ASSERT_TRUE(clip);
    EXPECT_NE(clip->findObject("Memo1"), nullptr);

    QTest::keyClick(designer->view(), Qt::Key_V, Qt::ControlModifier);
    ReportObject* pasted = designer->scene()->selectedObjects().value(0);
    ASSERT_NE(pasted, nullptr);
    // As in the document test, a paste into the same document gives the copy a fresh name.
    EXPECT_NE(pasted->name(), "Memo1");
    EXPECT_EQ(pasted->get("text").toString(), "[公司名称]");
    EXPECT_EQ(steps(), 1);

    // Cut works on the selection, which after the paste is the pasted object.
    QTest::keyClick(designer->view(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(model().findObject(pasted->name()), nullptr);
    // The cut is one step.
    EXPECT_EQ(steps(), 2);
}

TEST_F(DesignerWindow, SaveAndSaveAsCallTheCaller)
{
    ReportDesignerOptions options;
    const QString file = dir.filePath("copy");
    // The chosen path has no extension; the file is written with .rmf added.
    options.chooseSaveAsFile = [file] { return file; };
    open(NoteForm(), options);
    // The insert tool and one click add a text object to the footer, since page y 50 is in 43–63.
    designer->action("actInsertText")->trigger();
    click({150, 50});
    ASSERT_TRUE(designer->isModified());
    ASSERT_TRUE(QFile::exists(dir.filePath("recovery.json"))) << "each step is written to the safety copy";

    // Save as: the file gets the design, the caller is told with saveAs set
    // and (storing nothing) answers false, so the work still counts as unsaved.
    saveAnswer = false;
    designer->action("actSaveAs")->trigger();
    ASSERT_EQ(saves.size(), 1);
    EXPECT_TRUE(saves[0].second);
    QFile written(file + ".rmf");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file holds exactly the template's saved bytes.
    EXPECT_EQ(written.readAll(), model().save());
    EXPECT_TRUE(designer->isModified());

    saveAnswer = true;
    // Ctrl+S is plain Save: the callback gets saveAs false and answers true, so the work counts as
    // saved and the recovery copy is removed.
    QTest::keyClick(designer->view(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(saves.size(), 2);
    EXPECT_FALSE(saves[1].second);
    EXPECT_EQ(saves[1].first, model().save());
    EXPECT_FALSE(designer->isModified());
    EXPECT_FALSE(QFile::exists(dir.filePath("recovery.json")));
    // Neither save showed a message.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

TEST_F(DesignerWindow, ClosingWithUnsavedWorkAsks)
{
    open();
    click({30, 23});
    QTest::keyClick(designer->view(), Qt::Key_Right);
    // Answers are queued for the fake prompter in the order its questions come.
    prompter.answers = {qm::Prompter::Answer::Cancel};
    // Cancel keeps the window open and saves nothing.
    EXPECT_FALSE(designer->close());
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.lastText(), "模板已修改，是否保存？");
    EXPECT_TRUE(saves.isEmpty());

    prompter.answers = {qm::Prompter::Answer::Yes};
    saveAnswer = false; // the caller could not store it: stay open
    // Yes hands the template to the callback; its false keeps the window open.
    EXPECT_FALSE(designer->close());
    EXPECT_EQ(saves.size(), 1);

    prompter.answers = {qm::Prompter::Answer::No};
    // No closes without saving.
    EXPECT_TRUE(designer->close());
    EXPECT_FALSE(QFile::exists(dir.filePath("recovery.json"))) << "discarded on purpose";
}

TEST_F(DesignerWindow, WorkLeftByACrashIsOfferedBackOnTheSameTemplate)
{
    open();
    drag({115, 12}, {135.3, 10.4});
    // autosave writes the recovery copy at once, without waiting for the next step.
    designer->autosave();
    designer.reset(); // the process died: no close, no question
    ASSERT_TRUE(QFile::exists(dir.filePath("recovery.json")));

    // Another template does not see it.
    ReportTemplate other = NoteForm();
    other.title = QStringLiteral("标准模板三");
    // This template differs only in its title, and no recovery is offered for it.
    open(other);
    EXPECT_TRUE(prompter.shown.isEmpty());
    designer.reset();

    prompter.answers = {qm::Prompter::Answer::Yes};
    // Same title, so the offer appears; Yes brings back the dragged position, band (80, 0).
    open();
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains("未保存的设计"));
    ExpectRect(Rect(model(), "Memo1"), {80, 0, 100, 10});
    EXPECT_TRUE(designer->isModified());
    designer->document()->undoStack()->undo(); // the recovery itself is a step
    ExpectRect(Rect(model(), "Memo1"), {60, 2, 100, 10});
    // The redo and reset leave the recovered work unsaved, so the next open offers it again.
    designer->document()->undoStack()->redo();
    designer.reset();

    prompter.answers = {qm::Prompter::Answer::No};
    open();
    // No keeps the template as given.
    ExpectRect(Rect(model(), "Memo1"), {60, 2, 100, 10});
    EXPECT_FALSE(QFile::exists(dir.filePath("recovery.json"))) << "declined: gone";
}

TEST_F(DesignerWindow, PreviewWritesTheSafetyCopyFirst)
{
    ReportDesignerOptions options;
    QByteArray onDisk;
    const QString recovery = dir.filePath("recovery.json");
    // The callback reads the recovery file, capturing what was on disk when the preview ran.
    options.preview = [&](const ReportTemplate&) {
        QFile f(recovery);
        if (f.open(QIODevice::ReadOnly))
            onDisk = f.readAll();
    };
    open(NoteForm(), options);
    EXPECT_TRUE(designer->action("actPreview")->isVisible());
    // F10 triggers the preview.
    QTest::keyClick(designer->view(), Qt::Key_F10);
    EXPECT_TRUE(onDisk.contains("Memo1")) << "written before the preview ran, even with nothing changed";
}

TEST_F(DesignerWindow, BackgroundPictureLoadsShowsHidesAndUndoes)
{
    // 482 × 280 pixels is the 241 × 140 mm paper at 2 pixels per mm.
    QImage scan(482, 280, QImage::Format_RGB32);
    scan.fill(Qt::white);
    const QString file = dir.filePath("form.png");
    ASSERT_TRUE(scan.save(file));
    ReportDesignerOptions options;
    options.chooseBackgroundFile = [file] { return file; };
    open(NoteForm(), options);
    designer->action("actLoadBackground")->trigger();
    ReportPage* page = model().findPage("Page1");
    EXPECT_FALSE(page->backgroundData.isEmpty());
    // The template keeps the image bytes and the file's name without its directory.
    EXPECT_EQ(page->backgroundFile, "form.png");
    EXPECT_TRUE(designer->scene()->backgroundItemVisible());
    designer->action("actShowBackground")->trigger();
    EXPECT_FALSE(designer->scene()->backgroundItemVisible());
    EXPECT_FALSE(page->printBackground) << "showing is a view setting, not the template's";
    // Only the load is an undo step; hiding the picture adds none.
    EXPECT_EQ(steps(), 1);
    designer->document()->undoStack()->undo();
    EXPECT_FALSE(page->hasBackground());

    // An unreadable file returns false, and the prompter reports it.
    EXPECT_FALSE(designer->loadBackground(dir.filePath("missing.png")));
    EXPECT_TRUE(prompter.lastText().contains("无法读取图片文件"));
}

TEST_F(DesignerWindow, ZoomCommandsAndGridSize)
{
    open();
    designer->view()->setZoom(1);
    // Ctrl+= zooms in by a factor of 1.25.
    QTest::keyClick(designer->view(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(designer->view()->zoom(), 1.25);
    designer->action("actZoomOut")->trigger();
    designer->action("actZoomOut")->trigger();
    // Two zoom-outs divide by 1.25 each: 1.25 → 1 → 0.8.
    EXPECT_DOUBLE_EQ(designer->view()->zoom(), 0.8);
    for (int i = 0; i < 20; ++i)
        designer->action("actZoomOut")->trigger();
    // Zooming out stops at MinZoom however often it is repeated.
    EXPECT_DOUBLE_EQ(designer->view()->zoom(), DesignerView::MinZoom);

    designer->view()->setZoom(4);
    // The grid-size spin box is found by its object name.
    designer->findChild<QDoubleSpinBox*>("DesignerGridSize")->setValue(5);
    drag({115, 12}, {131, 12}); // left 81 → 80 on a 5 mm grid from the margin
    // Page 80 minus the 5 mm margin is band 75.
    EXPECT_DOUBLE_EQ(Rect(model(), "Memo1").left(), 75);
}

TEST_F(DesignerWindow, TestPrintWithoutAPrinterWritesOnePagePdfWithTheGrid)
{
    ReportDesignerOptions options;
    const QString pdf = dir.filePath("test.pdf");
    // The test print goes to the file this returns.
    options.chooseTestPrintFile = [pdf] { return pdf; };
    open(NoteForm(), options);
    designer->action("actTestPrint")->trigger();
    ASSERT_TRUE(QFile::exists(pdf)) << prompter.lastText().toStdString();
    // The prompter's message names the file written.
    EXPECT_TRUE(prompter.lastText().contains(pdf));

    QProcess info;
    // pdfinfo and pdftotext from Poppler are started by name, so they must be on the PATH; each
    // gets 20 seconds.
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QRegularExpression("Pages:\\s+1\\b"))) << infoText.toStdString();
    // 241 × 140 mm is about 683.1 × 396.9 points, so 683 by 396 or 397 is accepted.
    EXPECT_TRUE(infoText.contains(QRegularExpression("Page size:\\s+683(\\.\\d+)? x 39[67]"))) << infoText.toStdString();

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("客户：")) << content.toStdString();
    EXPECT_TRUE(content.contains("[公司名称]"));
    EXPECT_TRUE(content.contains("120")) << "grid numbers along the edge";
}

TEST(DesignerTestPrint, SheetHasTheGridUnderTheObjectsAndTheOffset)
{
    ReportTemplate report = NoteForm();
    ReportPage* page = report.findPage("Page1");
    // The printer offset is carried onto the sheet unchanged.
    page->printerOffsetX = 1.5;
    const PreparedPage sheet = DesignerTestPrint::calibrationPage(*page);
    EXPECT_EQ(sheet.size, QSizeF(241, 140));
    EXPECT_EQ(sheet.printerOffset, QPointF(1.5, 0));
    ASSERT_FALSE(sheet.items.empty());
    // Grid lines come first, so the objects are drawn over them.
    EXPECT_EQ(sheet.items.front().kind, PagePrimitive::Kind::Line);
    EXPECT_EQ(sheet.items.back().objectName, "Qty") << "objects are drawn last";
    int lines = 0;
    for (const PagePrimitive& item : sheet.items)
        lines += item.kind == PagePrimitive::Kind::Line;
    // 25 vertical lines (0 to 240 mm) plus 15 horizontal ones (0 to 140 mm).
    EXPECT_EQ(lines, 25 + 15) << "x 0…240 and y 0…140 every 10 mm";
}

// The operator lays out a delivery note over a scanned pre-printed form:
// loads the scan, brings in fields from the data browser, drags each onto its
// box of the form, lines them up and saves.
TEST_F(DesignerWindow, LayingOutANoteOverAScannedForm)
{
    // The scan: 241 × 140 mm at 2 dots per mm, with the boxes of the form.
    QImage scan(482, 280, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        QPainter p(&scan);
        // At 2 dots per mm, pixel rect (20, 60, 200, 16) is mm (10, 30, 100, 8).
        p.drawRect(20, 60, 200, 16);  // 客户 box at mm (10, 30)
        // Pixel rect (20, 100, 440, 20) is mm (10, 50, 220, 10).
        p.drawRect(20, 100, 440, 20); // line row at mm (10, 50)
    }
    const QString file = dir.filePath("送货单扫描.png");
    ASSERT_TRUE(scan.save(file));
    ReportTemplate blank;
    blank.title = QStringLiteral("扫描件送货单");
    ReportPage* page = blank.addPage(QStringLiteral("Page1"));
    page->paperWidth = 241;
    page->paperHeight = 140;
    // With no margins, page and band x agree, and the data band runs from page y 45 to 55.
    page->marginLeft = page->marginTop = page->marginRight = page->marginBottom = 0;
    page->addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"))->height = 45;
    ReportBand* lines = page->addBand(BandKind::MasterData, QStringLiteral("MasterData1"));
    lines->height = 10;
    lines->dataset = QStringLiteral("FSaleXSD.XSReport");
    lines->fillToRows = 6;
    ReportDesignerOptions options;
    options.chooseBackgroundFile = [file] { return file; };
    options.datasets = {{"FSaleXSD.XSReport", {"Code", "ProductName", "Qty"}}, {"DM1.Rmd_CpInfo", {"CPTel"}}};
    options.variables = {"公司名称"};
    open(blank, options);

    designer->action("actLoadBackground")->trigger();
    DesignerDataBrowser* browser = designer->dataBrowser();
    // Double-clicking a browser item inserts an object and selects it, and the lambda returns that
    // object.
    auto bring = [&](QTreeWidgetItem* item) {
        Q_EMIT browser->itemDoubleClicked(item, 0);
        return designer->scene()->selectedObjects().value(0);
    };
    // 客户 goes into the header box at (11, 31); the two line fields into the row at y 52.
    click({100, 5});
    ReportObject* company = bring(browser->findVariable("公司名称"));
    ReportObject* product = bring(browser->findField("FSaleXSD.XSReport", "ProductName"));
    ReportObject* qty = bring(browser->findField("FSaleXSD.XSReport", "Qty"));
    ASSERT_TRUE(company && product && qty);
    EXPECT_EQ(model().bandOf(company)->name, "PageHeader1");
    EXPECT_EQ(model().bandOf(qty)->name, "MasterData1");

    auto centre = [&](ReportObject* o) { return designer->scene()->objectSceneRect(o).center(); };
    // moveTo selects the object, then drags it from its centre by the offset between its top-left
    // and the target.
    auto moveTo = [&](ReportObject* o, QPointF topLeft) {
        const QRectF r = designer->scene()->objectSceneRect(o);
        click(r.center());
        drag(r.center(), r.center() + (topLeft - r.topLeft()));
    };
    moveTo(company, {11.2, 31.1});
    moveTo(product, {11.1, 47.2});
    moveTo(qty, {150.3, 46.4});
    // 11.2 and 31.1 snap to the whole-millimetre grid.
    EXPECT_DOUBLE_EQ(company->left(), 11);
    EXPECT_DOUBLE_EQ(company->top(), 31);
    // The two line fields are brought to one top edge.
    click(centre(product));
    click(centre(qty), Qt::ControlModifier);
    // Product sits at page 47 and qty at 46, so aligning the tops puts both at page 46, band y 1.
    designer->action("actAlignTop")->trigger();
    EXPECT_DOUBLE_EQ(product->top(), qty->top());
    EXPECT_EQ(model().bandOf(product)->name, "MasterData1");
    QTest::keyClick(designer->view(), Qt::Key_Down); // both down a millimetre into the row
    const int before = steps();
    QTest::keyClick(designer->view(), Qt::Key_S, Qt::ControlModifier);
    // Saving adds no undo step.
    EXPECT_EQ(steps(), before);
    ASSERT_EQ(saves.size(), 1);

    auto saved = ReportTemplate::load(saves[0].first);
    ASSERT_TRUE(saved);
    const ReportPage* savedPage = saved->findPage("Page1");
    EXPECT_FALSE(savedPage->backgroundData.isEmpty()) << "the scan travels with the template";
    // printBackground stays false, so the scan is carried with the template but not printed.
    EXPECT_FALSE(savedPage->printBackground);
    const ReportObject* savedQty = saved->findObject(qty->name());
    ASSERT_NE(savedQty, nullptr);
    EXPECT_EQ(savedQty->get("text").toString(), "[FSaleXSD.XSReport.\"Qty\"]");
    EXPECT_DOUBLE_EQ(savedQty->left(), 150);
    EXPECT_DOUBLE_EQ(savedQty->top(), 2); // page y 47: inside the row of the form
    EXPECT_DOUBLE_EQ(saved->findObject(product->name())->top(), 2);
    // The whole session showed no message.
    EXPECT_TRUE(prompter.shown.isEmpty());
}

