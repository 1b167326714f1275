#pragma once

#include "security/RecordWindowController.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace qm {

class Database;

// A short list of names kept in a table of its own: the product categories
// (tProductType) and the pick lists (Options, one list per A_Type). Rows are
// known by their counter A_ID; names need not be unique.
struct NameListKind {
    QString table;      // "tProductType" or "Options"
    bool typed = false; // Options: the rows of one A_Type
    Right add;
    Right edit;
    Right remove;
    QString logCaption; // the window in its log lines

    static NameListKind productCategories();
    static NameListKind pickLists();
};

struct NameListRow {
    qint64 id = 0;
    QString name;
    QString memo;
    QString scheme;                // salesmen: "利润" or "营业额"
    std::optional<double> points;  // salesmen: the commission rate
};

// The rows of one list, bound and in the table's own order.
class NameListStore {
public:
    NameListStore(Database& db, NameListKind kind) : m_db(db), m_kind(std::move(kind)) {}

    const NameListKind& kind() const { return m_kind; }
    // The statement of the list of `type` (ignored for an untyped list) and its values.
    QString listStatement() const;
    QVariantList listParams(const QString& type) const;

    std::optional<NameListRow> row(qint64 id) const;
    // Inserts the row into the list of `type`; its new id.
    qint64 insert(const QString& type, const NameListRow& row);
    // Stores the row under its id, in the list of `type` whatever it was before.
    void update(const QString& type, const NameListRow& row);
    void remove(const QList<qint64>& ids);

private:
    Database& m_db;
    NameListKind m_kind;
};

// Adds a value typed into a field that a pick list feeds, unless the list of
// that type holds it already; true when it was added. Blank text adds nothing.
bool AddPickListValue(Database& db, const QString& type, const QString& text);

// The eleven lists the pick-list window offers, in its order ('地区' is
// read by the customer picker but not kept there).
const QStringList& PickListTypes();

// Which extra boxes the pick-list window shows for a type.
struct PickListExtras {
    bool commission = false; // scheme, rate, "(0.02=2%)": salesmen
    bool remark = false;     // shipping companies (web site), special symbols (meaning)
    QString label;           // the label before them; empty when neither shows
};
PickListExtras PickListExtrasFor(const QString& type);

// The edit cycle of a name list window: new, edit, save (a name is
// required), cancel with its question, delete one or several.
class NameListController : public RecordWindowController {
public:
    NameListController(Services& services, NameListKind kind);

    NameListStore& store() { return m_store; }

    // The list shown (pick lists): rows saved here go into it.
    void setType(const QString& type) { m_type = type; }
    const QString& type() const { return m_type; }

    // The current row of the list; nullopt on an empty list.
    void setCurrentId(std::optional<qint64> id) { m_currentId = id; }
    // What the boxes hold when saving.
    void setForm(std::function<NameListRow()> form) { m_form = std::move(form); }
    // The rows a delete takes: the chosen ones (several) or the current one.
    void setChosenIds(std::function<QList<qint64>()> ids) { m_chosenIds = std::move(ids); }
    // The row the window shows after a save or a cancel.
    qint64 returnId() const { return m_returnId; }
    // The id of the row being edited; 0 while adding.
    qint64 editedId() const { return m_editedId; }

protected:
    bool prepareAdd(QWidget* window) override;
    bool prepareEdit(QWidget* window) override;
    bool saveRecord(QWidget* window) override;
    std::optional<Prompter::Message> cancelQuestion() const override;
    bool removeRecords(QWidget* window) override;

private:
    NameListStore m_store;
    QString m_type;
    std::optional<qint64> m_currentId;
    std::function<NameListRow()> m_form;
    std::function<QList<qint64>()> m_chosenIds;
    qint64 m_returnId = 0;
    qint64 m_editedId = 0;
};

} // namespace qm
