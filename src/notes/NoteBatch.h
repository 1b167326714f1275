#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class Database;
class Services;

// The actions of "批量处理", in the order of its list.
enum class BatchAction { Printed, NotPrinted, Signed, NotSigned, Paid, NotPaid, Void, NotVoid, Delete };

namespace NoteBatch {

// "已打印" … "未作废", "批删除".
QString caption(BatchAction action);
QList<BatchAction> actions(bool deletionAllowed);
// The question before a run: over every note of the list or the selected ones.
QString question(BatchAction action, bool everyNote);

// Applies the action's steps to every note of `codes`, each decided from the
// note as stored, in one transaction: a database error leaves every note as
// it was. The marks form a ladder printed → signed back → paid: setting a
// mark sets the lower ones that are missing (with the operator and `now`)
// and clears the higher ones and void; voiding clears all three. A deletion
// removes the notes with their lines and writes one "删除" log line naming
// them. Returns the number of notes changed.
int apply(Services& services, BatchAction action, const QStringList& codes, const QString& windowCaption,
          const QDateTime& now = QDateTime::currentDateTime());

} // namespace NoteBatch

// Signing back a stack of returned copies, number by number.
namespace BatchSignBack {

// A number as the list takes it, or why it does not.
struct Lookup {
    std::optional<QString> refusal; // "不存在的送货单号码！", "该送货单已经签回！"
    QDate orderDate;
};
Lookup lookup(Database& db, const QString& code);

struct Entry {
    QString code;
    QDateTime signedAt; // the date picked with the time of day the number was read
};

// Marks every entry signed back (and printed when it was not) by `operatorName`
// at its own time, in one transaction; a note signed back meanwhile by
// another seat keeps its signer. Returns the number of entries.
int apply(Database& db, const QList<Entry>& entries, const QString& operatorName);

} // namespace BatchSignBack

} // namespace qm
