/*
 * Keeps a note under edit: its header, its lines with a parallel state and share per line, the
 * current row, and the flags and backup of the line being typed into. Every field change goes
 * through `storeCurrent` or `storeHeader`, which fire the column's rule unless suspended; rules
 * store further fields, so one typed value can cascade (a Weight store can change countt, a total
 * can change fYSMoney and then fWSMoney). Posting or deleting a line moves a running sum by that
 * line's change only, and `storeTotals` writes it back into the header. Saving runs
 * `prepareLinesForSave`, then `pendingLineChanges`, then `markLinesStored` for a new note.
 */
#include "notes/NoteDraft.h"

#include <algorithm>

#include "core/NumberFormat.h"

#include <cmath>

namespace qm {

namespace {

// Column names are matched without regard to case, so "COUNTT" fires the same rule as "countt".
bool Is(const QString& column, const char* name)
{
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const QString kCountt = QStringLiteral("countt");
const QString kWeight = QStringLiteral("Weight");
const QString kUnitWeight = QStringLiteral("UnitWeight");
const QString kMoney = QStringLiteral("money");

} // namespace

const QString NoteDraft::kLinesStatement =
    QStringLiteral("select * from xsfh_content where mainform=? order by sid");

NoteDraft::NoteDraft(const NoteSettings& settings) : m_settings(settings) {}

const NoteLine* NoteDraft::currentLine() const
{
    // -1 stands for a note with no lines; every path that empties the lines sets it.
    return m_current < 0 ? nullptr : &m_lines[static_cast<size_t>(m_current)];
}

// --- suspension -----------------------------------------------------------

NoteDraft::RuleSuspension::RuleSuspension(NoteDraft& draft, const QStringList& columns)
    : m_draft(draft), m_columns(columns)
{
    // An empty list suspends every rule; counting depth rather than a flag lets guards nest, each
    // undoing only its own count.
    if (m_columns.isEmpty())
        ++m_draft.m_allSuspended;
    for (const QString& c : m_columns)
        ++m_draft.m_suspended[c.toLower()];
}

NoteDraft::RuleSuspension::~RuleSuspension()
{
    if (m_columns.isEmpty())
        --m_draft.m_allSuspended;
    for (const QString& c : m_columns) {
        const QString key = c.toLower();
        // A column whose depth reaches zero is removed, so the hash holds only columns still
        // suspended and `value` returns 0 for the rest.
        if (--m_draft.m_suspended[key] <= 0)
            m_draft.m_suspended.remove(key);
    }
}

bool NoteDraft::isRuleSuspended(const QString& column) const
{
    return m_allSuspended > 0 || m_suspended.value(column.toLower()) > 0;
}

// --- storing fields ---------------------------------------------------------

bool NoteDraft::storeHeaderField(const QString& column, const QVariant& value)
{
    if (!m_editing)
        return false;
    return storeHeader(column, value);
}

bool NoteDraft::storeHeader(const QString& column, const QVariant& value)
{
    // A value the field refuses changes nothing and fires no rule.
    if (!m_header.setRaw(column, value))
        return false;
    if (!isRuleSuspended(column))
        headerRule(column);
    return true;
}

bool NoteDraft::storeLineField(const QString& column, const QVariant& value)
{
    if (!m_editing || m_current < 0)
        return false;
    return storeCurrent(column, value);
}

bool NoteDraft::storeCurrent(const QString& column, const QVariant& value)
{
    // The copy is taken before the change so that, on the first change of an edit, the backup
    // holds the line as it was last posted; later changes in the same edit keep that first backup.
    NoteLine before = current();
    if (!current().setRaw(column, value))
        return false;
    if (!m_lineInEdit) {
        m_lineBackup = std::move(before);
        m_lineInEdit = true;
    }
    // Any stored value, typed or set by a rule, counts as touching the line, so `moveTo` and
    // `newLine` no longer drop it.
    m_lineTouched = true;
    if (!isRuleSuspended(column))
        lineRule(column);
    return true;
}

void NoteDraft::lineRule(const QString& column)
{
    if (Is(column, "countt") || Is(column, "zk") || Is(column, "cbj")) {
        RecalcLine();
    } else if (Is(column, "price")) {
        RecalcLine();
        if (m_observer)
            m_observer->focusColumnAfter(QStringLiteral("price"));
    } else if (Is(column, "spec")) {
        ApplySpecWeight();
    } else if (Is(column, "UnitWeight")) {
        ruleW1();
    } else if (Is(column, "Weight")) {
        ruleW2();
    } else if (Is(column, "Countt2")) {
        ruleW3();
    }
}

void NoteDraft::headerRule(const QString& column)
{
    if (Is(column, "Total") || Is(column, "fYHMoney"))
        ruleH1();
    else if (Is(column, "fYSMoney") || Is(column, "fYFMoney"))
        ruleH2();
}

void NoteDraft::repaint()
{
    if (m_observer)
        m_observer->repaintLines();
}

// --- line rules -------------------------------------------------------------

void NoteDraft::RecalcLine()
{
    if (m_current < 0)
        return;
    const NoteLine& line = current();
    const double c = line.number(kCountt);
    const double p = line.number(QStringLiteral("price"));
    const double u = line.number(kUnitWeight);
    // zk is a percentage turned into a fraction: the new line's 100 gives 1.0, 90 gives 0.9.
    const double d = line.number(QStringLiteral("zk")) / 100;
    const double g = RecalcWeightCandidate(line, m_settings.weightMode);

    // Only quantity mode 0 overwrites Weight with the recomputed weight; other modes leave the
    // stored weight alone.
    if (m_settings.quantityMode == 0)
        storeCurrent(kWeight, StoredWeight(g, m_settings));

    // When `LineAmount` yields no value, money keeps whatever it held.
    if (const std::optional<double> r = LineAmount(m_settings.totalMode, c, g, p, u, d))
        storeCurrent(kMoney, StoredMoney(*r, m_settings));

    // Read from the line again rather than from `c`: storing Weight above fires its own rule,
    // which can change countt. With countt 10 and cbj 2.5, cb is 25; with money 40, lr is 15.
    const double cb = current().number(kCountt) * current().number(QStringLiteral("cbj"));
    storeCurrent(QStringLiteral("cb"), cb);
    storeCurrent(QStringLiteral("lr"), current().number(kMoney) - cb);
    repaint();
}

void NoteDraft::ApplySpecWeight()
{
    if (m_current < 0)
        return;
    storeCurrent(kWeight, StoredWeight(SpecWeight(current(), m_settings.weightMode), m_settings));
}

void NoteDraft::ruleW1()
{
    // A new unit weight sets the line weight first, then the quantity that weight implies when one
    // can be derived.
    const double g = UnitWeightCandidate(current(), m_settings.weightMode);
    storeCurrent(kWeight, StoredWeight(g, m_settings));
    if (const std::optional<double> q = QuantityFromWeight(current(), g, m_settings))
        storeCurrent(kCountt, *q);
    repaint();
}

void NoteDraft::ruleW2()
{
    if (const std::optional<double> q = QuantityFromWeight(current(), current().number(kWeight), m_settings))
        storeCurrent(kCountt, *q);
    repaint();
}

void NoteDraft::ruleW3()
{
    // Countt2 drives the quantity only in quantity mode 2; in the other modes it just repaints.
    if (m_settings.quantityMode == 2) {
        if (const std::optional<double> q = QuantityFromWeight(current(), current().number(kWeight), m_settings))
            storeCurrent(kCountt, *q);
    }
    repaint();
}

// --- header rules -----------------------------------------------------------

void NoteDraft::ruleH1()
{
    const QString total = QStringLiteral("Total");
    const QString discount = QStringLiteral("fYHMoney");
    // Receivable is total minus discount, and blank when either is blank: Total 500 and fYHMoney
    // 20 give fYSMoney 480, whose store then fires H2.
    if (m_header.value(total).isNull() || m_header.value(discount).isNull())
        storeHeader(QStringLiteral("fYSMoney"), QVariant());
    else
        storeHeader(QStringLiteral("fYSMoney"), m_header.number(total) - m_header.number(discount));
}

void NoteDraft::ruleH2()
{
    const QString receivable = QStringLiteral("fYSMoney");
    const QString received = QStringLiteral("fYFMoney");
    // Outstanding is receivable minus received: 480 and 300 give fWSMoney 180; either blank makes
    // it blank.
    if (m_header.value(receivable).isNull() || m_header.value(received).isNull())
        storeHeader(QStringLiteral("fWSMoney"), QVariant());
    else
        storeHeader(QStringLiteral("fWSMoney"), m_header.number(receivable) - m_header.number(received));
}

NoteDraft::LineShare NoteDraft::shareOf(const NoteLine& line)
{
    // The share is taken from values passed through `FourPlaces`, so the totals add the same
    // figures each line contributed when posted.
    return {FourPlaces(line.number(kMoney)), FourPlaces(line.number(QStringLiteral("cb"))),
            FourPlaces(line.number(QStringLiteral("lr")))};
}

void NoteDraft::recalcTotals()
{
    m_shares.clear();
    m_shares.reserve(m_lines.size());
    // A full recount from scratch, which also clears any drift or non-finite value left in the
    // running sum.
    m_sum = {};
    for (const NoteLine& line : m_lines) {
        m_shares.push_back(shareOf(line));
        m_sum.add(m_shares.back(), 1);
    }
    storeTotals();
}

void NoteDraft::recountShare(int row, const std::optional<LineShare>& now)
{
    // Each post changes the totals by what its line changed, so writing a
    // note of thousands of lines does not re-add all of them every time.
    const size_t i = static_cast<size_t>(row);
    // The line's old share comes out and the new one goes in: a sum of 1000 with a line going from
    // 100 to 120 becomes 900, then 1020.
    m_sum.add(m_shares[i], -1);
    m_shares[i] = now.value_or(LineShare{});
    m_sum.add(m_shares[i], 1);
    if (!std::isfinite(static_cast<double>(m_sum.money)) || !std::isfinite(static_cast<double>(m_sum.cost))
        || !std::isfinite(static_cast<double>(m_sum.profit))) {
        recalcTotals(); // an infinite amount cannot be taken out again by subtraction
        return;
    }
    storeTotals();
}

void NoteDraft::storeTotals()
{
    // Storing Total fires H1, which stores fYSMoney and so fires H2: every totals update also
    // refreshes receivable and outstanding.
    storeHeader(QStringLiteral("Total"), FourPlaces(static_cast<double>(m_sum.money)));
    storeHeader(QStringLiteral("cbtotal"), FourPlaces(static_cast<double>(m_sum.cost)));
    storeHeader(QStringLiteral("lrtotal"), FourPlaces(static_cast<double>(m_sum.profit)));
}

// --- line commands ----------------------------------------------------------

void NoteDraft::finishPost()
{
    // A stored line becomes Modified when posted; an Inserted line stays Inserted, so saving still
    // writes it as a new row.
    if (m_states[static_cast<size_t>(m_current)] == LineState::Stored)
        m_states[static_cast<size_t>(m_current)] = LineState::Modified;
    m_lineInEdit = false;
    m_lineTouched = false;
    m_lineIsNew = false;
    m_lineBackup.reset();
    recountShare(m_current, shareOf(current()));
    repaint();
}

LinePostResult NoteDraft::postLine()
{
    LinePostResult result;
    // With no current line or no unposted change, the result reports neither a post nor a refusal.
    if (m_current < 0 || !m_lineInEdit)
        return result;
    if (std::optional<NoteRefusal> refusal = CheckLinePost(current(), m_settings)) {
        result.refusal = refusal;
        return result;
    }
    // The observer runs before `finishPost`, so fields it stores on the current line are part of
    // the share that gets counted.
    if (!current().isEmpty(QStringLiteral("itemname")) && m_observer)
        m_observer->rememberProduct();
    finishPost();
    result.posted = true;
    return result;
}

void NoteDraft::postLineUnchecked()
{
    if (m_current >= 0 && m_lineInEdit)
        finishPost();
}

void NoteDraft::cancelLine()
{
    if (m_current < 0 || !m_lineInEdit)
        return;
    // A new line leaves all three parallel vectors; the current row then falls back to the last
    // line, or -1 when none is left.
    if (m_lineIsNew) {
        m_lines.erase(m_lines.begin() + m_current);
        m_states.erase(m_states.begin() + m_current);
        m_shares.erase(m_shares.begin() + m_current); // never posted: it counted nothing
        if (m_current >= lineCount())
            m_current = lineCount() - 1;
    } else if (m_lineBackup) {
        // An existing line gets back its fields as last posted; its share never changed, so the
        // totals need no update.
        current() = *m_lineBackup;
    }
    m_lineInEdit = false;
    m_lineTouched = false;
    m_lineIsNew = false;
    m_lineBackup.reset();
    repaint();
}

LinePostResult NoteDraft::moveTo(int row)
{
    LinePostResult result;
    // An out-of-range row or the current row returns a result with `posted` false and no refusal.
    if (row < 0 || row >= lineCount() || row == m_current)
        return result;
    if (m_lineInEdit) {
        // Leaving a new line nobody typed into drops it, as a grid does.
        if (m_lineIsNew && !m_lineTouched) {
            // Dropping a line above the target shifts the target up: leaving an untouched new line
            // at row 2 for row 5 ends on row 4.
            const bool before = row > m_current;
            cancelLine();
            if (before)
                --row;
        } else {
            // A refused post returns before the row changes, so the refused line stays current.
            result = postLine();
            if (result.refusal)
                return result;
        }
    }
    m_current = row;
    return result;
}

std::optional<NoteRefusal> NoteDraft::newLine(bool append)
{
    if (!m_editing)
        return std::nullopt;
    if (isUntouchedNewLine()) {
        // A new line nobody typed into gives way to the next one, as a grid does.
        cancelLine();
    } else if (m_lineInEdit) {
        const LinePostResult posted = postLine();
        if (posted.refusal)
            return posted.refusal;
    }
    // The limit check sees the count before the new line is added.
    if (std::optional<NoteRefusal> refusal = CheckLineInsert(lineCount(), m_settings))
        return refusal;

    NoteLine line;
    line.setRaw(QStringLiteral("mainform"), QString());
    line.setRaw(QStringLiteral("zk"), 100.0); // 100 per cent: no discount
    // Inserting puts the new line at the current row and pushes the current line down: with
    // current row 3, the new line is row 3 and the old one row 4.
    const int row = append || m_current < 0 ? lineCount() : m_current;
    m_lines.insert(m_lines.begin() + row, line);
    m_states.insert(m_states.begin() + row, LineState::Inserted);
    // A new line adds nothing to the totals until it is posted.
    m_shares.insert(m_shares.begin() + row, LineShare{});
    m_current = row;
    m_lineInEdit = true;
    m_lineIsNew = true;
    m_lineTouched = false;
    m_lineBackup.reset();
    repaint();
    return std::nullopt;
}

std::optional<NoteRefusal> NoteDraft::appendLine()
{
    return newLine(true);
}

std::optional<NoteRefusal> NoteDraft::insertLine()
{
    return newLine(false);
}

bool NoteDraft::deleteLine()
{
    if (!m_editing || m_current < 0)
        return false;
    // A new line never reached the store, so cancelling it is enough: there is no sid to record
    // and no share to remove.
    if (m_lineIsNew) {
        cancelLine();
        return true;
    }
    // Only lines already in the store are queued for deletion; an Inserted line was never written.
    if (m_states[static_cast<size_t>(m_current)] != LineState::Inserted)
        m_deletedSids.append(current().sid());
    // The share is taken out while `m_shares` still has this row, before the erases below.
    recountShare(m_current, std::nullopt); // the totals are those of the lines that remain
    m_lines.erase(m_lines.begin() + m_current);
    m_states.erase(m_states.begin() + m_current);
    m_shares.erase(m_shares.begin() + m_current);
    if (m_current >= lineCount())
        m_current = lineCount() - 1;
    m_lineInEdit = false;
    m_lineTouched = false;
    m_lineBackup.reset();
    repaint();
    return true;
}

// --- reading and saving -----------------------------------------------------

void NoteDraft::loadLines(std::vector<NoteLine> lines)
{
    // The sums are rebuilt for the loaded lines but not written into the header, which keeps the
    // totals it was loaded with.
    m_lines = std::move(lines);
    m_states.assign(m_lines.size(), LineState::Stored);
    m_shares.clear();
    m_sum = {};
    for (const NoteLine& line : m_lines) {
        m_shares.push_back(shareOf(line));
        m_sum.add(m_shares.back(), 1);
    }
    m_deletedSids.clear();
    m_current = m_lines.empty() ? -1 : 0;
    m_lineInEdit = false;
    m_lineTouched = false;
    m_lineIsNew = false;
    m_lineBackup.reset();
}

bool NoteDraft::markLinesStored(const QString& code, const QList<qint64>& sids)
{
    // Refuses unless every line is still Inserted, none is in edit, nothing awaits deletion and
    // one sid came back per line; sids are paired with lines by position.
    if (static_cast<size_t>(sids.size()) != m_lines.size() || m_lineInEdit || !m_deletedSids.isEmpty()
        || std::any_of(m_states.begin(), m_states.end(), [](LineState s) { return s != LineState::Inserted; }))
        return false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // Written with `setRaw`, so no rule fires and no line is put in edit.
        m_lines[i].setRaw(QStringLiteral("mainform"), code);
        m_lines[i].setRaw(QStringLiteral("sid"), sids.at(static_cast<qsizetype>(i)));
    }
    // As after loading the stored lines: nothing pending, the first line current.
    m_states.assign(m_lines.size(), LineState::Stored);
    m_current = m_lines.empty() ? -1 : 0;
    m_lineTouched = false;
    m_lineIsNew = false;
    m_lineBackup.reset();
    return true;
}

LineChanges NoteDraft::pendingLineChanges() const
{
    LineChanges changes;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // A line still in edit has not been posted: it is not part of the batch.
        // A line still in edit counts as it was last posted; a new line never
        // posted is not part of the batch.
        const NoteLine* posted = &m_lines[i];
        if (m_lineInEdit && static_cast<int>(i) == m_current) {
            if (m_lineIsNew || !m_lineBackup)
                continue;
            posted = &*m_lineBackup;
        }
        // Stored lines belong to no list: they are unchanged since loading.
        if (m_states[i] == LineState::Inserted)
            changes.inserted.push_back(*posted);
        else if (m_states[i] == LineState::Modified)
            changes.updated.push_back(*posted);
    }
    changes.deletedSids = m_deletedSids;
    return changes;
}

