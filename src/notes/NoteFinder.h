#pragma once

#include "notes/NotePeriod.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class Database;

// One row of the note finder's list ("查找选择").
struct NoteFinderRow {
    QString code;
    QString clientName;
    QString userName;
    QDate orderDate;
    QString payment;
};

// The notes dated within the period, void ones included, in number order.
QList<NoteFinderRow> ReadNoteFinderRows(Database& db, const DateRange& period);

// How the finder compares a field with the value typed.
enum class FindKind { Exact, StartsWith, Contains };

struct FindQuery {
    QString value;
    bool ignoreCase = true;
    FindKind kind = FindKind::Contains;

    // The value compared: with "忽略大小写" its letters a–z in upper case.
    QString comparedValue() const;
    // Whether one field text passes the test of the kind. Ignoring case
    // compares with the field in upper case; otherwise with the field as it is.
    bool matches(const QString& fieldText) const;
};

// Where a find left the list: the row to make current (none: stay), and the
// message to show when it found nothing.
struct FindOutcome {
    std::optional<int> row;
    QString message;
};

// "查找(&L)" over the field texts of the list's rows, and "下一个(&N)" from
// the current row. A scan that passes the end leaves the last row current.
FindOutcome FindFirstNote(const QStringList& fieldTexts, const FindQuery& query);
FindOutcome FindNextNote(const QStringList& fieldTexts, int currentRow, const FindQuery& query);

inline const QString kFindNothingMessage = QStringLiteral("找不到符合查找条件的记录！");
inline const QString kFindNoNextMessage = QStringLiteral("找不到下一个符合查找条件的记录！");
inline const QString kAlreadyChosenMessage = QStringLiteral("已选择该单据编号！");

// The numbers of a chosen-numbers box ('A1','A2'): quotes dropped, split at
// commas and blanks.
QStringList ChosenNoteNumbers(const QString& boxText);
// The box with one more number; nothing when the number is already in it
// (letter case aside).
std::optional<QString> AppendChosenNoteNumber(const QString& boxText, const QString& code);

} // namespace qm
