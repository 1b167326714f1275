#pragma once

#include "grid/GridFilter.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace qm {

class Database;

// One customer's price of one product (tQuotation).
struct QuotationRow {
    qint64 id = 0; // fID; 0 for a row not yet written
    QString customerCode;
    QString customerName;
    QString productCode;
    QString productName;
    QString spec;
    QString color;
    QString type;
    QString unit;
    double price = 0;
    QDateTime date;
    QString memo;
    bool changed = false; // a stored row edited in the panel

    static QuotationRow fromRecord(const QSqlRecord& record);
};

// The quotation rows of one customer (key "fCCode") or one product ("fPCode").
class QuotationStore {
public:
    QuotationStore(Database& db, QString key) : m_db(db), m_key(std::move(key)) {}

    // In the order of entry, newest first when asked; only the rows every
    // filter condition holds for (its values checked by checkFilters).
    QList<QuotationRow> list(const QString& code, bool newestFirst, const QList<GridFilter>& filters = {}) const;
    // The filter dialog's conditions as SQL over tQuotation; nothing, with
    // `error` set, when a value does not fit its column (a date, a price).
    std::optional<SqlCondition> filterCondition(const QList<GridFilter>& filters, QString* error = nullptr) const;
    // How a quotation column compares: fQDate as a date, fPrice as a number,
    // the rest as text.
    static ColumnKind columnKind(const QString& field);
    void removeAll(const QString& code);
    // Writes the pending changes of a panel at once, all of them or none;
    // the new rows take their fID. A new row for a customer and product that
    // already have a quotation replaces its price, date and remark instead,
    // so each pair keeps one row.
    void write(QList<QuotationRow>& rows, const QList<qint64>& removedIds);

private:
    Database& m_db;
    QString m_key;
};

// The quotation panel's rows and its own mode: in edit mode rows are added,
// priced and taken off in memory; "保存" writes them in one go, "撤销"
// forgets them.
class QuotationEditor {
public:
    bool isEditing() const { return m_editing; }
    const QList<QuotationRow>& rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    // Rows written and not yet in the database, changed or removed.
    bool hasPending() const;

    // Browse mode with the stored rows.
    void show(QList<QuotationRow> rows);
    // Edit mode; `emptyFirst` clears the list to the rows about to be added.
    void beginEdit(bool emptyFirst);
    // Adds a row unless the list already holds the same customer's price of
    // the same product (a customer has one quotation per product); false then.
    bool append(const QuotationRow& row);
    // The rows about to be written with a price of 0.
    QList<QuotationRow> pendingAtZero() const;
    // The editable cells: price, date, remark.
    void setPrice(int row, double price);
    void setDate(int row, const QDateTime& date);
    void setMemo(int row, const QString& memo);
    void removeRow(int row);
    // Writes the pending changes and returns to browse mode; the list keeps
    // what it shows.
    void save(QuotationStore& store);
    // Back to browse mode; the caller reads the list again.
    void cancel();

private:
    QuotationRow* editable(int row);

    bool m_editing = false;
    QList<QuotationRow> m_rows;
    QList<qint64> m_removedIds;
};

} // namespace qm
