#include "notes/NoteDefaults.h"

#include "notes/NoteDraft.h"
#include "store/SessionSettings.h"
#include "store/SettingValue.h"

#include <QDate>
#include <QDateTime>

namespace qm {

void StartNewNote(NoteDraft& draft, const SessionSettings& settings, const QString& operatorName,
                  const std::function<void(const QString& column, const QString& value)>& pickValue)
{
    draft.header() = NoteHeader();
    draft.loadLines({});
    draft.setEditing(true);
    NoteHeader& h = draft.header();
    h.setRaw(QStringLiteral("makedate"), QDateTime::currentDateTime());
    h.setRaw(QStringLiteral("orderdate"),
             QDate::currentDate().addDays(SettingValue::toInt(settings.value(1073), 0)).startOfDay());
    h.setRaw(QStringLiteral("username"), operatorName);
    for (const char* c : {"fYFMoney", "fYHMoney", "fYSMoney", "fWSMoney", "cbtotal", "Total", "lrtotal"})
        h.setRaw(QLatin1String(c), 0.0);
    for (const char* c : {"dy", "sh", "sk", "zf"})
        h.setRaw(QLatin1String(c), 0);
    const struct {
        const char* column;
        int setting;
        bool pickList;
    } defaults[] = {{"ContractNo", 1075, false},
                    {"CarNumber", 1076, true},
                    {"handman", 1077, true},
                    {"payment", 1078, true},
                    {"postname", 1079, true}};
    for (const auto& d : defaults) {
        const QString value = settings.value(d.setting);
        if (value.isEmpty())
            continue;
        draft.storeHeaderField(QLatin1String(d.column), value);
        if (d.pickList && pickValue)
            pickValue(QLatin1String(d.column), value);
    }
}

} // namespace qm
