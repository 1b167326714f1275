// Pictures of the text-message windows on the demo data, saved into
// build/gallery/<class>.png beside the others.
#include "maintenance/DemoData.h"
#include "messaging/SendLog.h"
#include "messaging/SmsPhrases.h"
#include "messaging/ui/TFrmBaseSMS.h"
#include "messaging/ui/TFrmBaseSMSAdd.h"
#include "messaging/ui/TFrmChangeSMSPWD.h"
#include "messaging/ui/TFrmSMS.h"
#include "messaging/ui/TFrmSMSPhraseFilter.h"
#include "messaging/ui/TFrmSMSProperty.h"
#include "messaging/ui/TFrmSMSSend.h"
#include "messaging/ui/TFrmSMSSendEvent.h"
#include "messaging/ui/TFrmSMSinfo.h"
#include "messaging/ui/ReceiverBox.h"
#include "store/DataStore.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "GalleryFixture.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

using namespace qm;

namespace {

class GalleryMessaging : public test::GalleryFixture {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        prepareGallery(10);
        Settings settings(store->main());
        settings.set(1034, QStringLiteral("xinxing01"));
        settings.set(1035, QStringLiteral("demo-password"));
        settings.set(1040, QStringLiteral("【新星五金】"));
        settings.set(1203, QStringLiteral("https://sms.example.com/api"));
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
        SmsPhrases phrases(store->main());
        phrases.add(QStringLiteral("发货通知"), QStringLiteral("您好，您订购的货物已于今日发出，请注意查收。"),
                    QStringLiteral("admin"), QStringLiteral("管理员"), now);
        phrases.add(QStringLiteral("催款提醒"), QStringLiteral("您好，本月货款尚未结清，请及时安排付款，谢谢！"),
                    QStringLiteral("admin"), QStringLiteral("管理员"), now);
        phrases.add(QStringLiteral("节日问候"), QStringLiteral("新春快乐！感谢您一年来的支持，祝生意兴隆！"),
                    QStringLiteral("admin"), QStringLiteral("管理员"), now);
        for (int i = 0; i < 8; ++i)
            SendLog(store->sendLog())
                .write({0, QStringLiteral("admin"), QStringLiteral("管理员"),
                        QStringLiteral("1390571%1").arg(1000 + i * 37), now.addSecs(-3600 * i),
                        QStringLiteral("王经理您好，您订的货已于2026年12月%1日发货，单号：XSD-2026120%2。【新星五金】")
                            .arg(14 - i % 3)
                            .arg(i),
                        QStringLiteral("192.168.1.20"), QStringLiteral("FRONTDESK")});
    }
};

TEST_P(GalleryMessaging, EveryMessagingWindow)
{
    auto* bulk = new TFrmSMSSend(*services);
    bulk->receivers()->setPlainText(QStringLiteral("13905711037,13905711074,13905711111"));
    bulk->content()->setPlainText(QStringLiteral("您好，您订购的货物已于今日发出，请注意查收。"));
    snap(bulk, "TFrmSMSSend");

    NoteMessage note{QStringLiteral("13905711037"), QStringLiteral("王经理"), QStringLiteral("XSD-20261214-0001"),
                     QDate(2026, 12, 14)};
    snap(new TFrmSMS(*services, store->sendLog(), note), "TFrmSMS");

    auto* log = new TFrmSMSSendEvent(*services);
    log->resize(1000, 560);
    log->show();
    snap(new TFrmSMSProperty(*log, prompter, log), "TFrmSMSProperty");
    snap(log, "TFrmSMSSendEvent", QSize(1000, 560));

    snap(new TFrmBaseSMS(*services), "TFrmBaseSMS", QSize(980, 560));
    snap(new TFrmBaseSMSAdd(*services, 0, QStringLiteral("发货通知")), "TFrmBaseSMSAdd");
    snap(new TFrmBaseSMSAdd2(*services, QStringLiteral("您好，本周六仓库盘点，暂停发货一天。")), "TFrmBaseSMSAdd2");
    snap(new TFrmSMSPhraseFilter(*services), "TFrmSMSPhraseFilter");
    snap(new TFrmSMSinfo(*services), "TFrmSMSinfo");
    SmsGateway gateway(QStringLiteral("https://sms.example.com/api"));
    snap(new TFrmChangeSMSPWD(prompter, gateway, QStringLiteral("xinxing01")), "TFrmChangeSMSPWD");
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Demo, GalleryMessaging, ::testing::Values(Engine::SQLite), test::engineName);
