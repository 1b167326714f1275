#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace qm {

class NoteDraft;
class SessionSettings;

// "新增(F2)": a new header with its defaults — made now, delivered today plus
// setting 1073 days, written by the operator, every amount 0, no mark, and
// the contract, car number, salesman, payment and carrier of settings 1075 …
// 1079 when set. Those five are stored as typing would; `pickValue` hears
// each one that may join a pick list (column, value).
void StartNewNote(NoteDraft& draft, const SessionSettings& settings, const QString& operatorName,
                  const std::function<void(const QString& column, const QString& value)>& pickValue);

} // namespace qm
