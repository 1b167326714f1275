/*
 * Registers, on the main window, one factory per command name that builds that command's window
 * and wires it to the shared printing, courier and message services, and also runs the login
 * dialog and opens the note window at start. The printing and courier objects are made lazily as
 * direct children of the main window and found again through findChild, so every window uses the
 * same pair and the main window frees them. Because the lambdas capture `services` and `main` by
 * reference, both must outlive every window and hook made here. RegisterAppWindows must run before
 * any command is run. OpenNoteWindowAtStart passes its wish through a property on the main window,
 * which the note window's factory reads and then clears.
 */
#include "app/AppWindows.h"

#include "app/TFMain.h"
#include "app/TFrmAbout.h"
#include "courier/ui/CourierCommands.h"
#include "notes/ui/NoteBatchWindows.h"
#include "notes/ui/TFSaleXSD.h"
#include "notes/ui/TFrmGoodsOrderInfo.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/PrinterCalibrationDialog.h"
#include "printing/ui/TFrmBatchPrintAccount.h"
#include "printing/ui/TFrmReport.h"
#include "printing/NoteTemplateStore.h"
#include "security/Services.h"
#include "security/ui/TFrmChangePWD.h"
#include "security/ui/TFrmLogin.h"
#include "security/ui/TFrmSysEvent.h"
#include "desk/ui/LookupWindows.h"
#include "desk/ui/TFrmCalendar.h"
#include "store/Database.h"
#include "maintenance/Upkeep.h"
#include "maintenance/ui/MaintenanceWindows.h"
#include "maintenance/ui/TFrmSysInfo.h"
#include "app/DesktopTools.h"
#include "app/TimeSync.h"
#include "maintenance/ui/TFrmCompanyInfo.h"
#include "masterdata/ui/NameListWindow.h"
#include "masterdata/ui/TFClient.h"
#include "masterdata/ui/TFProduct.h"
#include "messaging/ui/TFrmBaseSMS.h"
#include "messaging/ui/TFrmSMS.h"
#include "messaging/ui/TFrmSMSSend.h"
#include "messaging/ui/TFrmSMSSendEvent.h"
#include "messaging/ui/TFrmSMSinfo.h"
#include "security/ui/TFrmUser.h"
#include "security/ui/TFrmUserRight.h"
#include "statistics/ui/TFSaleXSD_Report.h"
#include "store/DataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QTimer>

