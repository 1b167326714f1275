#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace qm {

class Settings;

// What the note window follows from the delivery-note parameters, read from
// the settings table each time it is shown. The arithmetic, line checks and
// footers are in NoteSettings; price source, default quantity and
// remembering in NoteFillSettings; a new note's defaults in NewNoteDefaults;
// the first list in NoteListSettings.
struct NoteEditorSettings {
    // Line-grid columns, spelled as the line table spells them; the
    // accessors compare without case, as the database does.
    QSet<QString> hiddenColumns;   // 1048–1061, 1086–1090, 1181, 1182, 1187 = "N"
    QSet<QString> readOnlyColumns; // 1062 price, 1063 money, 1064 unit, 1166 Weight = "N"

    // Boxes that open their list as soon as the operator types in them.
    bool lookupCustomerCode = false; // 1149
    bool lookupCustomerName = false; // 1150
    bool lookupItemCode = false;     // 1151
    bool lookupItemName = false;     // 1152
    bool lookupSpec = false;         // 1153
    bool lookupColor = false;        // 1154
    bool lookupUnit = false;         // 1155
    // Boxes that complete the typed text with the first matching entry.
    bool completeCustomerName = false; // 1185
    bool completeItemName = false;     // 1186
    bool completeSpec = false;         // 1188

    enum class AfterSave { Nothing = 0, Preview = 1, Print = 2, NewNote = 3 };
    AfterSave afterSave = AfterSave::Nothing; // 1067

    bool allowBatchDelete = true;     // 1047: not "N"; the batch window offers "批删除"
    bool editOnlyUnsigned = false;    // 1190: signed or void notes may not be edited or deleted
    bool singleNoteTemplate = false;  // 1081: not "N"; the chosen-template commands are hidden

    // A new note.
    int blankLines = 1;        // 1191: more than 1 starts the note with that many empty lines

    // How the drop-down of a box (clientcode, clientname) or line cell
    // (itemcode, itemname, spec, color, unit) answers typing; both off for
    // any other column.
    struct Lookup {
        bool openOnTyping = false;
        bool complete = false;
    };
    Lookup lookupFor(const QString& column) const;

    bool columnShown(const QString& column) const;
    bool columnReadOnly(const QString& column) const;

    // The switches of the line-grid columns: setting ID and column name.
    static const QList<QPair<int, QString>>& shownColumnSwitches();
    static const QList<QPair<int, QString>>& editableColumnSwitches();

    static NoteEditorSettings load(const Settings& settings);

    // Read from the table at the moment they matter, so a change shows in a
    // window that is already open.
    // 1046: a save warns when the customer's credit limit is exceeded.
    static bool warnsOverCreditLimit(const Settings& settings);
    // 1066: signing a note back asks for the signer's name.
    static bool asksSignerName(const Settings& settings);
};

} // namespace qm
