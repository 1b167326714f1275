#pragma once

#include <QHash>
#include <QString>

namespace qm {

class Database;
class NoteDraft;
class NoteHeader;
struct NoteFillSettings;

// The note fields whose new values grow a pick list of Options.
enum class PickListField { CarNumber, Salesman, Payment, Carrier, Driver, Unit, Color };

// The Options type of the field's pick list ("送货车号", "业务员", …).
QString PickListType(PickListField field);
// The note column the field is ("CarNumber", "handman", "payment", "postname", "Driver", "unit", "color").
QString PickListColumn(PickListField field);
// The field's switch (1102, 1103, 1107, 1108, 1176, 1109, 1106) is on.
bool PickListRemembered(PickListField field, const NoteFillSettings& settings);

// A field changed: when its switch is on and the value is not blank, the value
// joins the field's pick list unless the list has it already (compared
// without case). True when a value was added; the window then re-reads the
// field's drop-down list (the payment box reloads its own when focused).
bool RememberPickValue(Database& db, PickListField field, const QString& value, const NoteFillSettings& settings);

// The current line's product, when its code is in no product and setting
// 1105 is on, becomes a product (unified price and cost 0, active, mnemonic
// from the name) under the line's code or, with none, the next product
// number, which the line then carries. With `createdByName`, a line without
// a code whose name was created before under it takes that code instead of
// a second product. Returns the code the line carries now, "" when nothing
// was created or taken.
QString RememberProduct(Database& db, NoteDraft& draft, const NoteFillSettings& settings,
                        QHash<QString, QString>* createdByName = nullptr);
// Inside the save's transaction, after the lines were checked: the note's new
// products become products, one product for one new name however many lines
// carry it.
void RememberNoteProducts(Database& db, NoteDraft& draft, const NoteFillSettings& settings);

// What AutoUpdateCustomer did.
struct CustomerUpdate {
    enum class Action { None, Inserted, Updated } action = Action::None;
    QString code; // the customer's code (a new number is also in the header)
};

// At save, after the lines were written, inside the save's transaction: a
// customer code not yet in Client becomes a customer when setting 1104 is on
// (an empty code takes the next customer number, which the header and so the
// note carries); an existing customer takes the header's contact data when
// setting 1065 is on, and its quotations the name. The salesman is the
// header's, or the operator's name when the header has none. The window
// re-reads the customer list afterwards.
CustomerUpdate AutoUpdateCustomer(Database& db, NoteHeader& header, const NoteFillSettings& settings,
                                  const QString& operatorName);

} // namespace qm
