#include "app/TFMain.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/Upkeep.h"
#include "maintenance/ui/MaintenanceWindows.h"

#include "app/Commands.h"
#include "app/DesktopTools.h"
#include "app/GlobalHotKey.h"
#include "app/Greeting.h"
#include "app/KeyboardLocks.h"
#include "app/UpdateCheck.h"
#include "app/GroupBar.h"
#include "security/LoginService.h"
#include "security/MenuRights.h"
#include "security/ui/RecordWindowUi.h"
#include "security/ui/TFrmSysLock.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/SettingValue.h"
#include "store/Settings.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

#include <X11/keysym.h>

namespace qm {

namespace {

// Said by a command whose window the program does not have yet.

// The background picture, drawn stretched or centred in proportion.
class BackgroundView : public QLabel {
public:
    explicit BackgroundView(QWidget* parent) : QLabel(parent) { setMinimumSize(1, 1); }

    void setPicture(const QPixmap& picture, bool keepProportions)
    {
        m_picture = picture;
        m_keep = keepProportions;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        if (m_picture.isNull()) {
            paintDefault(p);
            return;
        }
        if (!m_keep) {
            p.drawPixmap(rect(), m_picture);
            return;
        }
        const QPixmap scaled = m_picture.size().width() > width() || m_picture.size().height() > height()
            ? m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : m_picture;
        p.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }

public:
    QString title;

private:
    // Without a picture of the firm's own: a quiet gradient with the
    // company's name.
    void paintDefault(QPainter& p)
    {
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
        g.setColorAt(1, QColor(0xdc, 0xe6, 0xf2));
        p.fillRect(rect(), g);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont big = font();
        big.setPointSize(30);
        big.setBold(true);
        p.setFont(big);
        p.setPen(QColor(0x1f, 0x4e, 0x8c, 150));
        const QRect upper(0, height() / 2 - 70, width(), 60);
        p.drawText(upper, Qt::AlignCenter, title);
        QFont small = font();
        small.setPointSize(14);
        p.setFont(small);
        p.setPen(QColor(0x1f, 0x4e, 0x8c, 120));
        p.drawText(QRect(0, height() / 2, width(), 40), Qt::AlignCenter,
                   QStringLiteral("送货单管理系统　·　开单　打印　签回　收款　统计"));
    }