namespace qm {

namespace {
// Set on the main window while the note window it opens next starts a new note.
const char* const kNewNoteAtStart = "quillmarkNewNoteAtStart";

// The text-message window over a note that was printed or is being tracked.
void offerNoteMessage(Services& services, QWidget* window, const PrintedNoteMessage& printed)
{
    // Only the fields the message window needs are copied: the mobile number is trimmed so stray
    // blanks around it are dropped, and the order date keeps its date part only.
    NoteMessage note;
    note.mobile = printed.mobile.trimmed();
    note.contact = printed.contact;
    note.code = printed.code;
    note.orderDate = printed.orderDate.date();
    OpenNoteMessageWindow(services, window, note);
}

// The main window's printing service, made on first use (after the login,
// so it reads the session's settings and the company name).
NotePrinting& printingOf(TFMain& main, Services& services)
{
    // The search is limited to direct children so that a printing object owned by some other
    // window is never picked up; the main window parents the only one made here, which keeps it
    // shared and alive as long as the main window.
    if (auto* p = main.findChild<NotePrinting*>(QString(), Qt::FindDirectChildrenOnly))
        return *p;
    auto* printing = new NotePrinting(services, &main);
    // A printed note offers its text message when the settings ask for it.
    printing->setMessageHook([&services](QWidget* window, const PrintedNoteMessage& printed) {
        offerNoteMessage(services, window, printed);
    });
    return *printing;
}

// The note window's print commands with the courier bills, made on first use.
CourierCommands& courierOf(TFMain& main, Services& services)
{
    if (auto* c = main.findChild<CourierCommands*>(QString(), Qt::FindDirectChildrenOnly))
        return *c;
    // Building the courier commands first makes or finds the shared printing object, which they
    // wrap, so both end up as children of the main window.
    auto* courier = new CourierCommands(printingOf(main, services), &main);
    // "发送短信" of the tracking window.
    courier->setMessageHook([&services](QWidget* window, const PrintedNoteMessage& note) {
        offerNoteMessage(services, window, note);
    });
    return *courier;
}

// What the parameters window borrows from printing: the printers, the
// templates and the printers' calibration.
NoteParametersHooks parameterHooks(Services& services)
{
    NoteParametersHooks hooks;
    hooks.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    hooks.currentPrinter = [] {
        // Gives -1 when there is no default printer or when the default printer is missing from
        // the list.
        return int(QPrinterInfo::availablePrinterNames().indexOf(QPrinterInfo::defaultPrinterName()));
    };
    // The path is taken once and captured by value, so the template hooks do not need the services
    // object when they run.
    const QString path = services.store().templateDatabasePath();
    hooks.templates = [path](const QString& className) -> std::optional<QList<NoteTemplateEntry>> {
        // Each call opens the template store afresh. A missing database gives nullopt, which is
        // distinct from an empty list for a class that has no templates.
        NoteTemplateStore store(path);
        if (!store.exists())
            return std::nullopt;
        QList<NoteTemplateEntry> entries;
        for (const NoteTemplateRow& row : store.rows(className))
            entries.append({row.id, row.name, row.isDefault});
        return entries;
    };
    // Does nothing when the template database is missing.
    hooks.makeDefault = [path](const QString& className, int templateId) {
        NoteTemplateStore store(path);
        if (store.exists())
            store.makeDefault(className, templateId);
    };
    hooks.calibratePrinters = [&services](QWidget* window, const QString& printer) {
        OpenPrinterCalibration(services, window, printer);
    };
    return hooks;
}
// What the system parameters window borrows from the desktop: the start at
// login, the clock, the seat's date format.
SystemParametersHooks systemParameterHooks(Services& services)
{
    SystemParametersHooks hooks;
    hooks.startsAtLogin = [] { return DesktopTools::startsAtLogin(Services::appTitle()); };
    // An absolute path is needed because the autostart entry is started at login from an unknown
    // working folder; `--data-dir` then reopens this same data folder.
    const QString dataFolder = QDir(services.store().folder().root()).absolutePath();
    hooks.setStartsAtLogin = [dataFolder](bool on) {
        DesktopTools::setStartAtLogin(Services::appTitle(), on, QCoreApplication::applicationFilePath(),
                                      {QStringLiteral("--data-dir"), dataFolder},
                                      QCoreApplication::applicationDirPath());
    };
    hooks.synchroniseClock = [](const QString& host) {
        const auto now = FetchNetworkTime(host);
        // Short-circuits: the clock is only set when a time was fetched, and the result is false
        // when either step fails.
        return now && SetSystemClock(*now);
    };
    hooks.configIni = services.store().folder().configIni();
    return hooks;
}
} // namespace

// Each name must match a command name in mainCommands. A factory gets the services and the parent
// to use; returning nullptr means that no window is shown.
void RegisterAppWindows(TFMain& main)
{
    main.setWindowFactory(QStringLiteral("Action20"), [](Services&, QWidget* parent) -> QWidget* {
        return new TFrmAbout(parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SysLog"), [&main](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSysEvent(s, parent, &printingOf(main, s));
    });
    main.setWindowFactory(QStringLiteral("Act_PrintStyle"), [&main](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmReport(s, &printingOf(main, s), parent);
    });
    main.setWindowFactory(QStringLiteral("Act_ChangePWD"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmChangePWD(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_Class"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmProductType(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_Options"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmOptions(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_CoInfo"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFrmCompanyInfo(s, parent);
        // The connection ends with the window, and while it lasts every saved company name reaches
        // the main window's display.
        QObject::connect(window, &TFrmCompanyInfo::companyNameSaved, &main, &TFMain::showCompanyName);
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_DataBackup"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmBackupData(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_DataRecovery"), [&main](Services& s, QWidget* parent) -> QWidget* {
        // The dialog performs no restore itself: it hands the chosen file back to the main window.
        return new TFrmDataRestore(s, [&main](const QString& file) { main.requestRestore(file); }, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SysSet"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFrmSysInfo(s, parent, systemParameterHooks(s));
        QObject::connect(window, &TFrmSysInfo::commandsRenamed, &main,
                         [&main](const CommandCaptions& captions) { main.applyCaptions(captions); });
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_Calendar"), [](Services&, QWidget*) -> QWidget* {
        // A desk calendar of its own, not a child of the main window.
        return new TFrmCalendar;
    });
    main.setWindowFactory(QStringLiteral("Act_ZipCode"), [](Services& s, QWidget* parent) -> QWidget* {
        // Each opening asks the store for the reference database, which the query window receives
        // together with the services.
        return new TFrmPostCodeQuery(s, s.store().openReferenceDatabase(), parent);
    });
    main.setWindowFactory(QStringLiteral("Act_CardNO"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmIDCardQuery(s, s.store().openReferenceDatabase(), parent);
    });
    main.setWindowFactory(QStringLiteral("Act_BatchBack"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmBatchBack(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SysInit"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSysinitialize(s, parent);
    });
    // A command without a window: asks, compacts, says how it went.
    main.setWindowFactory(QStringLiteral("Act_Compression"), [](Services& s, QWidget* parent) -> QWidget* {
        Prompter& prompter = s.prompter();
        // Ok is given as the preferred answer; any other answer leaves the command without doing
        // anything.
        if (!prompter.confirm(parent, QStringLiteral("您确定要压缩数据库吗？清理事务日志将大大减少数据库大小和提高效率！"),
                              QStringLiteral("提示"), Prompter::Answer::Ok))
            return nullptr;
        MaintenanceOutcome outcome;
        {
            // The inner scope closes the wait display before the result message appears.
            WaitShow wait(parent);
            outcome = CompactDatabasesAlone(s.store());
        }
        if (outcome.done)
            prompter.inform(parent, outcome.message);
        else
            prompter.error(parent, outcome.message, QStringLiteral("注意"));
        return nullptr;
    });
    main.setWindowFactory(QStringLiteral("Act_Client"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFClient(s, parent);
        window->setPrintCommands(&printingOf(main, s));
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_Product"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFProduct(s, parent);
        window->setPrintCommands(&printingOf(main, s));
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_User"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmUser(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_UserRight"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmUserRight(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_Sales"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFSaleXSD(s, parent);
        // The note window gets the courier commands, which include the bills, rather than plain
        // printing.
        window->setPrintCommands(&courierOf(main, s));
        // A saved note offers its text message when the settings ask for it ("1").
        window->setSavedHook([&s](QWidget* noteWindow, const QString& code) {
            // The setting is read at each save, so a change applies without reopening the window.
            if (s.settings().value(1041) == QLatin1String("1"))
                OpenNoteMessageWindow(s, noteWindow, code);
        });
        // Opened at start with a new note, as the start-up option asks.
        if (parent && parent->property(kNewNoteAtStart).toBool()) {
            parent->setProperty(kNewNoteAtStart, false);
            // Deferred to the event loop with the window as context, so newNote runs after the
            // factory has returned and the window is being shown. It is dropped if the window is
            // gone by then.
            QTimer::singleShot(0, window, [window] { window->newNote(); });
        }
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_SaleReport"), [&main](Services& s, QWidget* parent) -> QWidget* {
        NotePrinting* printing = &printingOf(main, s);
        auto* window = new TFSaleXSD_Report(s, parent, printing);
        // "批量打印对账单" starts from the period and status the statistics show.
        window->setBatchStatementsHook([window, printing](QWidget* over) {
            ShowBatchStatements(over, *printing, window->condition());
        });
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_SalesParam"), [&main](Services& s, QWidget* parent) -> QWidget* {
        auto* window = new TFrmGoodsOrderInfo(s, parent, parameterHooks(s));
        NotePrinting* printing = &printingOf(main, s);
        // The remarks the templates print change with the parameters at once.
        QObject::connect(window, &TFrmGoodsOrderInfo::reportVariablesChanged, printing,
                         [printing](const QList<QPair<QString, QString>>& variables) {
                             // Each pair is set on its own; a name that is already present gets
                             // the new value.
                             for (const auto& [name, value] : variables)
                                 printing->variables().set(name, value);
                         });
        return window;
    });
    main.setWindowFactory(QStringLiteral("Act_SMSSend"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSMSSend(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SMSInfo"), [](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSMSinfo(s, parent);
    });
    main.setWindowFactory(QStringLiteral("Act_SMSSendQuery"), [&main](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmSMSSendEvent(s, parent, &printingOf(main, s));
    });
    main.setWindowFactory(QStringLiteral("Act_BaseSMS"), [&main](Services& s, QWidget* parent) -> QWidget* {
        return new TFrmBaseSMS(s, parent, &printingOf(main, s));
    });
    // The user window opens the rights window too ("权限分配").
    main.setWindowFinder(QStringLiteral("Act_User"), [](QWidget* owner) -> QWidget* { return TFrmUser::find(owner); });
    main.setWindowFinder(QStringLiteral("Act_UserRight"),
                         [](QWidget* owner) -> QWidget* { return TFrmUserRight::find(owner); });
}

bool RunLogin(TFMain& main, Services& services)
{
    TFrmLogin login(services, &main);
    // Both checks are needed: an accepted dialog without a logged-in operator still fails, and
    // applyLogin then runs only on success.
    if (login.exec() != QDialog::Accepted || !login.loggedIn())
        return false;
    main.applyLogin(login.effects());
    return true;
}

void OpenNoteWindowAtStart(TFMain& main, bool newNote)
{
    // Must be set before runCommand, because the note window's factory reads it from its parent
    // when the command runs. Passing false clears any earlier request.
    main.setProperty(kNewNoteAtStart, newNote);
    main.runCommand(QStringLiteral("Act_Sales"));
}

} // namespace qm
