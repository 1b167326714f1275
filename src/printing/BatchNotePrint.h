#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qm {

class Database;
class SessionSettings;

namespace report {
class PageSink;
class ReportEngine;
class ReportTemplate;
class ReportVariables;
} // namespace report

// Which notes a batch prints: a range of numbers (compared as text) or the
// numbers chosen one by one ('A1','A2').
struct BatchNoteSelection {
    enum class Mode { Range, List };
    Mode mode = Mode::Range;
    QString from;
    QString to;
    QString list;

    // The message that refuses the selection before anything is read
    // ("请输入起始编号。" …), with the box it concerns.
    enum class Box { From, To, List };
    struct Refusal {
        QString message;
        Box box;
    };
    std::optional<Refusal> refusal() const;
};

// The notes of the selection that have lines, a range in number order, a
// list in the order given; void notes and every operator's notes included.
// Each number is a bound value.
QStringList SelectBatchNotes(Database& db, const BatchNoteSelection& selection);

// Fills the notes one after another into a sink that is already open, each
// note from a form of its own, with the template loaded in the engine and
// each note's own report variables. `hidePrices` keeps the amounts off
// every note. False with the reason when the engine stopped.
bool AppendBatchNotes(Database& db, report::ReportEngine& engine, report::ReportVariables& variables,
                      const QStringList& codes, bool hidePrices, report::PageSink& sink, QString* error = nullptr);

// The "打印" log line's subject of a batch: "[批量打印] 单号：A1,A2".
QString BatchPrintLogSubject(const QStringList& codes);

// The printed mark for every note of a printed batch, in one transaction,
// when the settings ask for it; void notes keep none. The notes marked.
QStringList MarkBatchPrinted(Database& db, const SessionSettings& settings, const QStringList& codes,
                             const QString& operatorName, const QDateTime& now);

// Blank note forms: the note template without what only a written note
// shows (remarks, sums, bar code, debts, the rows of lines); `printNumbers`
// false also keeps the number off ("NO．" alone), for forms numbered by
// hand. `variables` are the session's alone, never an open note's.
void PrepareBlankForms(report::ReportTemplate& report, report::ReportVariables& variables, bool printNumbers);

// One blank form per row (the rows of NoteTemplateStore::blankForms), each
// with the company record, into a sink that is already open. False with the
// reason when the engine stopped.
bool AppendBlankForms(Database& db, report::ReportEngine& engine, const QList<QVariantMap>& rows,
                      report::PageSink& sink, QString* error = nullptr);

// The log line's subject of printed blank forms: "[打印空白单据] 单号：…",
// or "[打印空白单据] 共3张" for forms without numbers.
QString BlankFormsLogSubject(const QStringList& codes);

// The name of a print job of notes, as the printer's queue lists it: their
// numbers ("送货单 XS0001,XS0002"), the first five and how many in all for a
// longer batch.
QString NotesJobTitle(const QStringList& codes);

} // namespace qm
