#pragma once

#include <QString>
#include <array>

namespace qm {

class Database;
class SessionSettings;

// The messaging options of DataBaseInfo, read at once.
struct SmsSettings {
    QString account;                 // 1034
    QString password;                // 1035
    std::array<QString, 4> templates; // 1036–1039
    QString signature;               // 1040
    int sendMode = 0;                // 1041: 0 never, 1 after a save, 2 after a print
    bool noteAutoSign = false;       // 1042
    bool bulkAutoSign = false;       // 1043
    QString bulkContent;             // 1044
    bool signAtHead = false;         // 1045, any non-zero number meaning the head
    QString gatewayAddress;          // 1203

    static SmsSettings read(Database& db);

    // "确定(&O)" of the settings window: 1034–1041, 1045 and 1203 together; a
    // missing row is skipped. The send mode goes into the session's snapshot too.
    void saveSettingsWindow(Database& db, SessionSettings& session) const;
    // What the bulk window keeps when it closes (1043, 1044).
    static void saveBulkWindow(Database& db, bool autoSign, const QString& content);
    // What the note message window keeps when it closes (1042).
    static void saveNoteWindow(Database& db, bool autoSign);
};

// The default note-message template ("默认内容").
QString DefaultNoteTemplate();

} // namespace qm
