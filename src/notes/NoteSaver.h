#pragma once

#include "core/Prompter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {

class Database;
class NoteDraft;
class Services;

// The two report variables of a customer's debt around one note.
struct DebtFigures {
    bool limited = false;   // the customer has a credit limit
    double creditLimit = 0; // L
    double previousDebt = 0; // "上次欠款": unpaid notes before this one + opening balance
    double accumulatedDebt = 0; // "累计欠款": previousDebt + this note's unpaid part
    double noteAmount = 0;  // R, the note's receivable
    double received = 0;    // P
    bool exceedsLimit() const { return limited && creditLimit < accumulatedDebt; }
};

// The debt figures of the note in `draft` (customer by name and code, the
// note's receivable and received amounts, notes saved before it). All
// amounts to 4 decimal places.
DebtFigures UpdateDebtVariables(Database& db, const NoteDraft& draft);
// The figures UpdateDebtVariables gives for each of these stored notes,
// keyed by the number as stored, for a batch: a few queries for each
// customer rather than two for every note.
QHash<QString, DebtFigures> StoredNoteDebts(Database& db, const QStringList& codes);
// The question shown when a save would exceed the customer's credit limit.
Prompter::Message CreditQuestion(const DebtFigures& debt, const QString& moneyFormat);

// Deletes a note with its lines and writes its log line ("删除", the window's
// caption and the code), all or nothing.
void DeleteNote(Services& services, const QString& code, const QString& windowCaption);

// Why a save did not happen: the message and the box that gets the focus.
struct NoteSaveRefusal {
    Prompter::Message message;
    QString focusField; // a header column, or a line column for line checks
};

struct NoteSaveOutcome {
    bool saved = false;
    QString code;
    std::optional<NoteSaveRefusal> refusal;
};

// "存盘(F6)" without the window: every check and question first, then one
// transaction that checks the number and the debt again, takes the number,
// runs the save hook, writes the header and the lines and the "新增"/"修改"
// log line. A refusal or a failure leaves the database as it was (no number
// spent, no log line) and a refusal leaves the note's lines as they were.
class NoteSaver {
public:
    // Runs inside the save's transaction after the checks and before the
    // header is written, so what it changes in the header is saved with it
    // (the customer update gives a new customer its code).
    using SaveHook = std::function<void(Database& db, NoteDraft& draft)>;
    // Asks the operator a question; true for Yes.
    using Ask = std::function<bool(const Prompter::Message& question)>;

    explicit NoteSaver(Services& services);

    void setBeforeHeaderHook(SaveHook hook) { m_beforeHeader = std::move(hook); }

    // `editingCode` is the stored number of the note being changed, "" for a
    // new note. A new note that the rule numbers keeps its `code` empty
    // until the save (the box shows "系统自动编号"). `commandCaption` is the caption of "送货开单" for the log.
    // Throws DbError when the database fails (nothing is then written).
    NoteSaveOutcome save(NoteDraft& draft, const QString& editingCode, const QString& commandCaption, const Ask& ask);

    // Whether new notes take their number from the numbering rule.
    bool autoNumbering() const;

private:
    std::optional<NoteSaveRefusal> checkRequiredFields(const NoteDraft& draft, bool numberedLater) const;
    std::optional<NoteSaveRefusal> checkDuplicateCode(const QString& typedCode, const QString& editingCode) const;

    Services& m_services;
    SaveHook m_beforeHeader;
};

} // namespace qm
