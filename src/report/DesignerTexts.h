#pragma once

#include <QString>

namespace qm::report {

// The designer's Chinese words: property captions, object and band kinds,
// enum values and the names of undo steps. Files keep the English keys; the
// operator reads these.
namespace DesignerTexts {

// "移动", "粘贴", "左对齐" … for an action key; the key itself when unknown.
QString action(const QString& key);
// "字号" for "fontSize"; the property name itself when there is no caption.
QString propertyLabel(const QString& name);
// "文本" for "text" (object kinds).
QString kindLabel(const QString& kindWord);
// "主数据" for "masterData" (band kinds).
QString bandLabel(const QString& bandWord);
// "居中" for "center": the caption of an enum word in the property panel.
QString enumLabel(const QString& word);

} // namespace DesignerTexts
} // namespace qm::report