std::optional<NoteRefusal> NoteDraft::checkLinesForSave()
{
    for (int row = 0; row < lineCount(); ++row) {
        const NoteLine& line = m_lines[static_cast<size_t>(row)];
        // Unnamed lines are not checked because `prepareLinesForSave` deletes them.
        if (line.isEmpty(QStringLiteral("itemname")))
            continue;
        if (std::optional<NoteRefusal> refusal = CheckLinePost(line, m_settings)) {
            // `moveTo` posts any line in edit before making the refused row current.
            moveTo(row);
            return refusal;
        }
    }
    return std::nullopt;
}

bool NoteDraft::hasUnnamedLines() const
{
    for (const NoteLine& line : m_lines)
        if (line.isEmpty(QStringLiteral("itemname")))
            return true;
    return false;
}

std::optional<NoteRefusal> NoteDraft::prepareLinesForSave(const QString& code)
{
    if (!m_editing)
        return std::nullopt;
    if (m_lineInEdit) {
        const LinePostResult posted = postLine();
        if (posted.refusal)
            return posted.refusal;
    }
    // `row` only advances past a kept line; deleting shifts the next line into the same row, so
    // the loop continues without incrementing.
    int row = 0;
    while (row < lineCount()) {
        m_current = row;
        if (current().isEmpty(QStringLiteral("itemname"))) {
            deleteLine();
            continue;
        }
        // Storing mainform puts the line in edit, so the `postLine` below runs the checks and
        // turns a Stored line into Modified.
        storeCurrent(QStringLiteral("mainform"), code);
        const LinePostResult posted = postLine();
        if (posted.refusal)
            return posted.refusal;
        ++row;
    }
    // Posting moved the current row along the lines; the note ends on its first line, or -1 when
    // every line was unnamed.
    m_current = m_lines.empty() ? -1 : 0;
    // The stored totals are always those of the stored lines.
    recalcTotals();
    return std::nullopt;
}

} // namespace qm
