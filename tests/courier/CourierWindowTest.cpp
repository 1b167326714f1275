// The courier-bill window and the tracking window, as the note window opens them.
#include "printing/PrintingFixture.h"

#include "courier/CourierBillStore.h"
#include "courier/ui/CourierCommands.h"
#include "courier/ui/TFrmExpressReport.h"
#include "courier/ui/TFrmExpressTrack.h"
#include "notes/ui/TFSaleXSD.h"
#include "report/ReportDataset.h"
#include "report/ui/ReportDesigner.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class CourierWindowTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("UPDATE Client SET address = '宁波市中山东路88号', contactman = '李四' WHERE code = 'KH0001'"));
        storeNote(QStringLiteral("XS-1"), {{"CP1", "螺丝", ""}});
        db().exec(QStringLiteral("UPDATE Xsfh SET postname = '顺丰速运', ExpressNo = 'SF1234567' WHERE code = 'XS-1'"));
        courier = std::make_unique<CourierCommands>(*printing);
        printing->setDesignerShown([this](report::ReportDesigner& d) { designers << &d; });
    }
    void TearDown() override
    {
        // A designer belongs to the window that opened it, which may be gone.
        for (const QPointer<report::ReportDesigner>& d : designers)
            delete d.data();
        courier.reset();
        PrintingTest::TearDown();
    }

    // The courier window for XS-1, prepared as "快递单打印" prepares it.
    std::unique_ptr<TFrmExpressReport> openReport()
    {
        EXPECT_TRUE(printing->prepareNote(nullptr, request(QStringLiteral("XS-1")), nullptr));
        data.prepare(db(), QStringLiteral("XS-1"), QStringLiteral("KH0001"), printing->variables());
        auto window = std::make_unique<TFrmExpressReport>(*services, *printing, data);
        window->show();
        return window;
    }
    void click(QWidget& window, const char* button) { window.findChild<QPushButton*>(QLatin1String(button))->click(); }
    QString currentName(TFrmExpressReport& w) { return w.currentRow() ? w.currentRow()->name : QString(); }
    QString defaultBill()
    {
        return db().scalar(QStringLiteral("SELECT A_Name FROM tReportInfo WHERE A_Code = '1'")).toString();
    }
    void clearBills() { db().exec(QStringLiteral("DELETE FROM tReportInfo WHERE A_Code = '' OR A_Code IS NULL OR A_Code = '1'")); }

    std::unique_ptr<CourierCommands> courier;
    CourierPrintData data;
    QList<QPointer<report::ReportDesigner>> designers;
};

TEST_P(CourierWindowTest, F12InTheNoteWindowOpensTheBillsOfTheNoteAndRefusesANoteWithoutLines)
{
    const QVariant now = db().dialect().toDb(QDateTime::currentDateTime());
    db().exec(QStringLiteral("UPDATE Xsfh SET orderdate = ?, makedate = ?"), {now, now});
    QStringList opened;
    courier->setReportRunner([&](TFrmExpressReport& w) { opened << w.windowTitle() << currentName(w); });
    TFSaleXSD window(*services);
    window.setPrintCommands(courier.get());
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    ASSERT_EQ(window.draft().header().text(QStringLiteral("code")), QStringLiteral("XS-1"));

    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_EQ(opened, QStringList({"快递单打印", "快递单(通用230×127)"}));
    EXPECT_EQ(courier->data().client()->rowCount(), 1);
    EXPECT_EQ(printing->variables().value(QStringLiteral("金额")).toString(), QStringLiteral("叁"));

    // The stored note lost its lines: the print's message, no window.
    db().exec(QStringLiteral("DELETE FROM Xsfh_Content"));
    opened.clear();
    QTest::keyClick(&window, Qt::Key_F12);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(prompter.lastText(), QStringLiteral("表记录为空，操作无效！"));

    // "跟踪物流情况" of the more menu opens the tracking window on the note shown.
    QStringList tracked;
    courier->setTrackRunner([&](TFrmExpressTrack& w) {
        tracked << w.windowTitle() << w.box(QStringLiteral("EdtCode"))->text() << w.box(QStringLiteral("EdtBillNo"))->text();
    });
    QAction* tracking = window.moreMenu()->findChild<QAction*>(QStringLiteral("Act_Tracking"));
    ASSERT_NE(tracking, nullptr);
    tracking->trigger();
    EXPECT_EQ(tracked, QStringList({"跟踪物流状态", "XS-1", "SF1234567"}));
}

TEST_P(CourierWindowTest, WithoutBillsEveryCommandOnABillDoesNothing)
{
    clearBills();
    const int lists = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tReportInfo")).toInt();
    auto window = openReport();
    EXPECT_EQ(window->size(), QSize(394, 372));
    prompter.clear();
    for (const char* b : {"BtnPreview", "BtnPrint", "BtnDesign", "BtnExport", "BtnDelete", "BtnRemark"})
        click(*window, b);
    EXPECT_TRUE(prompter.shown.isEmpty());
    EXPECT_TRUE(prompter.textAsked.isEmpty());
    EXPECT_EQ(printed, 0);
    EXPECT_TRUE(designers.isEmpty());
    window->close();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tReportInfo")).toInt(), lists);
}

