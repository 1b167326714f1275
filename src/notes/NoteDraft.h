#pragma once

#include "notes/NoteArithmetic.h"
#include "notes/NoteRecord.h"
#include "notes/NoteSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace qm {

// What the window does when the note's rules ask for it; every hook may be left alone.
class NoteDraftObserver {
public:
    virtual ~NoteDraftObserver() = default;
    // The line grid shows new values: redraw it, its footer and the amount in words.
    virtual void repaintLines() {}
    // A price was stored: the grid's focus moves on to the column after `column`.
    virtual void focusColumnAfter(const QString& column) { Q_UNUSED(column); }
    // A line with a product name is about to be posted: remember the product
    // (it may store fields of the current line) and re-read the product list.
    virtual void rememberProduct() {}
};

// The line changes that saving the note writes in one batch.
struct LineChanges {
    std::vector<NoteLine> inserted; // new lines, in note order
    std::vector<NoteLine> updated;  // stored lines whose fields changed, by sid
    QList<qint64> deletedSids;      // stored lines deleted
    bool isEmpty() const { return inserted.empty() && updated.empty() && deletedSids.isEmpty(); }
};

// Why a line post did not happen, and where it happened.
struct LinePostResult {
    bool posted = false;
    std::optional<NoteRefusal> refusal; // set when a line check refused
};

// A note being written or changed: its header, its lines and the current
// line, with the field-change rules that keep weight, quantity, amount,
// cost, profit and the header's totals consistent while the operator types.
// Line changes stay here until the note is saved (pendingLineChanges()).
class NoteDraft {
public:
    // Reading a note's stored lines, in the order they were written; bind the note's code.
    static const QString kLinesStatement;

    explicit NoteDraft(const NoteSettings& settings = {});

    const NoteSettings& settings() const { return m_settings; }
    void setSettings(const NoteSettings& settings) { m_settings = settings; }
    void setObserver(NoteDraftObserver* observer) { m_observer = observer; }

    // The rules act only while the note is edited; in browse mode no field
    // takes a value through storeHeaderField/storeLineField.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    NoteHeader& header() { return m_header; }
    const NoteHeader& header() const { return m_header; }
    // Stores a header field as typing would, firing its rule (H1, H2).
    bool storeHeaderField(const QString& column, const QVariant& value);

    const std::vector<NoteLine>& lines() const { return m_lines; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    int currentRow() const { return m_current; }
    const NoteLine* currentLine() const;
    // True while the current line has changes not yet posted (or is a new line).
    bool isLineInEdit() const { return m_lineInEdit; }
    // True while the current line is a new line nobody has typed into.
    bool isUntouchedNewLine() const { return m_lineInEdit && m_lineIsNew && !m_lineTouched; }

    // Stores a field of the current line as typing would, putting the line in
    // edit and firing the field's rule. False when not editing, there is no
    // current line, the column is unknown or the text is not a number.
    bool storeLineField(const QString& column, const QVariant& value);

    // Moves to another line; the current line is posted first (a refusal
    // keeps it current), or dropped when it is a new line nobody touched.
    // Moving to the current line changes nothing.
    LinePostResult moveTo(int row);
    // A new line at the end, or before the current line. The current line is
    // posted first (an untouched new line is dropped instead); the line limit
    // may refuse. The new line has zk 100.
    std::optional<NoteRefusal> appendLine();
    std::optional<NoteRefusal> insertLine();
    // Posts the current line: the line checks, the product memory, then T1.
    LinePostResult postLine();
    // Posts without the line checks (blank lines of a new note).
    void postLineUnchecked();
    // Gives up the current line's unposted changes; a new line disappears.
    void cancelLine();
    // Deletes the current line without asking and recomputes the totals;
    // false when there is none.
    bool deleteLine();

    // The field-change rules, also called directly by the product fill.
    void RecalcLine();
    void ApplySpecWeight();
    // T1: the header's totals from all lines of the note, added up anew.
    // Posting or deleting a line changes them by that line alone.
    void recalcTotals();

    // Replaces the lines with stored rows (each carries its sid); nothing pending.
    void loadLines(std::vector<NoteLine> lines);
    // After a new note's lines were written in their order: each line takes
    // its note's code and the sid it was given; nothing pending. False (and
    // nothing changed) when the counts differ.
    bool markLinesStored(const QString& code, const QList<qint64>& sids);
    LineChanges pendingLineChanges() const;
    // The line checks of every line a save would keep (those with a product
    // name), without changing any; the first refused line becomes current.
    std::optional<NoteRefusal> checkLinesForSave();
    bool hasUnnamedLines() const;
    // Before the batch write: lines without a product name are deleted, the
    // others get `mainform` = code and are posted with their checks. Stops at
    // the first refused line, which stays current.
    std::optional<NoteRefusal> prepareLinesForSave(const QString& code);

    // Keeps named rules (by the column that fires them; none named: all
    // rules) from running while a routine stores several fields; the values
    // stored meanwhile never fire them later. Restored when the guard ends,
    // also when the routine throws.
    class RuleSuspension {
    public:
        explicit RuleSuspension(NoteDraft& draft, const QStringList& columns = {});
        ~RuleSuspension();
        RuleSuspension(const RuleSuspension&) = delete;
        RuleSuspension& operator=(const RuleSuspension&) = delete;

    private:
        NoteDraft& m_draft;
        QStringList m_columns;
    };
    bool isRuleSuspended(const QString& column) const;

private:
    enum class LineState { Stored, Inserted, Modified };

    NoteLine& current() { return m_lines[static_cast<size_t>(m_current)]; }
    bool storeCurrent(const QString& column, const QVariant& value);
    bool storeHeader(const QString& column, const QVariant& value);
    void lineRule(const QString& column);
    void headerRule(const QString& column);
    void ruleW1();
    void ruleW2();
    void ruleW3();
    void ruleH1();
    void ruleH2();
    void repaint();
    std::optional<NoteRefusal> newLine(bool append);
    void finishPost();

    // What one line adds to the totals, as it was last posted.
    struct LineShare {
        double money = 0;
        double cost = 0;
        double profit = 0;
    };
    struct RunningSum {
        long double money = 0;
        long double cost = 0;
        long double profit = 0;
        void add(const LineShare& s, int sign)
        {
            money += sign * static_cast<long double>(s.money);
            cost += sign * static_cast<long double>(s.cost);
            profit += sign * static_cast<long double>(s.profit);
        }
    };
    static LineShare shareOf(const NoteLine& line);
    // The line at `row` now adds `now` (nothing when it goes away).
    void recountShare(int row, const std::optional<LineShare>& now);
    void storeTotals();

    NoteSettings m_settings;
    NoteDraftObserver* m_observer = nullptr;
    bool m_editing = false;
    NoteHeader m_header;
    std::vector<NoteLine> m_lines;
    std::vector<LineState> m_states;
    std::vector<LineShare> m_shares; // parallel to m_lines
    RunningSum m_sum;
    QList<qint64> m_deletedSids;
    int m_current = -1;
    bool m_lineInEdit = false;
    bool m_lineTouched = false;
    bool m_lineIsNew = false;
    std::optional<NoteLine> m_lineBackup;
    QHash<QString, int> m_suspended; // lower-case column → depth
    int m_allSuspended = 0;
};

} // namespace qm
