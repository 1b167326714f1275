#include "app/DesktopTools.h"
#include "app/Startup.h"
#include "store/DataStore.h"
#include "support/FakePrompter.h"
#include "app/Greeting.h"
#include "app/TemplateDatabaseSetup.h"
#include "app/TimeSync.h"
#include "app/UpdateCheck.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <thread>

using namespace qm;

namespace {

TEST(GreetingTest, HoursOfTheDay)
{
    const struct {
        int hour;
        const char* text;
    } cases[] = {{0, "淩晨好，尊敬的"}, {6, "淩晨好，尊敬的"}, {7, "上午好，尊敬的"}, {11, "上午好，尊敬的"},
                 {12, "下午好，尊敬的"}, {17, "下午好，尊敬的"}, {18, "晚上好，尊敬的"}, {23, "晚上好，尊敬的"}};
    for (const auto& c : cases)
        EXPECT_EQ(GreetingText(c.hour), QString::fromUtf8(c.text)) << c.hour;
    EXPECT_EQ(Greeting(7, "张三"), QStringLiteral("上午好，尊敬的张三！"));
}

TEST(UpdateCheckTest, AddressFromSettings)
{
    UpdateCheckSettings s;
    s.defaultServer = "http://update.example.cn";
    EXPECT_EQ(UpdateAddress(s).toString(), QStringLiteral("http://update.example.cn:280/Version.ini"));
    s.server = "down.example.com";
    s.port = "8080";
    EXPECT_EQ(UpdateAddress(s).toString(), QStringLiteral("http://down.example.com:8080/Version.ini"));
    s.server = "  ";
    EXPECT_TRUE(UpdateAddress(s).toString().startsWith("http://update.example.cn:8080/"));
}

// Answers every request with the same body.
class VersionServer : public QTcpServer {
public:
    explicit VersionServer(QByteArray body) : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* s = nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("\r\n\r\n"))
                    return;
                s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size())
                         + "\r\nConnection: close\r\n\r\n" + m_body);
                s->disconnectFromHost();
            });
        });
        listen(QHostAddress::LocalHost);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/Version.ini").arg(serverPort())); }

private:
    QByteArray m_body;
};

TEST(UpdateCheckTest, ComparesTheServersAnswerExactly)
{
    VersionServer same(GetFileVersion().toUtf8());
    EXPECT_TRUE(IsLatestVersion(same.url(), GetFileVersion(), 2000));
    VersionServer newer("9.9.9.9");
    EXPECT_FALSE(IsLatestVersion(newer.url(), GetFileVersion(), 2000));
    VersionServer padded(GetFileVersion().toUtf8() + "\r\n");
    EXPECT_FALSE(IsLatestVersion(padded.url(), GetFileVersion(), 2000));

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_THROW(IsLatestVersion(QUrl(QStringLiteral("http://127.0.0.1:%1/Version.ini").arg(port)), "1", 1000),
                 std::exception);
}

TEST(TimeSyncTest, ReadsTheTimeProtocol)
{
    quint16 port = 0;
    std::atomic<bool> ready = false;
    std::thread server([&] {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        port = listener.serverPort();
        ready = true;
        if (listener.waitForNewConnection(5000)) {
            QTcpSocket* s = listener.nextPendingConnection();
            char bytes[4];
            // 2014-01-03 08:00:00 UTC in seconds since 1900.
            qToBigEndian<quint32>(quint32(1388736000LL + 2208988800LL), bytes);
            s->write(bytes, 4);
            s->waitForBytesWritten(2000);
            s->disconnectFromHost();
        }
    });
    while (!ready)
        std::this_thread::yield();
    const auto time = FetchNetworkTime("127.0.0.1", port, 3000);
    server.join();
    ASSERT_TRUE(time.has_value());
    EXPECT_EQ(*time, QDateTime(QDate(2014, 1, 3), QTime(8, 0), Qt::UTC));
    EXPECT_FALSE(FetchNetworkTime("127.0.0.1", port, 500).has_value()); // nobody listens now
}

TEST(TemplateDatabaseTest, FolderReplacedFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("我的公司.db");

    EnsureTemplateDatabase(path);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(Database::openSqlite(path)->tableExists("ReportInfo"));

    // An existing file is never replaced.
    Database::openSqlite(path)->exec("INSERT INTO ReportInfo (A_ReportName) VALUES ('mine')");
    EnsureTemplateDatabase(path);
    EXPECT_EQ(Database::openSqlite(path)->scalar("SELECT COUNT(*) FROM ReportInfo WHERE A_ReportName = 'mine'").toInt(), 1);

    // A folder of that name is removed with its contents, then the file written.
    const QString other = dir.filePath("别家公司.db");
    QDir().mkpath(other + "/sub");
    QFile(other + "/sub/x.txt").open(QIODevice::WriteOnly);
    EnsureTemplateDatabase(other);
    EXPECT_TRUE(QFileInfo(other).isFile());
}

