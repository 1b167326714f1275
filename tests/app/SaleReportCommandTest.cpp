#include "app/AppWindows.h"
#include "app/TFMain.h"
#include "statistics/ui/TFSaleXSD_Report.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace qm;

namespace {

class SaleReportCommandTest : public test::WindowTest {};

TEST_P(SaleReportCommandTest, OpensTheStatisticsModallyUnderTheCommandsCaptionAndLogsBothWays)
{
    TFMain main(*services);
    RegisterAppWindows(main);
    main.show();
    QString title;
    bool modal = false;
    QTimer::singleShot(0, &main, [&] {
        auto* window = qobject_cast<TFSaleXSD_Report*>(QApplication::activeModalWidget());
        ASSERT_TRUE(window);
        title = window->windowTitle();
        modal = window->isModal();
        window->waitForSummaries();
        window->close();
    });
    main.command("Act_SaleReport")->trigger();
    EXPECT_EQ(title, QStringLiteral("送货报表"));
    EXPECT_TRUE(modal);
    for (const char* act : {"进入", "退出"})
        EXPECT_EQ(store->main()
                      .scalar("SELECT COUNT(*) FROM SysLog WHERE A_Act = ? AND A_ActLog = '送货报表'", {QString::fromUtf8(act)})
                      .toInt(),
                  1)
            << act;
}

} // namespace

QM_ON_BOTH_ENGINES(SaleReportCommandTest);
