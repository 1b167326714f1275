#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace qm {

class NoteDraft;
class SessionSettings;

// What a new note starts with, from the session's snapshot (a saved
// parameters window changes it at once).
struct NewNoteDefaults {
    int deliveryDays = 0; // 1073: days added to today for the delivery date
    QString contractNo;   // 1075
    QString carNumber;    // 1076
    QString handMan;      // 1077: the salesman
    QString payment;      // 1078
    QString postName;     // 1079: the carrier

    static NewNoteDefaults fromSession(const SessionSettings& session);
};

// "新增(F2)": a new header with its defaults — made now, delivered today plus
// the default days, written by the operator, every amount 0, no mark, and
// the default contract, car number, salesman, payment and carrier when set.
// Those five are stored as typing would; `pickValue` hears each one that may
// join a pick list (column, value).
void StartNewNote(NoteDraft& draft, const SessionSettings& settings, const QString& operatorName,
                  const std::function<void(const QString& column, const QString& value)>& pickValue);

} // namespace qm