TEST_P(CourierWindowTest, TheBillHighlightedOnClosingIsTheDefaultNextTime)
{
    {
        auto window = openReport();
        EXPECT_EQ(currentName(*window), QStringLiteral("快递单(通用230×127)"));
        window->grid()->setCurrentRow(0);
        EXPECT_EQ(currentName(*window), QStringLiteral("快递单(EMS式240×140)"));
        QTest::keyClick(window.get(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(defaultBill(), QStringLiteral("快递单(EMS式240×140)"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tReportInfo WHERE A_Code = '1'")).toInt(), 1);
    auto again = openReport();
    EXPECT_EQ(currentName(*again), QStringLiteral("快递单(EMS式240×140)"));
}

TEST_P(CourierWindowTest, PrintingABillLogsTheNoteButNeverMarksIt)
{
    setSetting(1189, QStringLiteral("Y"));
    QStringList datasets;
    QString amount;
    printing->setPrintTarget([&](QWidget*, report::ReportEngine& engine, const PrinterSetup& setup) {
        ++printed;
        EXPECT_EQ(setup.title, QStringLiteral("快递单(通用230×127)"));
        for (const char* name : {"FSaleXSD.XSReport", "DM1.Rmd_CpInfo", "FSaleXSD.Express_Corp",
                                 "FSaleXSD.Express_Client", "FSaleXSD.Express_Bill"})
            if (engine.dataset(QLatin1String(name)))
                datasets << QLatin1String(name);
        amount = engine.variables().value(QStringLiteral("金额")).toString();
        return true;
    });
    auto window = openReport();
    click(*window, "BtnPrint");
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(datasets.size(), 5) << datasets.join(' ').toStdString();
    EXPECT_EQ(amount, QStringLiteral("叁"));
    EXPECT_EQ(logLines(QStringLiteral("[送货开单] 单号：XS-1 打印成功！")), 1);
    EXPECT_FALSE(isPrinted(QStringLiteral("XS-1")));

    // Preview (button or double-click) shows the bill; looking prints nothing.
    QList<report::ReportPreview*> previews;
    printing->setPreviewShown([&previews](report::ReportPreview& p) { previews << &p; });
    click(*window, "BtnPreview");
    Q_EMIT window->grid()->rowActivated(0);
    EXPECT_EQ(previews.size(), 2);
    qDeleteAll(previews);
    EXPECT_EQ(printed, 1);
}

TEST_P(CourierWindowTest, ANewBillIsStoredUnderItsNameEvenWhenNeverDesigned)
{
    auto window = openReport();
    prompter.textAnswers = {std::nullopt, QStringLiteral("  "), QStringLiteral("韵达")};
    click(*window, "BtnNew");
    click(*window, "BtnNew");
    EXPECT_TRUE(designers.isEmpty());
    click(*window, "BtnNew");
    EXPECT_EQ(prompter.textAsked.last(), QStringList({"新建", "请输入快递单名称", ""}));
    ASSERT_EQ(designers.size(), 1);
    EXPECT_EQ(currentName(*window), QStringLiteral("韵达"));
    const int id = window->currentRow()->id;
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT A_Code FROM tReportInfo WHERE A_ID = ?"), {id}).isNull());
    EXPECT_EQ(designers[0]->report().title, QStringLiteral("韵达"));

    // Designed and saved: the template, who and when go into the row.
    ASSERT_TRUE(designers[0]->save());
    const QByteArray stored =
        db().scalar(QStringLiteral("SELECT A_Report FROM tReportInfo WHERE A_ID = ?"), {id}).toByteArray();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT A_ModifyMaker FROM tReportInfo WHERE A_ID = ?"), {id}).toString(),
              services->operatorSession().name);

    window->close();
    // Closed on it: the new bill is the default, and no code stays NULL.
    EXPECT_EQ(defaultBill(), QStringLiteral("韵达"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tReportInfo WHERE A_Code IS NULL")).toInt(), 0);
}

TEST_P(CourierWindowTest, ImportExportRemarkAndDelete)
{
    QTemporaryDir dir;
    auto window = openReport();
    QString proposed;
    window->setSaveFileChooser([&](const QString& name) {
        proposed = name;
        return dir.filePath(QStringLiteral("导出的"));
    });
    click(*window, "BtnExport");
    EXPECT_EQ(proposed, QStringLiteral("快递单(通用230×127).rmf"));
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导出成功！"));
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("导出的.rmf"))));

    // Chosen without its extension: ".rmf" is added, and the bill is named
    // after the file.
    window->setOpenFileChooser([&] { return dir.filePath(QStringLiteral("导出的")); });
    click(*window, "BtnImport");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("打印样式导入成功！"));
    EXPECT_EQ(currentName(*window), QStringLiteral("导出的"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 3);

    QFile bad(dir.filePath(QStringLiteral("坏的.rmf")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("garbage");
    bad.close();
    window->setOpenFileChooser([&] { return bad.fileName(); });
    click(*window, "BtnImport");
    EXPECT_EQ(prompter.shown.last().message.text, QStringLiteral("打印样式导入失败！"));
    EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);
    EXPECT_EQ(window->grid()->model()->rowCount(), 3);

    prompter.textAnswers = {QStringLiteral("蓝色三联单"), std::nullopt};
    click(*window, "BtnRemark");
    EXPECT_EQ(prompter.textAsked.last(), QStringList({"备注", "请输入备注内容", ""}));
    EXPECT_EQ(window->currentRow()->memo, QStringLiteral("蓝色三联单"));
    click(*window, "BtnRemark");
    EXPECT_EQ(window->currentRow()->memo, QStringLiteral("蓝色三联单"));

    prompter.answers = {Prompter::Answer::No, Prompter::Answer::Yes};
    click(*window, "BtnDelete");
    EXPECT_EQ(prompter.lastText(), QStringLiteral("您确定要移除选中的快递单吗？"));
    EXPECT_EQ(window->grid()->model()->rowCount(), 3);
    click(*window, "BtnDelete");
    EXPECT_EQ(window->grid()->model()->rowCount(), 2);
    EXPECT_FALSE(db().scalar(QStringLiteral("SELECT 1 FROM tReportInfo WHERE A_Name = '导出的'")).isValid());
}

TEST_P(CourierWindowTest, TrackingShowsTheNoteAndOpensOnlyWebAddresses)
{
    db().exec(QStringLiteral("INSERT INTO Options (A_Type, A_Name, A_Memo) VALUES ('托运公司', '本地快运', 'file:///etc/passwd')"));
    ShipmentInfo info = CourierCommands::shipmentOf(request(QStringLiteral("XS-1")));
    TFrmExpressTrack window(*services, info);
    QList<QUrl> opened;
    window.setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    window.show();
    EXPECT_EQ(window.size(), QSize(700, 520));
    EXPECT_EQ(window.box(QStringLiteral("EdtClient"))->text(), QStringLiteral("华联五金"));
    EXPECT_EQ(window.box(QStringLiteral("EdtCarrier"))->text(), QStringLiteral("顺丰速运"));
    EXPECT_FALSE(window.box(QStringLiteral("EdtDate"))->text().isEmpty());
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        EXPECT_TRUE(box->isReadOnly());

    window.findChild<QToolButton*>(QStringLiteral("BtnCopy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("SF1234567"));

    window.findChild<QAction*>(QStringLiteral("Act_Website"))->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://www.sf-express.com"));
    window.findChild<QAction*>(QStringLiteral("Act_Refresh"))->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(QUrlQuery(opened[1]).queryItemValue(QStringLiteral("wd"), QUrl::FullyDecoded).contains(QStringLiteral("SF1234567")));

    // Not among the carriers, or not a web address: told, nothing opened.
    for (const QString& carrier : {QStringLiteral("没有这家"), QStringLiteral("本地快运")}) {
        info.carrier = carrier;
        TFrmExpressTrack other(*services, info);
        other.setUrlOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        prompter.clear();
        other.visitSite();
        EXPECT_EQ(prompter.lastText(), QStringLiteral("未指定官方网站，无法打开！"));
        EXPECT_EQ(prompter.shown.last().message.icon, Prompter::Icon::Error);
    }
    EXPECT_EQ(opened.size(), 2);
}

TEST_P(CourierWindowTest, SendingAMessageHandsTheStoredMobileOnOrSaysItCannot)
{
    ShipmentInfo info = CourierCommands::shipmentOf(request(QStringLiteral("XS-1")));
    TFrmExpressTrack window(*services, info);
    prompter.clear();
    window.findChild<QAction*>(QStringLiteral("Act_SendSms"))->trigger();
    EXPECT_EQ(prompter.lastText(), QStringLiteral("短信发送功能尚未启用，无法发送短信！"));

    QList<PrintedNoteMessage> sent;
    window.setMessageHook([&](QWidget*, const PrintedNoteMessage& m) { sent << m; });
    window.sendMessage();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mobile, QStringLiteral("13800000000"));
    EXPECT_EQ(sent[0].contact, QStringLiteral("李四"));
    EXPECT_EQ(sent[0].code, QStringLiteral("XS-1"));
    EXPECT_EQ(sent[0].orderDate.date(), QDate(2026, 12, 1));

    // A customer without a mobile number still reaches the message window.
    db().exec(QStringLiteral("UPDATE Client SET MobilPhone = NULL"));
    window.sendMessage();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].mobile, QString());
}

QM_ON_BOTH_ENGINES(CourierWindowTest);

} // namespace

} // namespace qm::test
