#pragma once

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <functional>

class QWidget;

namespace qm {

class Services;

// Whether a yes/no column of a note row is set (-1, true or any non-zero
// number); a missing or empty column reads as not set.
bool NoteFlag(const QSqlRecord& note, const QString& column);

// One mark item of the note menus as it stands for the current note.
struct MarkItemState {
    bool set = false;     // the note carries the mark: the item undoes it
    bool enabled = false;
    QString caption;
};

// The sign-back, paid and void items. A note moves through the marks in one
// order: voided only while not signed back, signed back only while neither
// paid nor void, paid only once signed back and not void; undoing follows
// the same conditions, so a paid note must lose its paid mark before its
// sign-back can be undone.
struct MarkMenuState {
    MarkItemState signBack;
    MarkItemState paid;
    MarkItemState voided;
};

// Captions and enabling from the note row (an empty record counts as an
// empty list).
MarkMenuState markMenuState(const QSqlRecord& note, bool listEmpty);

// What became of a mark command.
enum class MarkResult {
    Changed,    // the note was changed and committed
    Cancelled,  // the operator gave no signer name: nothing changed, nothing said
    NotAllowed, // the stored note does not allow the change (another seat changed it meanwhile)
    Missing,    // no stored note has that number
};

// Sets and clears the signed-back, paid and void marks of one stored note,
// with who (the operator's name) and when. Each command decides from the
// note as stored, writes in one transaction and commits at once; the note's
// lines are never touched. Database failures throw DbError and leave the
// note as it was.
class NoteMarks {
public:
    // `parent` is where the signer box appears.
    explicit NoteMarks(Services& services, QWidget* parent = nullptr);

    // The moment stamped as "when"; the current time to the second unless a
    // test fixes it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The stored header row of the note (every column of Xsfh); an empty
    // record when there is none.
    QSqlRecord note(const QString& code);

    // The sign-back item: signs back (asking for the customer's signer when
    // NoteEditorSettings::asksSignerName) or undoes the sign-back.
    MarkResult toggleSignBack(const QString& code);
    // The paid item: marks paid or undoes it.
    MarkResult togglePaid(const QString& code);
    // The void item: voids or undoes the void.
    MarkResult toggleVoid(const QString& code);

    // The single steps, each checked against the stored note. Signing back
    // an unprinted note also marks it printed with the same operator and
    // time; undoing the sign-back keeps the printed mark.
    MarkResult signBack(const QString& code, const QString& signer);
    MarkResult undoSignBack(const QString& code);
    MarkResult markPaid(const QString& code);
    MarkResult undoPaid(const QString& code);
    // Voiding clears the printed mark; undoing the void does not bring it back.
    MarkResult markVoid(const QString& code);
    MarkResult undoVoid(const QString& code);

private:
    QDateTime now() const;
    // Runs one guarded UPDATE of the mark; Changed when it hit the note.
    MarkResult write(const QString& code, const QString& assignments, const QVariantList& values,
                     const QString& condition, const std::function<void()>& alsoInTransaction = {});

    Services& m_services;
    QWidget* m_parent;
    std::function<QDateTime()> m_clock;
};

} // namespace qm
