#pragma once

#include "printing/ListTemplateManager.h"

#include <QString>

#include <functional>

class QWidget;

namespace qm {

class Services;

// "导出" of a list template: the file chosen by `chooseSave` (given the
// proposed name; the desktop's save dialog when empty, which asks before
// it overwrites), written, and the outcome told under `caption`. Nothing
// happens when no file is chosen.
void ExportTemplateFile(QWidget* window, Services& services, const ListTemplateRow& row,
                        const std::function<QString(const QString&)>& chooseSave, const QString& caption);

} // namespace qm
