#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QSystemTrayIcon;
class QTimer;

namespace qm {

class GroupBar;
class Services;
struct CommandCaptions;
struct CommandSpec;
struct MenuRightsResult;
struct SessionEffects;

// The main window: menu bar, tool bar, group bar, background picture and
// status bar over one command list; it opens every other window.
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    using WindowFactory = std::function<QWidget*(Services&, QWidget* parent)>;

    explicit TFMain(Services& services, QWidget* parent = nullptr);
    ~TFMain() override;

    QAction* command(const QString& name) const;
    GroupBar* groupBar() const { return m_groupBar; }

    // Windows that exist register how they are made; a command without a
    // window does nothing.
    void setWindowFactory(const QString& command, WindowFactory factory);
    // For single-instance windows that other windows may open too: finds
    // the open one among the main window's own.
    void setWindowFinder(const QString& command, std::function<QWidget*(QWidget* owner)> finder);
    // Runs once, right after the window is first shown (the login and what
    // follows it); a `false` result closes the program.
    void setFirstShowHandler(std::function<bool(TFMain&)> handler) { m_firstShow = std::move(handler); }

    // After a successful login: greeting timer on, captions from the field
    // words, rights applied to menus, groups and tool bar, the five
    // commands the system parameters switch, the background picture.
    void applyLogin(const SessionEffects& effects);
    void applyMenuRights(const MenuRightsResult& result);
    // The commands' captions from the firm's field words (at login and
    // after the system parameters saved the words).
    void applyCaptions(const CommandCaptions& captions);
    void setBackgroundPicture(const QString& file, bool keepProportions);
    // A company name saved in the company window shows in the caption at
    // once: every occurrence of the name the caption was given, in any case,
    // becomes the new one (the session keeps its company name until the
    // next start).
    void showCompanyName(const QString& name);
    void setCloseWithoutAsking(bool on) { m_closeWithoutAsking = on; }
    // Closes the program so that the backup `file` can replace its data once
    // nothing of it holds the database; the start-up then restores and starts again.
    void requestRestore(const QString& file);
    QString pendingRestore() const { return m_pendingRestore; }
    bool closeWithoutAsking() const { return m_closeWithoutAsking; }

    // Opens the window of a command as its spec says (log line, caption,
    // modal or single instance).
    void runCommand(const QString& name);

    QString greetingPaneText() const;
    void updateGreeting();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createCommands();
    void createMenus();
    void createToolBar();
    void createGroupBar();
    void createStatusBar();
    void openWindow(const CommandSpec& spec, QAction* action);
    void runCustom(const QString& name);
    void lockScreen();
    QString captionOf(QAction* action) const;

    Services& m_services;
    QHash<QString, QAction*> m_commands;
    QHash<QString, QString> m_menuSuffix; // menu item text after the caption, by command
    QHash<QString, WindowFactory> m_factories;
    QHash<QString, std::function<QWidget*(QWidget*)>> m_finders;
    QHash<QString, QPointer<QWidget>> m_single;
    GroupBar* m_groupBar = nullptr;
    QLabel* m_background = nullptr;
    QLabel* m_clock = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_marquee = nullptr;
    QLabel* m_greeting = nullptr;
    QTimer* m_greetingTimer = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QPointer<QWidget> m_lockWindow;
    std::function<bool(TFMain&)> m_firstShow;
    bool m_shownOnce = false;
    bool m_closeWithoutAsking = true;
    QString m_pendingRestore;
    QString m_captionCompany; // the company name the caption was last given
};

} // namespace qm
