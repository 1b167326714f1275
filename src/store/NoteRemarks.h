#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace qm {

class Settings;

// The remarks the note and statement templates print, as the report
// engine's variables "送货备注", "联色说明" and "对账备注".
struct NoteRemarks {
    QString note;      // 1024: the note's remark
    QString copies;    // 1025: the legend of the copies' colours
    QString statement; // 1180: the statement's remark

    // From rows by setting ID (a missing row gives "").
    static NoteRemarks fromRows(const QMap<int, QString>& rows);
    // From the settings table as it is now.
    static NoteRemarks load(const Settings& settings);

    // The variables' names with their texts, in the order above.
    QList<QPair<QString, QString>> variables() const;
};

} // namespace qm
