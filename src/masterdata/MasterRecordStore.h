#pragma once

#include "masterdata/MasterRecordKind.h"

#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace qm {

class Database;

// One customer or product as its window edits it: the kind's fields by
// their column names.
using MasterRecord = QVariantMap;

// A statement with its bound values.
struct BoundStatement {
    QString sql;
    QVariantList params;
};

// What a delete of one record came to.
enum class RemoveOutcome {
    Removed,
    Used, // a note uses the code: nothing was deleted
    Gone, // another seat deleted it first
};

// The rows of one kind's table, bound statements only. Writes that belong
// together (a record with the notes and quotations carrying its code, the
// check of a delete with the delete) run in one transaction.
class MasterRecordStore {
public:
    MasterRecordStore(Database& db, MasterRecordKind kind) : m_db(db), m_kind(std::move(kind)) {}

    Database& db() { return m_db; }
    const MasterRecordKind& kind() const { return m_kind; }

    // The window's list: every record (enabled or not), the quick-search
    // texts (in the kind's search order; blank ones add nothing) contained
    // in their columns, only `salesman`'s when given, by code.
    BoundStatement listStatement(const QStringList& searchTexts, const QString& salesman = {}) const;

    std::optional<MasterRecord> read(const QString& code) const;
    // Whether another record than `oldCode` has the code (codes compare without case).
    bool codeTaken(const QString& code, const QString& oldCode) const;

    // Writes a new record; `log` runs inside the same transaction.
    void insert(const MasterRecord& record, const std::function<void()>& log = {});
    // Writes a new record under the next free number of the kind's class;
    // the code used.
    QString insertNumbered(MasterRecord record, const std::function<void(const QString& code)>& log = {});
    // Stores the edited record that had `oldCode`, and carries its code
    // and the copied columns into every note and quotation of the old code,
    // all in one transaction with `log`.
    void update(const QString& oldCode, const MasterRecord& record, const std::function<void()>& log = {});
    // Deletes the record and its quotations unless a note uses it; the
    // check and the delete are one transaction (with `log` when deleted).
    RemoveOutcome removeUnused(const QString& code, const std::function<void()>& log = {});

    void setSpell(const QString& code, const QString& spell);
    // Sets the mnemonic code of every record `list` gives from its name.
    int refreshSpells(const BoundStatement& list);

    // The codes `list` gives, in its order.
    QStringList codesOf(const BoundStatement& list) const;
    // Products: every one of `codes` takes the category, together. Notes and
    // quotations keep the category they stored.
    void setCategory(const QStringList& codes, const QString& category);

    // The record's values bound in the order of the kind's fields.
    QVariantList boundValues(const MasterRecord& record) const;

private:
    Database& m_db;
    MasterRecordKind m_kind;
};

// Adds a category typed into a product unless it is listed; true when added.
bool AddProductCategory(Database& db, const QString& text);

} // namespace qm