TEST(DesktopToolsTest, ShortcutFile)
{
    QTemporaryDir dir;
    const QString file = DesktopTools::createShortcut(dir.path(), "Quillmark v2017", "/opt/my apps/quillmark",
                                                      {"--data-dir", "/srv/firm"}, "/opt");
    ASSERT_FALSE(file.isEmpty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Name=Quillmark v2017\n"));
    EXPECT_TRUE(text.contains("Exec=\"/opt/my apps/quillmark\" \"--data-dir\" \"/srv/firm\"\n"));
    EXPECT_EQ(DesktopTools::firstInstalled({{"no-such-program-here", {}}}), nullptr);
}

TEST(DesktopToolsTest, ExecQuotesEveryWordWithTheEntrysEscapes)
{
    // Written out by hand: inside quotes " ` $ \ take a backslash, % is
    // doubled, and the value's own string escape doubles every backslash.
    const struct {
        QString folder;
        QString exec;
    } cases[] = {
        {"/home/li/my firm", R"("/q" "--data-dir" "/home/li/my firm")"},
        {R"(/a"b)", R"("/q" "--data-dir" "/a\\"b")"},
        {"/a$HOME`x`", R"("/q" "--data-dir" "/a\\$HOME\\`x\\`")"},
        {R"(/a\b)", R"("/q" "--data-dir" "/a\\\\b")"},
        {"/100%", R"("/q" "--data-dir" "/100%%")"},
        {"/a'b;c&d", R"("/q" "--data-dir" "/a'b;c&d")"},
        {"/新公司", R"("/q" "--data-dir" "/新公司")"},
        {"/a\nb", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        EXPECT_EQ(DesktopTools::desktopExec("/q", {"--data-dir", c.folder}), c.exec);
    }
}

TEST(DesktopToolsTest, ShortcutThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    // A file where the desktop folder should be.
    const QString blocked = dir.filePath("Desktop");
    QFile(blocked).open(QIODevice::WriteOnly);
    QString error;
    EXPECT_EQ(DesktopTools::createShortcut(blocked, "Quillmark v2017", "/q", {}, "/", &error), QString());
    EXPECT_TRUE(error.startsWith(QStringLiteral("创建桌面快捷方式失败"))) << error.toStdString();

    error.clear();
    EXPECT_EQ(DesktopTools::createShortcut(dir.path(), "Quillmark v2017", "/q", {"--data-dir", "/a\nb"}, "/", &error),
              QString());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Quillmark v2017.desktop")));
}

} // namespace

namespace {

TEST(FirstStartTest, AMissingDatabaseIsCreatedOnlyWhenTheOperatorAgrees)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("新公司");
    test::FakePrompter prompter;
    prompter.answers << Prompter::Answer::No;
    bool declined = false;
    EXPECT_EQ(OpenOrOfferToCreate(DataFolder(folder), prompter, {}, &declined), nullptr);
    EXPECT_TRUE(declined);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_TRUE(prompter.lastText().contains(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));

    prompter.answers << Prompter::Answer::Yes;
    EXPECT_NE(OpenOrOfferToCreate(DataFolder(folder), prompter, {}, &declined), nullptr);
    EXPECT_FALSE(declined);
    EXPECT_TRUE(QFileInfo::exists(folder + "/SalesDB.db"));

    // Once there, it opens without a question; a damaged file is no first start.
    prompter.clear();
    EXPECT_NE(OpenOrOfferToCreate(DataFolder(folder), prompter), nullptr);
    EXPECT_TRUE(prompter.shown.isEmpty());
    const QString damaged = dir.filePath("damaged");
    QDir().mkpath(damaged);
    QFile(damaged + "/SalesDB.db").open(QIODevice::WriteOnly);
    EXPECT_EQ(OpenOrOfferToCreate(DataFolder(damaged), prompter), nullptr);
    ASSERT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(prompter.shown[0].message.buttons, Prompter::Buttons::Ok);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("连接数据库失败，原因：")));
    EXPECT_EQ(QFileInfo(damaged + "/SalesDB.db").size(), 0);
}

} // namespace
