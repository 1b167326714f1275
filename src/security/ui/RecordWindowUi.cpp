/*
 * Shared helpers for record windows: the default navigation specs, the four navigation actions
 * built from them, the close sequence and the "退出" log line. Each step that may throw runs inside
 * SafetyNet::run, using either the controller's or the services' prompter.
 */
#include "security/ui/RecordWindowUi.h"

#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QAction>

namespace qm {

NavigationSpecs RecordNavigationSpecs()
{
    return {{{"Act_First", QStringLiteral("首记录"), {}, QStyle::SP_MediaSkipBackward},
             {"Act_Prior", QStringLiteral("上一记录"), {}, QStyle::SP_MediaSeekBackward},
             {"Act_Next", QStringLiteral("下一记录"), {}, QStyle::SP_MediaSeekForward},
             {"Act_Last", QStringLiteral("末记录"), {}, QStyle::SP_MediaSkipForward}}};
}

QList<QAction*> AddNavigationActions(QWidget* window, RecordWindowController& controller, const NavigationSpecs& specs,
                                     std::function<void(RecordWindowController::Step)> go)
{
    using Step = RecordWindowController::Step;
    // steps must stay in the same order as the specs, so that specs[i] gets steps[i]; reordering
    // one array alone swaps the commands.
    const Step steps[] = {Step::First, Step::Prior, Step::Next, Step::Last};
    QList<QAction*> actions;
    for (int i = 0; i < 4; ++i)
        actions << AddWindowAction(window, controller.prompter(), specs[i], [go, step = steps[i]] { go(step); });
    return actions;
}

bool CloseRecordWindow(QWidget* window, RecordWindowController& controller)
{
    bool mayClose = false;
    // If mayClose throws inside the run, the flag stays false and the window stays open.
    SafetyNet::run(controller.prompter(), window, [&] { mayClose = controller.mayClose(window); });
    if (!mayClose)
        return false;
    // The result of this run is ignored, so a log line that fails still lets the window close.
    SafetyNet::run(controller.prompter(), window, [&] { controller.writeExitLog(); });
    return true;
}

void WriteExitLine(Services& services, QWidget* window, const QString& caption)
{
    SafetyNet::run(services.prompter(), window, [&] { services.writeLog(QStringLiteral("退出"), caption); });
}

} // namespace qm
