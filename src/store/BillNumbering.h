#pragma once

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QString>
#include <functional>

namespace qm {

class Database;

// Codes of delivery notes ("A", table xsfh), products ("B", ItemCode) and
// customers ("C", Client): prefix, optional date part, sequence of fixed
// width, by the class's rule in BillInfo and the restart mode of setting 1012.

// The setting whose restart mode the program's own codes follow.
inline QString NumberingRestartSetting()
{
    return QStringLiteral("1012");
}

// The code the next new record of the class would get. Writes nothing.
// Throws ConversionError for a non-numeric restart mode and DbError for a
// width the rule cannot use.
QString NextBillCode(Database& db, const QString& settingId, const QString& className, const QString& tableName,
                     const QDate& today = QDate::currentDate());

// Saves a new record under the next free code: `insert` writes the record
// with the code it is given. Runs inside the caller's transaction (or its
// own); when another seat took the code first, the insert is undone and
// repeated with the next number, so two seats never share a code and no
// save is lost. Returns the code used.
QString InsertWithNextCode(Database& db, const QString& className, const QString& tableName,
                           const std::function<void(const QString& code)>& insert,
                           const QDate& today = QDate::currentDate());

// Numbers for blank delivery-note forms, reserved so that no note is later
// numbered with a number already on paper: `count` numbers continuing the
// note numbering (the date part written for every rule, "-" before the
// sequence), passing numbers in use. One transaction; seats take turns.
QStringList ReserveBlankNoteCodes(Database& db, int count, const QString& userName,
                                  const QDateTime& now = QDateTime::currentDateTime());
// The numbers ReserveBlankNoteCodes would give now, reserving nothing: what
// a preview of blank forms shows.
QStringList PeekBlankNoteCodes(Database& db, int count, const QDateTime& now = QDateTime::currentDateTime());

// A note saved under a reserved number uses it up: the reservation goes.
// Runs inside the caller's transaction.
void ReleaseReservedCode(Database& db, const QString& code);

// Consecutive codes of a class for many records saved in one transaction
// (an import): the highest code in use is read once, then counted on. The
// caller's transaction must be open; on PostgreSQL the class's numbering is
// held until it ends, so other seats' saves of the class wait, as they do
// on SQLite.
class BillCodeSequence {
public:
    BillCodeSequence(Database& db, const QString& className, const QDate& today = QDate::currentDate());
    // The next code, not yet used by any record.
    QString next();

private:
    Database& m_db;
    QString m_className;
    QDate m_today;
    QString m_stem;
    QString m_mask;
    qint64 m_sequence = 0; // 0 until first read
};

// How a class is numbered (BillInfo): codes made by the program, and
// whether the operator may change a made code.
struct BillFlags {
    bool autoCode = false;
    bool allowEdit = false;
};
BillFlags ReadBillFlags(Database& db, const QString& className);

// The table a class numbers: "xsfh", "ItemCode" or "Client".
QString numberedTableOf(const QString& className);

} // namespace qm
