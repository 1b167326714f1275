#include "app/Startup.h"

#include "app/AppWindows.h"
#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "app/TemplateDatabaseSetup.h"
#include "app/TimeSync.h"
#include "app/UpdateCheck.h"
#include "maintenance/Backup.h"
#include "maintenance/SeatLock.h"
#include "core/DateDisplay.h"
#include "maintenance/ui/MaintenanceWindows.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "store/StartSettings.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace qm {

std::unique_ptr<DataStore> OpenOrOfferToCreate(const DataFolder& folder, Prompter& prompter,
                                               const std::function<void()>& beforeAsking, bool* declined)
{
    if (declined)
        *declined = false;
    const auto failed = [&](const DbError& e) {
        if (beforeAsking)
            beforeAsking();
        prompter.error(nullptr, QStringLiteral("连接数据库失败，原因：\r") + e.message(), QStringLiteral("错误"));
        return nullptr;
    };
    try {
        return DataStore::open(folder);
    } catch (const NoDatabaseError& e) {
        if (beforeAsking)
            beforeAsking();
        // A first start (or a folder given by mistake): nothing is created
        // unless the operator says so, since a wrong path would otherwise
        // become a second, empty set of books.
        if (!prompter.confirm(nullptr, e.message() + QStringLiteral("\n是否在此新建数据库？"))) {
            if (declined)
                *declined = true;
            return nullptr;
        }
    } catch (const DbError& e) {
        return failed(e);
    }
    try {
        return DataStore::create(folder);
    } catch (const DbError& e) {
        return failed(e);
    }
}

int Startup::restoreAndRestart(std::unique_ptr<DataStore> store, const QString& file)
{
    const DataFolder folder = store->folder();
    const ConnectionSettings settings = store->connectionSettings();
    store.reset();
    MaintenanceOutcome outcome;
    {
        WaitShow wait(nullptr, QStringLiteral("恢复数据中，请稍后..."));
        outcome = BackupRestore(folder, settings).restore(file);
    }
    if (!outcome.done) {
        m_prompter.error(nullptr, outcome.detail.isEmpty() ? outcome.message
                                                           : outcome.message + QStringLiteral("\r\n\r\n") + outcome.detail);
    } else {
        QString text = outcome.message;
        if (!outcome.detail.isEmpty())
            text += QStringLiteral("\r\n\r\n") + outcome.detail;
        if (!outcome.safetyBackup.isEmpty())
            text += QStringLiteral("\r\n\r\n恢复前的数据已备份为：\r\n") + outcome.safetyBackup;
        m_prompter.inform(nullptr, text);
    }
    // Started again on the restored data (or on the data as it was).
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    return outcome.done ? 0 : 1;
}

bool Startup::checkForUpdate(DataStore& store, TFrmAbout& splash)
{
    const UpdateCheckSettings update = UpdateCheckSettings::load(Settings(store.main()));
    if (!update.enabled)
        return false;
    splash.setStatus(QStringLiteral("正在检测版本更新，请稍后..."));
    PauseToNextHalfSecond();
    if (!InternetReachable(update.firstReachHost, update.secondReachHost))
        return false;
    try {
        if (IsLatestVersion(UpdateAddress(update), GetFileVersion()))
            return false;
        const auto answer = m_prompter.ask(nullptr, {QStringLiteral("发现新版本，是否立即更新？"), QStringLiteral("提示"),
                                                     Prompter::Icon::Question, Prompter::Buttons::YesNo,
                                                     Prompter::Answer::Yes});
        if (answer != Prompter::Answer::Yes)
            return false;
        // The updater is a program of its own beside this one; it may be missing.
        QProcess::startDetached(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillmark-update")),
                                {});
        return true;
    } catch (const std::exception&) {
        return false; // every failure of the check is silent
    }
}

int Startup::run()
{
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("数据文件夹"), QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(*QCoreApplication::instance());

    auto splash = std::make_unique<TFrmAbout>();
    splash->setSplash(true);
    splash->show();
    splash->setStatus(QStringLiteral("正在尝试连接数据库....."));
    PauseToNextHalfSecond();

    bool declined = false;
    std::unique_ptr<DataStore> store =
        OpenOrOfferToCreate(DataFolder::resolve(parser.value(dataDir)), m_prompter, [&splash] { splash->hide(); },
                            &declined);
    if (!store)
        return declined ? 0 : 1;
    // A backup or a restore cut short leaves files of its own; the first
    // program to start again clears them.
    RemoveLeftovers(store->folder());
    // Others restoring or initialising this data see that this program runs.
    const SeatLock seat(store->folder());
    // Every date this seat shows follows its chosen format.
    DateDisplay::setShortFormat(DateDisplay::readFrom(store->folder().configIni()));
    splash->setStatus(QStringLiteral("连接数据库成功，正在登陆....."));
    PauseToNextHalfSecond();

    if (checkForUpdate(*store, *splash))
        return 0;

    splash->setStatus(QStringLiteral("系统即将启动....."));
    PauseToNextHalfSecond();

    int result = 0;
    QString restoreFile;
    {
        Services services(*store, m_prompter);
        TFMain main(services);
        RegisterAppWindows(main);
        main.setFirstShowHandler([&services, this](TFMain& window) {
            if (!RunLogin(window, services))
                return false;
            // Clock and template database follow the login; their failures do
            // not keep the operator out.
            const AfterLoginSettings after = AfterLoginSettings::fromSession(services.settings());
            if (after.syncClock)
                StartClockSync(after.timeServer);
            SafetyNet::run(m_prompter, &window, [&] {
                EnsureTemplateDatabase(services.store().templateDatabasePath());
            });
            using NoteWindow = AfterLoginSettings::NoteWindow;
            if (after.noteWindow != NoteWindow::None) {
                const bool newNote = after.noteWindow == NoteWindow::WithNewNote;
                QTimer::singleShot(0, &window, [&window, newNote] { OpenNoteWindowAtStart(window, newNote); });
            }
            return true;
        });
        splash->hide();
        splash.reset();
        main.showMaximized();
        result = QApplication::exec();
        restoreFile = main.pendingRestore();
    }
    if (restoreFile.isEmpty())
        return result;
    // Nothing of the program holds the data any more: the backup replaces it.
    return restoreAndRestart(std::move(store), restoreFile);
}

} // namespace qm
