#pragma once

#include "notes/NoteListSettings.h"
#include "notes/NotePeriod.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace qm {

class Database;
class Dialect;

// What the query panel of the note list asks for. Empty texts add no
// condition; a pair whose period is "全  部" adds none on its date.
struct NoteListConditions {
    NotePeriod orderPeriod = NotePeriod::All; // "送货日期："
    QDate orderFrom;
    QDate orderTo;
    NotePeriod makePeriod = NotePeriod::All;  // "制单日期："
    QDate makeFrom;
    QDate makeTo;

    QString code;       // "送货单号："
    QString clientCode; // "客户编号："
    QString clientName; // "客户名称："
    QString tel;        // "客户电话："
    QString address;    // "客户地址："
    QString contactMan; // "联 系 人："
    QString handMan;    // "业务员："
    QString itemCode;   // "产品编号：" (a line of the note)
    QString itemName;   // "产品名称："
    QString spec;       // "规格："
    QString color;      // "颜色："

    bool printed = false;    // "已打印"
    bool signedBack = false; // "已签回"
    bool paid = false;       // "已收款"
    bool voided = false;     // "已作废": only void notes; otherwise none of them
    // Void notes among the others (the command line's export --with-void).
    bool withVoid = false;

    // The operator's name when they may see only their own notes; empty: everybody's.
    QString ownerName;

    // The first list of the window leaves out what NoteListSettings asks.
    bool hidePaid = false;
    bool hideSigned = false;
    bool hidePrinted = false;

    bool hasLineConditions() const;
    // Both pairs set to `period` as of `today`.
    void setPeriods(NotePeriod period, const QDate& today = QDate::currentDate());
    // The first-list filter.
    void setFirstListFilter(const NoteListSettings& settings);
    void clearFirstListFilter();
};

// A statement with its bound values.
struct NoteListStatement {
    QString select; // without ORDER BY, so a list can wrap it and order it itself (it may end in OFFSET)
    QVariantList params;

    // The unique column the rows are ordered by.
    static QString orderColumn() { return QStringLiteral("sid"); }
    // The statement ordered by entry (sid), wrapped as the list wraps it.
    QString sql() const
    {
        return QStringLiteral("SELECT * FROM (%1) AS qm_rows ORDER BY %2").arg(select, orderColumn());
    }
};

// The headers of the notes that meet the conditions, each once, every column
// of Xsfh. Text is matched anywhere in the field, without case, and literally
// (a typed % or _ is just that character).
NoteListStatement BuildNoteListStatement(const Dialect& dialect, const NoteListConditions& conditions);

// The list's footers, computed by the database over the same notes.
struct NoteListTotals {
    qint64 notes = 0;
    double total = 0;    // Total
    double cbtotal = 0;  // cbtotal
    double lrtotal = 0;  // lrtotal
    double fYHMoney = 0;
    double fYSMoney = 0;
    double fYFMoney = 0;
    double fWSMoney = 0;

    // The value of a summed column by field name (without case); 0 for others.
    double sumOf(const QString& field) const;
};
// The summed columns, in list order.
const QStringList& NoteListSummedFields();
NoteListStatement BuildNoteListTotalsStatement(const Dialect& dialect, const NoteListConditions& conditions);
// Throws DbError.
NoteListTotals QueryNoteListTotals(Database& db, const NoteListConditions& conditions);

// How many notes of a list in entry order (`statement` with `params`) were
// entered before the note `code`: its row is the next one. Nothing when no
// such note exists.
std::optional<int> NotesListedBefore(Database& db, const QString& statement, const QVariantList& params,
                                     const QString& code);

} // namespace qm
