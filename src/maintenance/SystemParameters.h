#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qm {

class Database;
class SessionSettings;

// One numbering rule of BillInfo as the rules tab edits it.
struct NumberingRule {
    int id = 0;        // A_ID
    QString className; // "A" notes, "B" products, "C" customers
    QString billName;  // shown read-only
    QString prefix;    // at most five characters
    QString rule;      // one of NumberingRules::ruleChoices()
    QString width;     // one of NumberingRules::widthChoices()
    QString sample;
    bool allowEdit = false;
    bool autoCode = false;
};

namespace NumberingRules {

// The date parts the rule column offers, the empty one last.
const QStringList& ruleChoices();
// The sequence widths, "001" … "0000001".
const QStringList& widthChoices();
// The restart modes of setting 1012 in the order the tab shows them, with
// their stored values: "3" daily, "2" monthly, "1" never.
struct RestartMode {
    QString value;
    QString caption;
    QString hint;
};
const QList<RestartMode>& restartModes();

// A prefix as typed: without the letters "E" and "e", at most five characters.
QString cleanPrefix(const QString& typed);
// The sample code of a rule for `today`; a rule not among the choices keeps
// `previous`.
QString sample(const QString& prefix, const QString& rule, const QString& width, const QString& previous,
               const QDate& today = QDate::currentDate());

QList<NumberingRule> load(Database& db);
// Writes every rule by its A_ID.
void save(Database& db, const QList<NumberingRule>& rules);

} // namespace NumberingRules

// One row of the field words (tSysField).
struct FieldWordRow {
    QString code;        // fCode, read-only
    QString defaultWord; // fNameA, read-only
    QString customWord;  // fNameB
    bool required = false; // fBit
};

namespace FieldWordRows {
QList<FieldWordRow> load(Database& db);
// Writes the custom words and required flags by code. A custom word keeps at
// most the 30 characters its column holds.
void save(Database& db, const QList<FieldWordRow>& rows);
} // namespace FieldWordRows

// The system parameters window without its window: which settings it edits,
// how stored values become the controls' states, the check of "确定(&O)" and
// the saving of everything in one transaction.
namespace SystemParameters {

using Values = QMap<int, QString>;

QString title();
QString hint();

// The rows "确定(&O)" writes, in order.
const QList<int>& writeOrder();
// The IDs the session snapshot takes at once.
const QList<int>& sessionIds();

// The stored rows as the window shows them: 1029 30, 1157 50, 1031 100 and
// 1032 30 when not a number (clamped to their ranges); 1030 the stored folder
// when it exists, else `defaultBackupFolder`; 1033 "-1" or "0"; a mask not
// among its choices ""; the rest as stored.
Values fromStored(const QMap<int, QString>& rows, const QString& defaultBackupFolder);

struct Refusal {
    QString text;
    int focusId = 0;
};
// The backup folder must exist, whether or not the backup at close is on.
std::optional<Refusal> check(const Values& values);

// Writes the settings of writeOrder() that `values` holds, the numbering
// rules and, when given, the field words, all in one transaction; then
// refreshes the session snapshot. Throws DbError or ConversionError and
// writes nothing then.
void save(Database& db, SessionSettings& session, const Values& values, const QList<NumberingRule>& rules,
          const std::optional<QList<FieldWordRow>>& words);

// Public RFC 868 time servers offered for 1125; the first is the default.
const QStringList& timeServers();

} // namespace SystemParameters

} // namespace qm
