#pragma once

#include "masterdata/MasterRecordStore.h"
#include "masterdata/Quotations.h"
#include "security/RecordWindowController.h"
#include "store/BillNumbering.h"

#include <QPair>
#include <QSqlRecord>

namespace qm {

// What the window reads once when it opens.
struct MasterWindowOptions {
    BillFlags numbering;
    bool newestFirst = false;   // quotations: "后报先出" (1122, 1123)
    bool showQuotations = false; // 1143
    bool showCost = true;        // products: 1121
};

// A record the window lists: its code and name.
using ListedRecord = QPair<QString, QString>;

// The edit cycle of the customer and the product window: the required
// fields by their words, a duplicate code refused, new codes by the class's
// numbering, a save carrying a changed code into notes and quotations, a
// delete refused for a record a note uses, the mnemonic codes, the pick
// lists growing from what is typed, and the quotation panel. What differs
// between the two comes from the kind.
class MasterRecordController : public RecordWindowController {
public:
    MasterRecordController(Services& services, MasterRecordKind kind);

    const MasterRecordKind& kind() const { return m_store.kind(); }
    MasterRecordStore& store() { return m_store; }
    QuotationStore& quotationStore() { return m_quotationStore; }
    QuotationEditor& quotations() { return m_quotations; }

    // Reads the numbering flags and the window's settings.
    void loadOptions();
    const MasterWindowOptions& options() const { return m_options; }
    void setNewestFirst(bool on) { m_options.newestFirst = on; }
    // Keeps the quotation order for the next opening.
    void storeQuotationOrder();

    // The firm's word number `word` without blanks ("客户编号").
    QString word(int word) const;
    // The noun as the firm calls it ("客户", "产品").
    QString nounWord() const { return word(kind().nounWord); }
    // Whether the firm requires the field (its word is flagged).
    bool isRequired(const QString& column) const;

    // The list the window shows for the quick-search texts; an operator who
    // may see only his own customers sees only those.
    BoundStatement listStatement(const QStringList& searchTexts) const;

    // ---- what the window tells the controller
    // The current record's code; empty on an empty list.
    void setCurrentCode(const QString& code) { m_currentCode = code; }
    const QString& currentCode() const { return m_currentCode; }
    // What the boxes hold when saving.
    void setForm(std::function<MasterRecord()> form) { m_form = std::move(form); }
    // The rows chosen in the list (several) for a delete, in selection order.
    void setChosen(std::function<QList<ListedRecord>()> chosen) { m_chosen = std::move(chosen); }
    // The current record's name, for the delete's messages.
    void setCurrentName(const QString& name) { m_currentName = name; }

    // ---- what the controller tells the window
    // A new record's values (enabled, the operator as salesman, the next
    // code when codes are made), ready once add() answered true.
    const MasterRecord& newRecord() const { return m_newRecord; }
    const QString& oldCode() const { return m_oldCode; }
    // The code the last save stored (a made number may have moved on).
    const QString& savedCode() const { return m_savedCode; }
    // The field a refused save points at.
    const QString& refusedField() const { return m_refusedField; }
    // Whether the code box may be typed into now.
    bool codeEditable() const;

    // ---- mnemonic codes
    // The mnemonic code after the name changed from `previousName`: the
    // name's initials while it is blank, or while it still is the initials
    // of the name before (a name typed letter by letter keeps it whole); a
    // mnemonic code of the operator's own stays.
    static QString spellAfterNameChange(const QString& name, const QString& previousName, const QString& spell);
    // The label's click while editing: asks, then the name's initials.
    std::optional<QString> askSpell(QWidget* window, const QString& name);
    // The label's click in browse mode: asks, then every listed record's.
    bool refreshAllSpells(QWidget* window, const BoundStatement& list);

    // A value typed into a pick-list field joins its list; true when added
    // (the window reads that list again).
    bool growPickList(const QString& column, const QString& text);

    // ---- the quotation panel (its own mode)
    // "新增": true when the picker is to open (the list emptied to the rows to come).
    bool beginQuotationAdd(QWidget* window);
    // "修改"
    bool beginQuotationEdit(QWidget* window);
    // "删除": every quotation of the current record, after the question.
    bool removeAllQuotations(QWidget* window);
    // "保存" and "撤销". A save with prices of 0 asks first; false when the
    // operator keeps editing.
    bool saveQuotations(QWidget* window);
    void cancelQuotations();
    // Reads the current record's quotations (browse mode).
    void showQuotations();
    // "过滤": from now on the list holds only the quotations every condition
    // holds for (none: all of them), read again at once. False, with `error`
    // set, when a value does not fit its column; the list then stays.
    bool setQuotationFilters(const QList<GridFilter>& filters, QString* error = nullptr);
    const QList<GridFilter>& quotationFilters() const { return m_quotationFilters; }
    // A pending quotation of the current record with a product (customer
    // window) or a customer (product window) chosen in the picker.
    QuotationRow quotationWith(const MasterRecord& current, const QSqlRecord& other) const;

protected:
    bool prepareAdd(QWidget* window) override;
    bool prepareEdit(QWidget* window) override;
    bool saveRecord(QWidget* window) override;
    std::optional<Prompter::Message> cancelQuestion() const override;
    bool removeRecords(QWidget* window) override;
    void modeEntered(Mode mode) override;

private:
    QString logDetail(const QString& code, const QString& name) const;
    bool refuse(QWidget* window, const QString& field, const QString& text);
    void removeOne(QWidget* window, const QString& code, const QString& name);
    bool hasCurrent() const { return !m_currentCode.isEmpty(); }

    MasterRecordStore m_store;
    QuotationStore m_quotationStore;
    QuotationEditor m_quotations;
    MasterWindowOptions m_options;
    QList<GridFilter> m_quotationFilters;
    QString m_currentCode;
    QString m_currentName;
    std::function<MasterRecord()> m_form;
    std::function<QList<ListedRecord>()> m_chosen;
    MasterRecord m_newRecord;
    QString m_oldCode;
    QString m_savedCode;
    QString m_refusedField;
};

} // namespace qm