    QPixmap m_picture;
    bool m_keep = false;
};

QIcon commandIcon(QStyle* style, const QString& name)
{
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("Act_CoInfo"), QStyle::SP_DirHomeIcon},
        {QStringLiteral("Act_SysSet"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Act_PrintStyle"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("Act_SysLog"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("Act_ChangePWD"), QStyle::SP_DialogResetButton},
        {QStringLiteral("Act_User"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("Act_UserRight"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("Act_DataBackup"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("Act_DataRecovery"), QStyle::SP_BrowserReload},
        {QStringLiteral("Act_SysInit"), QStyle::SP_TrashIcon},
        {QStringLiteral("Act_Compression"), QStyle::SP_DriveHDIcon},
        {QStringLiteral("Act_LogOut"), QStyle::SP_BrowserReload},
        {QStringLiteral("Act_Exit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("Act_Class"), QStyle::SP_DirIcon},
        {QStringLiteral("Act_Product"), QStyle::SP_FileIcon},
        {QStringLiteral("Act_Client"), QStyle::SP_DirLinkIcon},
        {QStringLiteral("Act_Sales"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("Act_SaleReport"), QStyle::SP_FileDialogListView},
        {QStringLiteral("Action16"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("Act_Lock"), QStyle::SP_MessageBoxWarning},
        {QStringLiteral("Action20"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("Act_SMSSend"), QStyle::SP_CommandLink},
        {QStringLiteral("Act_SMSInfo"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Act_SMSSendQuery"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("Act_BatchBack"), QStyle::SP_DialogYesButton},
        {QStringLiteral("Act_SalesParam"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Act_Options"), QStyle::SP_FileDialogListView},
        {QStringLiteral("Act_BaseSMS"), QStyle::SP_FileDialogContentsView},
    };
    return style->standardIcon(icons.value(name, QStyle::SP_ArrowRight));
}

} // namespace

TFMain::TFMain(Services& services, QWidget* parent) : QMainWindow(parent), m_services(services)
{
    setObjectName(QStringLiteral("FMain"));
    m_captionCompany = services.store().companyName();
    QString company = m_captionCompany;
    company.remove(QLatin1Char(' '));
    setWindowTitle(company + QLatin1Char(' ') + Services::appTitle());

    createCommands();
    createMenus();
    createToolBar();
    createGroupBar();
    auto* background = new BackgroundView(this);
    background->title = services.store().companyName();
    m_background = background;
    m_background->setObjectName(QStringLiteral("Background"));
    setCentralWidget(m_background);
    createStatusBar();
    // The screen capture also works while another program is in front.
    auto* hotKey = new GlobalHotKey(XK_q, this);
    connect(hotKey, &GlobalHotKey::pressed, this, [this] { runCommand(QStringLiteral("Act_Screencap")); });
    resize(1024, 700);
}

TFMain::~TFMain() = default;

QAction* TFMain::command(const QString& name) const
{
    return m_commands.value(name);
}

void TFMain::setWindowFactory(const QString& command, WindowFactory factory)
{
    m_factories.insert(command, std::move(factory));
}

void TFMain::setWindowFinder(const QString& command, std::function<QWidget*(QWidget* owner)> finder)
{
    m_finders.insert(command, std::move(finder));
}

void TFMain::createCommands()
{
    for (const CommandSpec& spec : mainCommands()) {
        auto* action = new QAction(QString::fromUtf8(spec.caption), this);
        const QString name = QString::fromLatin1(spec.name);
        action->setObjectName(name);
        action->setIcon(commandIcon(style(), name));
        if (*spec.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(spec.shortcut)));
        // Window context: Esc ("退出系统") and the other keys belong to the main
        // window only; the windows it opens beside it handle their own keys.
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        m_commands.insert(name, action);
        addAction(action);
    }
}

void TFMain::createMenus()
{
    for (const MenuSpec& spec : mainMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(spec.caption));
        menu->setObjectName(QString::fromLatin1(spec.name));
        menu->menuAction()->setObjectName(QString::fromLatin1(spec.name) + QStringLiteral("Action"));
        menu->menuAction()->setVisible(!spec.hidden);
        for (const char* item : spec.items) {
            const QString text = QString::fromUtf8(item);
            if (text.startsWith(QLatin1Char('-'))) {
                QAction* separator = menu->addSeparator();
                separator->setObjectName(text.mid(1));
                continue;
            }
            const QString name = text.section(QLatin1Char('|'), 0, 0);
            const QString label = text.section(QLatin1Char('|'), 1);
            QAction* cmd = m_commands.value(name);
            // The menu shows its own text with an accelerator; it follows the
            // command's caption (renamed by the field words), visibility and state.
            auto* entry = new QAction(label, menu);
            entry->setObjectName(name + QStringLiteral("Item"));
            entry->setIcon(cmd->icon());
            entry->setShortcut(cmd->shortcut());
            entry->setShortcutContext(Qt::WidgetShortcut);
            if (label.startsWith(cmd->text()))
                m_menuSuffix.insert(name, label.mid(cmd->text().size()));
            connect(entry, &QAction::triggered, cmd, &QAction::trigger);
            connect(cmd, &QAction::changed, entry, [this, entry, cmd, name] {
                entry->setVisible(cmd->isVisible());
                entry->setEnabled(cmd->isEnabled());
                if (m_menuSuffix.contains(name))
                    entry->setText(cmd->text() + m_menuSuffix.value(name));
            });
            menu->addAction(entry);
        }
    }
    // "联系我们(&T)": a top-level entry that runs the about box directly.
    QAction* contact = menuBar()->addAction(QStringLiteral("联系我们(&T)"));
    contact->setObjectName(QStringLiteral("Menu_Contact"));
    connect(contact, &QAction::triggered, m_commands.value(QStringLiteral("Action20")), &QAction::trigger);
}

void TFMain::createToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(32, 32));
    for (const char* item : mainToolBar()) {
        const QString name = QString::fromLatin1(item);
        if (name.startsWith(QLatin1String("ToolButton"))) {
            bar->addSeparator()->setObjectName(name);
            continue;
        }
        bar->addAction(m_commands.value(name));
    }
}

void TFMain::createGroupBar()
{
    m_groupBar = new GroupBar(this);
    m_groupBar->setObjectName(QStringLiteral("GroupBar"));
    for (const GroupSpec& spec : mainGroups()) {
        QList<QAction*> commands;
        for (const char* name : spec.commands)
            commands << m_commands.value(QString::fromLatin1(name));
        m_groupBar->addGroup(QString::fromLatin1(spec.name), QString::fromUtf8(spec.caption), spec.openAtStart,
                             commands);
    }
    auto* dock = new QToolBar(QStringLiteral("导航"), this);
    dock->setObjectName(QStringLiteral("GroupBarDock"));
    dock->setMovable(false);
    dock->addWidget(m_groupBar);
    addToolBar(Qt::LeftToolBarArea, dock);
}

void TFMain::createStatusBar()
{
    auto* timer = new QTimer(this);
    m_clock = new QLabel(this);
    m_clock->setObjectName(QStringLiteral("StatusClock"));
    m_clock->setFixedWidth(200);
    auto tick = [this] {
        m_clock->setText(QLocale(QLocale::Chinese, QLocale::China)
                             .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy年M月d日 dddd H:mm:ss")));
    };
    tick();
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);

    m_version = new QLabel(QStringLiteral("系统版本号 ") + GetFileVersion(), this);
    m_version->setObjectName(QStringLiteral("StatusVersion"));

    m_marquee = new QLabel(this);
    m_marquee->setObjectName(QStringLiteral("StatusMarquee"));
    auto* marqueeTimer = new QTimer(this);
    const QString text = QStringLiteral("欢迎使用送货单管理系统——开单、打印、签回、收款，一目了然。          ");
    connect(marqueeTimer, &QTimer::timeout, this, [this, text, offset = 0]() mutable {
        offset = (offset + 1) % int(text.size());
        m_marquee->setText(text.mid(offset) + text.left(offset));
    });
    marqueeTimer->start(300);
    m_marquee->setText(text);

    m_greeting = new QLabel(this);
    m_greeting->setObjectName(QStringLiteral("StatusGreeting"));
    m_greeting->setFixedWidth(200);
    m_greetingTimer = new QTimer(this);
    m_greetingTimer->setObjectName(QStringLiteral("Timer2"));
    m_greetingTimer->setInterval(1000);
    connect(m_greetingTimer, &QTimer::timeout, this, &TFMain::updateGreeting);

    auto* caps = new QLabel(QStringLiteral("大写"), this);
    auto* num = new QLabel(QStringLiteral("数字"), this);
    caps->setObjectName(QStringLiteral("StatusCapsLock"));
    num->setObjectName(QStringLiteral("StatusNumLock"));
    for (QLabel* l : {caps, num}) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(40);
        l->setEnabled(false);
    }
    auto* lockTimer = new QTimer(this);
    connect(lockTimer, &QTimer::timeout, this, [caps, num] {
        const auto locks = ReadKeyboardLocks();
        caps->setEnabled(locks && locks->capsLock);
        num->setEnabled(locks && locks->numLock);
    });
    lockTimer->start(500);

    statusBar()->addWidget(m_clock);
    statusBar()->addWidget(m_version);
    statusBar()->addWidget(m_marquee, 1);
    statusBar()->addPermanentWidget(caps);
    statusBar()->addPermanentWidget(num);
    statusBar()->addPermanentWidget(m_greeting);
}

void TFMain::updateGreeting()
{
    const int hour = QTime::currentTime().toString(QStringLiteral("HH")).toInt();
    m_greeting->setText(Greeting(hour, m_services.operatorSession().name));
}

QString TFMain::greetingPaneText() const
{
    return m_greeting->text();
}

void TFMain::applyLogin(const SessionEffects& effects)
{
    m_closeWithoutAsking = false;
    updateGreeting();
    m_greetingTimer->start();
    applyCaptions(effects.captions);
    if (effects.applyMenuRights)
        applyMenuRights(ApplyMenuRights(m_services.operatorSession()));
    for (auto it = effects.commandsEnabled.begin(); it != effects.commandsEnabled.end(); ++it)
        if (QAction* a = command(it.key()))
            a->setEnabled(it.value());
    if (!effects.backgroundPicture.isEmpty())
        setBackgroundPicture(effects.backgroundPicture, effects.pictureKeepsProportion);
    if (effects.openCalendar)
        runCommand(QStringLiteral("Act_Calendar"));
}

void TFMain::applyCaptions(const CommandCaptions& captions)
{
    for (const auto& [name, caption] : captions.actions)
        if (QAction* a = command(name))
            a->setText(caption);
    if (!captions.salesMenuTitle.isEmpty())
        if (QAction* menu = findChild<QAction*>(QStringLiteral("Menu_SalesAction")))
            menu->setText(captions.salesMenuTitle);
}

void TFMain::applyMenuRights(const MenuRightsResult& r)
{
    for (const QString& name : r.hiddenCommands)
        if (QAction* a = command(name))
            a->setVisible(false);
    auto hideAction = [this](const QString& objectName, bool hide) {
        if (!hide)
            return;
        for (QAction* a : findChildren<QAction*>(objectName))
            a->setVisible(false);
    };
    hideAction(QStringLiteral("Separator_AfterUserRight"), r.hideSeparatorAfterUserRight);
    hideAction(QStringLiteral("ToolButton4"), r.hideToolButton4);
    hideAction(QStringLiteral("Separator_BeforeLogOut"), r.hideSeparatorBeforeRelogin);
    hideAction(QStringLiteral("ToolButton7"), r.hideToolButton7);
    hideAction(QStringLiteral("ToolButton10"), r.hideToolButton10);
    hideAction(QStringLiteral("Menu_MasterAction"), r.hideMenuMaster);
    hideAction(QStringLiteral("Menu_SalesAction"), r.hideMenuSales);
    hideAction(QStringLiteral("Menu_ReportsAction"), r.hideMenuReports);
    auto hideGroup = [this](const char* name, bool hide) {
        if (QWidget* g = m_groupBar->group(QString::fromLatin1(name)); g && hide)
            g->setVisible(false);
    };
    hideGroup("Group_System", r.hideGroupSystem);
    hideGroup("Group_Master", r.hideGroupMaster);
    hideGroup("Group_Sales", r.hideGroupSales);
    hideGroup("Group_Reports", r.hideGroupReports);
}

void TFMain::setBackgroundPicture(const QString& file, bool keepProportions)
{
    static_cast<BackgroundView*>(m_background)->setPicture(QPixmap(file), keepProportions);
}

void TFMain::showCompanyName(const QString& name)
{
    setWindowTitle(ReplaceCompanyInCaption(windowTitle(), m_captionCompany, name));
    m_captionCompany = name;
}

QString TFMain::captionOf(QAction* action) const
{
    return action->text();
}

void TFMain::runCommand(const QString& name)
{
    QAction* action = command(name);
    if (!action || !action->isEnabled() || !action->isVisible())
        return;
    for (const CommandSpec& spec : mainCommands()) {
        if (QLatin1String(spec.name) != name)
            continue;
        SafetyNet::run(m_services.prompter(), this, [&] {
            if (spec.mode == OpenMode::Custom)
                runCustom(name);
            else
                openWindow(spec, action);
        });
        return;
    }
}

void TFMain::openWindow(const CommandSpec& spec, QAction* action)
{
    const QString name = QString::fromLatin1(spec.name);
    const auto factory = m_factories.constFind(name);
    if (factory == m_factories.constEnd()) {
        // A command whose window the program does not have yet says so.
        m_services.prompter().inform(this, NotYetOpenMessage(captionOf(action)));
        return;
    }

    if (spec.mode == OpenMode::SingleInstance) {
        QWidget* open = m_single.value(name);
        if (!open && m_finders.contains(name))
            open = m_finders.value(name)(this);
        if (open) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            return;
        }
    }
    if (spec.logs)
        m_services.writeLog(QStringLiteral("进入"), captionOf(action));
    QWidget* window = (*factory)(m_services, this);
    if (!window)
        return;
    if (spec.captionToWindow)
        window->setWindowTitle(captionOf(action));
    // A window that does not place itself opens over the middle of the main
    // window, as a dialog does.
    if (!window->testAttribute(Qt::WA_Moved))
        window->move(frameGeometry().center() - window->rect().center());
    if (spec.mode == OpenMode::SingleInstance) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        m_single.insert(name, window);
        window->show();
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowFlag(Qt::Window);
    window->setWindowModality(Qt::ApplicationModal);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->exec();
    else {
        QEventLoop loop;
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
        window->show();
        loop.exec();
        return;
    }
    delete window;
}

void TFMain::runCustom(const QString& name)
{
    Prompter& prompter = m_services.prompter();
    if (name == QLatin1String("Act_Exit")) {
        close();
    } else if (name == QLatin1String("Act_LogOut")) {
        if (!prompter.confirm(this, QStringLiteral("您真的要注销系统吗？"), QStringLiteral("提示")))
            return;
        m_closeWithoutAsking = true;
        if (close())
            QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    } else if (name == QLatin1String("Act_Word")) {
        DesktopTools::startFirst(DesktopTools::wordProcessors());
    } else if (name == QLatin1String("Act_Excel")) {
        DesktopTools::startFirst(DesktopTools::spreadsheets());
    } else if (name == QLatin1String("Act_Calc")) {
        DesktopTools::startFirst(DesktopTools::calculators());
    } else if (name == QLatin1String("Act_Note")) {
        DesktopTools::startFirst(DesktopTools::textEditors());
    } else if (name == QLatin1String("Act_Show")) {
        DesktopTools::startFirst(DesktopTools::displaySettings());
    } else if (name == QLatin1String("Action16")) {
        // The manual ships with the program; a missing one reports nothing,
        // like the desktop's other programs.
        DesktopTools::openDocument(DesktopTools::helpManual());
    } else if (name == QLatin1String("Act_Screencap")) {
        if (!DesktopTools::startFirst(DesktopTools::screenCaptureTools()))
            prompter.error(this, QStringLiteral("缺少截图所需的库文件！"), QStringLiteral("错误"));
    } else if (name == QLatin1String("Act_Desktop")) {
        // The shortcut names this firm's data folder: started from the
        // desktop, the program would otherwise open the default folder.
        QString error;
        const QString file = DesktopTools::createShortcut(
            QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), Services::appTitle(),
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--data-dir"), QDir(m_services.store().folder().root()).absolutePath()},
            QCoreApplication::applicationDirPath(), &error);
        if (file.isEmpty())
            prompter.error(this, error, QStringLiteral("错误"));
        else
            prompter.inform(this, QStringLiteral("成功创建系统快捷方式到桌面！"), QStringLiteral("提示"));
    } else if (name == QLatin1String("Act_Lock")) {
        lockScreen();
    } else if (const auto f = m_factories.constFind(name); f != m_factories.constEnd()) {
        QWidget* window = (*f)(m_services, this);
        delete window;
    } else if (QAction* action = command(name)) {
        prompter.inform(this, NotYetOpenMessage(captionOf(action)));
    }
}

void TFMain::lockScreen()
{
    if (m_lockWindow || !TFrmSysLock::confirmLock(m_services, this))
        return;
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
        m_tray->setObjectName(QStringLiteral("Tray"));
        m_tray->setToolTip(Services::appTitle());
        auto* menu = new QMenu(this);
        menu->addAction(QStringLiteral("恢复界面"), this, [this] {
            showNormal();
            if (m_lockWindow) {
                m_lockWindow->showFullScreen();
                m_lockWindow->raise();
                m_lockWindow->activateWindow();
            }
        });
        menu->addAction(QStringLiteral("退出系统"), this, &QWidget::close);
        connect(menu, &QMenu::aboutToShow, this, [this] {
            if (m_lockWindow)
                m_lockWindow->raise();
        });
        m_tray->setContextMenu(menu);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason != QSystemTrayIcon::Trigger)
                return;
            showNormal();
            if (m_lockWindow) {
                m_lockWindow->showFullScreen();
                m_lockWindow->raise();
            }
        });
    }
    auto* lock = new TFrmSysLock(m_services, this);
    lock->setAttribute(Qt::WA_DeleteOnClose);
    m_lockWindow = lock;
    connect(lock, &TFrmSysLock::locked, this, [this] {
        m_tray->show();
        m_tray->showMessage(Services::appTitle(), TFrmSysLock::trayBalloonText());
    });
    connect(lock, &TFrmSysLock::unlocked, this, [this] { m_tray->hide(); });
    connect(lock, &TFrmSysLock::trayRequested, this, [this, lock] {
        lock->hide();
        hide();
    });
    connect(lock, &QObject::destroyed, this, [this] {
        if (m_tray)
            m_tray->hide();
    });
    lock->show();
}

void TFMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_firstShow) {
        QTimer::singleShot(0, this, [this] {
            if (!m_firstShow(*this)) {
                m_closeWithoutAsking = true;
                close();
                QCoreApplication::exit(0);
            }
        });
    }
}

