#include "printing/ui/SendToPrinter.h"

#include "core/Prompter.h"

#include <QEventLoop>
#include <QTimer>

namespace qm {

PrintOutcome SendToPrinter(CupsPrintJob& job, Prompter& prompter, QWidget* parent,
                           const std::function<bool(CupsPrintJob& job, QString* error)>& fill)
{
    job.setWait([](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    });
    QString error;
    if (!fill(job, &error) || !job.finishPages(&error)) {
        PrintOutcome failed;
        failed.message = error.isEmpty() ? QStringLiteral("打印失败。") : QStringLiteral("打印失败：%1").arg(error);
        prompter.error(parent, failed.message);
        return failed;
    }
    const QString warning = job.unlistedSizeWarning();
    if (!warning.isEmpty()
        && !prompter.confirm(parent, warning + QStringLiteral("\n\n仍然打印吗？"), QStringLiteral("警告"),
                             Prompter::Answer::No))
        return {};
    const PrintOutcome outcome = job.submit();
    if (!outcome.printed())
        prompter.error(parent, outcome.message);
    return outcome;
}

} // namespace qm
