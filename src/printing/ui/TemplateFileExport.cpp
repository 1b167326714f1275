/*
 * Proposes a file name from the template's name, lets the user pick a file, writes the template
 * out through ListTemplateManager and reports the outcome.
 */
#include "printing/ui/TemplateFileExport.h"

#include "core/Prompter.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QFileDialog>

namespace qm {

void ExportTemplateFile(QWidget* window, Services& services, const ListTemplateRow& row,
                        const std::function<QString(const QString&)>& chooseSave, const QString& caption)
{
    const QString proposed = ListTemplateManager::proposedFileName(row.name);
    const QString file = chooseSave ? chooseSave(proposed)
                                    : QFileDialog::getSaveFileName(window, QString(), proposed,
                                                                   QStringLiteral("打印样式文件(*.rmf)"));
    // An empty answer is a cancel: nothing is written or shown.
    if (file.isEmpty())
        return;
    SafetyNet::run(services.prompter(), window, [&] {
        // A false result from exportFile becomes the failure message under caption.
        if (ListTemplateManager(services.db()).exportFile(row.id, file))
            services.prompter().inform(window, QStringLiteral("打印样式导出成功！"), caption);
        else
            services.prompter().error(window, QStringLiteral("打印样式导出失败！"), caption);
    });
}

} // namespace qm
