/*
 * Builds the opening state of a new note from the session's saved defaults. `fromSession` copies
 * six values out of the session, and `StartNewNote` clears the draft, puts it in edit, writes the
 * fixed header values directly, then stores each non-empty default as typing would and reports the
 * pick-list ones to `pickValue`.
 */
#include "notes/NoteDefaults.h"

#include "notes/NoteDraft.h"
#include "store/SessionSettings.h"

#include <QDate>
#include <QDateTime>

namespace qm {

NewNoteDefaults NewNoteDefaults::fromSession(const SessionSettings& session)
{
    NewNoteDefaults d;
    // Falls back to 0 days when the session has no readable value, so the delivery date is then
    // today.
    d.deliveryDays = session.integer(1073, 0);
    d.contractNo = session.value(1075);
    d.carNumber = session.value(1076);
    d.handMan = session.value(1077);
    d.payment = session.value(1078);
    d.postName = session.value(1079);
    return d;
}

void StartNewNote(NoteDraft& draft, const SessionSettings& settings, const QString& operatorName,
                  const std::function<void(const QString& column, const QString& value)>& pickValue)
{
    const NewNoteDefaults defaults = NewNoteDefaults::fromSession(settings);
    // The header and lines are cleared before editing starts, so nothing of a previously shown
    // note survives into the new one.
    draft.header() = NoteHeader();
    draft.loadLines({});
    // Must come before the default fields below: `storeHeaderField` refuses every value while the
    // draft is not editing.
    draft.setEditing(true);
    NoteHeader& h = draft.header();
    h.setRaw(QStringLiteral("makedate"), QDateTime::currentDateTime());
    // Delivery is today plus the default days at midnight; with `deliveryDays` 3 it is three days
    // from today at 00:00.
    h.setRaw(QStringLiteral("orderdate"), QDate::currentDate().addDays(defaults.deliveryDays).startOfDay());
    h.setRaw(QStringLiteral("username"), operatorName);
    // These go through `setRaw` directly, so no header rule fires while the zero amounts are
    // written.
    for (const char* c : {"fYFMoney", "fYHMoney", "fYSMoney", "fWSMoney", "cbtotal", "Total", "lrtotal"})
        h.setRaw(QLatin1String(c), 0.0);
    for (const char* c : {"dy", "sh", "sk", "zf"})
        h.setRaw(QLatin1String(c), 0);
    const struct {
        const char* column;
        const QString& value;
        bool pickList;
    } fields[] = {{"ContractNo", defaults.contractNo, false},
                  {"CarNumber", defaults.carNumber, true},
                  {"handman", defaults.handMan, true},
                  {"payment", defaults.payment, true},
                  {"postname", defaults.postName, true}};
    for (const auto& f : fields) {
        // An empty default is skipped entirely: it is neither stored nor reported to the pick
        // list.
        if (f.value.isEmpty())
            continue;
        draft.storeHeaderField(QLatin1String(f.column), f.value);
        if (f.pickList && pickValue)
            pickValue(QLatin1String(f.column), f.value);
    }
}

} // namespace qm
