#pragma once

#include "grid/GridFilter.h"

#include <QHash>
#include <QSqlRecord>
#include <QStringList>

namespace qm {

class Database;

// The statements behind the three pick windows. The search text is matched
// literally (a typed % or _ is just a character) and without case, anywhere
// in the columns the picker searches; every value is bound.
using PickerStatement = SqlCondition;

// Which products the product picker lists.
enum class ProductPickerScope {
    AllProducts,      // every enabled product
    CustomerProducts, // what the note's customer has bought, enabled or not
};

struct ProductCriteria {
    QString text;
    QString category;     // part of the product's category; empty for all
    ProductPickerScope scope = ProductPickerScope::AllProducts;
    QString customerCode; // for CustomerProducts
};

// Both lists give the same columns (code, name, spec, color, unit, parent,
// tysj, cbj, UnitWeight, Choice, Spell, BarCode) ordered by code, so a
// choice reads the same fields from either.
PickerStatement ProductPickerStatement(const ProductCriteria& criteria, Engine engine);

struct CustomerCriteria {
    QString text;
    QString zone;     // part of the customer's region; empty for all
    QString type;     // part of the customer type; empty for all
    QString salesman; // only this salesman's customers (ywgd); empty for all
};

enum class CustomerPickerKind {
    NoteCustomer, // searches code, name, tel, spell, address, contact
    MultiSelect,  // searches code, name, tel, mobile, address, contact
};

// Enabled customers only, ordered by code.
PickerStatement CustomerPickerStatement(CustomerPickerKind kind, const CustomerCriteria& criteria, Engine engine);

// The salesman a customer list is limited to: the operator's name when he
// may see only his own customers, else empty.
QString OwnCustomersSalesman(bool lookSell, const QString& operatorName);

// The names of the filter lists, in their order of entry.
QStringList ProductCategoryNames(Database& db);
QStringList OptionNames(Database& db, const QString& type);
// The entries of a list with their notes (A_Memo), in their order of entry.
struct OptionEntry {
    QString name;
    QString memo;
};
QList<OptionEntry> OptionEntries(Database& db, const QString& type);

// A customer's mobile number (MobilPhone); empty for an unknown code.
QString CustomerMobilePhone(Database& db, const QString& customerCode);

// The tick column of a picker: it starts as the stored Choice of each row
// and is changed here only; nothing is written back. Rows are known by code
// so a tick survives another search within the same picker.
class PickerTicks {
public:
    bool isTicked(const QString& code, const QVariant& storedChoice) const;
    void setTicked(const QString& code, bool ticked);
    void clear() { m_ticks.clear(); }

private:
    QHash<QString, bool> m_ticks; // by lower-case code: codes compare without case
};

// A product as the picker hands it over.
struct PickedProduct {
    QString code;
    QString name;
    QString spec;
    QString color;
    QString unit;
    QString parent; // category
    QString spell;
    QString barCode;
    double cbj = 0;        // unit cost
    double tysj = 0;       // unified selling price
    double unitWeight = 0;
    // The whole list row, for a target that reads products its own way.
    QSqlRecord record;

    static PickedProduct fromRecord(const QSqlRecord& record);
};

// Why a target did not take a chosen product: the message the picker shows.
struct PickRefusal {
    QString text;
    QString caption;
};

// Where the product picker puts its choices: the note editor's lines or the
// customer window's pending quotations.
class ProductPickerTarget {
public:
    virtual ~ProductPickerTarget() = default;

    // Whether the target keeps one line per product and the tick column
    // mirrors it (the note): choosing a ticked product takes it off again
    // and a product already there is refused. Without it every choice adds.
    virtual bool tracksTicks() const { return true; }
    // Whether the list choice (all products / this customer's) is offered.
    virtual bool offersScopeChoice() const { return true; }
    // The customer whose bought products the second list shows; empty hides
    // that choice.
    virtual QString customerCode() const { return {}; }

    virtual bool containsProduct(const QString& code) const = 0;
    virtual void removeProduct(const QString& code) = 0;
    // Appends and posts a line (price, quantity and weight are the target's);
    // a line the target refuses (line limit, line checks) is not added and
    // the refusal says why.
    virtual std::optional<PickRefusal> appendProduct(const PickedProduct& product) = 0;
    // The picker is closing: the target may take input again.
    virtual void pickerClosed() {}
};

enum class ChoiceWay {
    OkButton, // adds, never removes; the picker then closes
    Other,    // double click, Enter, space, tick box: the picker stays open
};

enum class ChoiceOutcome {
    Nothing,      // a ticked row chosen by the OK button
    Added,
    Removed,
    AlreadyThere, // refused: "当前表格已存在该产品。"
    Refused,      // the target did not take it: `refusal` says why
};

struct ProductChoice {
    ChoiceOutcome outcome = ChoiceOutcome::Nothing;
    std::optional<PickRefusal> refusal;
};

// One choice of a product row whose tick is `ticked`; tells the target what
// to do and returns what happened, so the window can set the tick.
ProductChoice ChooseProduct(ProductPickerTarget& target, const PickedProduct& product, bool ticked, ChoiceWay way);

// The receiver box of the bulk-send window with the mobile numbers added:
// each after a comma, blanks and numbers already listed left out, no
// leading comma.
QString AppendReceiverNumbers(const QString& box, const QStringList& numbers);
// The customer box of statement batch printing with each code added as
// 'code' after a comma unless it is already listed (quotes ignored when
// comparing), no leading comma.
QString AppendQuotedCodes(const QString& box, const QStringList& codes);

} // namespace qm
