#include "maintenance/Backup.h"
#include "maintenance/ui/MaintenanceWindows.h"
#include "support/WindowTest.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qm;

namespace {

class MaintenanceWindowsTest : public test::WindowTest {
protected:
    static void clickOk(QWidget* window) { QTest::mouseClick(window->findChild<QPushButton*>("OkButton"), Qt::LeftButton); }
    int count(const char* sql) { return store->main().scalar(QString::fromUtf8(sql)).toInt(); }
};

TEST_P(MaintenanceWindowsTest, BackupWritesTheProposedFileAndSaysSo)
{
    TFrmBackupData window(*services);
    EXPECT_TRUE(QFileInfo(window.path()).fileName().startsWith("Sys_"));
    EXPECT_EQ(QFileInfo(window.path()).absolutePath(), QFileInfo(store->folder().backupFolder()).absoluteFilePath());
    window.show();
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"数据库备份成功！"});
    EXPECT_TRUE(QFile::exists(window.path()));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(count("SELECT COUNT(*) FROM SysLog WHERE A_Act = '退出' AND A_ActLog = '数据备份'"), 1);
}

TEST_P(MaintenanceWindowsTest, RestoreHandsOverOnlyACheckedFileTheOperatorAgreedTo)
{
    QStringList handed;
    TFrmDataRestore window(*services, [&](const QString& file) { handed << file; });
    window.show();
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"请选择一个备份文件！"});

    QTemporaryDir dir;
    QFile text(dir.filePath("notes.dat"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("不是备份");
    text.close();
    const QString good = dir.filePath("good.dat");
    ASSERT_TRUE(BackUpDatabase(*store, good).done);

    window.fileBox()->setText(good);
    prompter.clear();
    prompter.answers = {Prompter::Answer::No};
    clickOk(&window);
    EXPECT_EQ(prompter.texts(), QStringList{"当前数据将会删除且不可恢复，是否继续恢复数据？"});
    window.fileBox()->setText(text.fileName());
    prompter.clear();
    clickOk(&window);
    ASSERT_EQ(prompter.shown.size(), 2);
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("不是本程序的备份文件")));
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_TRUE(window.isVisible());

    window.fileBox()->setText(good);
    clickOk(&window);
    EXPECT_EQ(handed, QStringList{good}) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(window.isVisible());
}

TEST_P(MaintenanceWindowsTest, InitialisationOfAPeriodAsksThenDeletesAndNamesTheBackup)
{
    store->main().exec("INSERT INTO Xsfh (code, orderdate) VALUES ('A', ?)", {QDateTime(QDate(2026, 5, 1), QTime(9, 0))});
    store->main().exec("INSERT INTO Xsfh (code, orderdate) VALUES ('B', ?)", {QDateTime(QDate(2025, 5, 1), QTime(9, 0))});
    TFrmSysinitialize window(*services);
    window.show();
    auto* from = window.findChild<QDateEdit*>("FromDate");
    EXPECT_FALSE(from->isEnabled());
    window.findChild<QRadioButton*>("ScopePeriod")->click();
    EXPECT_TRUE(from->isEnabled());
    from->setDate(QDate(2026, 1, 1));
    window.findChild<QDateEdit*>("ToDate")->setDate(QDate(2026, 12, 31));
    prompter.answers = {Prompter::Answer::No};
    clickOk(&window);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 2);
    clickOk(&window);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Xsfh"), 1);
    EXPECT_EQ(store->main().scalar("SELECT code FROM Xsfh").toString(), QStringLiteral("B"));
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("数据删除完毕！")));
    EXPECT_TRUE(prompter.lastText().contains(QStringLiteral("_初始化前.dat")));
}

QM_ON_BOTH_ENGINES(MaintenanceWindowsTest);

} // namespace