void TFMain::closeEvent(QCloseEvent* event)
{
    if (m_closeWithoutAsking) {
        event->accept();
        return;
    }
    Prompter& prompter = m_services.prompter();
    if (!prompter.confirm(this, QStringLiteral("您确定要退出系统吗？"), QStringLiteral("提示"))) {
        event->ignore();
        if (m_lockWindow)
            m_lockWindow->raise();
        return;
    }
    // A log line that cannot be written does not keep the operator in the program.
    WriteExitLine(m_services, this, Services::appTitle());
    // The work at close: compaction, old backups, the backup; none of it
    // keeps the operator in the program.
    SafetyNet::run(prompter, this, [&] {
        std::optional<MaintenanceOutcome> backup;
        {
            WaitShow wait(this, QStringLiteral("备份数据中，请稍后..."));
            backup = RunExitUpkeep(m_services.store());
        }
        if (backup && backup->done)
            prompter.inform(this, backup->message);
        else if (backup)
            prompter.error(this, QStringLiteral("数据库备份失败！") + QStringLiteral("\r\n\r\n") + backup->detail);
    });
    event->accept();
}

void TFMain::requestRestore(const QString& file)
{
    m_pendingRestore = file;
    m_closeWithoutAsking = true;
    // Every window goes with the main one, so nothing holds the data.
    QTimer::singleShot(0, this, [this] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible())
                w->close();
        close();
    });
}

} // namespace qm
