#include "notes/NoteMarks.h"

#include "notes/NoteEditorSettings.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/Settings.h"
#include "core/Prompter.h"

#include <QSqlQuery>

namespace qm {

namespace {

// Rows written by other means may hold NULL in a yes/no column: it reads as
// not set, as everywhere else in the program.
const QString kNotSigned = QStringLiteral("COALESCE(sh, 0) = 0");
const QString kSigned = QStringLiteral("COALESCE(sh, 0) <> 0");
const QString kNotPaid = QStringLiteral("COALESCE(sk, 0) = 0");
const QString kPaid = QStringLiteral("COALESCE(sk, 0) <> 0");
const QString kNotVoid = QStringLiteral("COALESCE(zf, 0) = 0");
const QString kVoid = QStringLiteral("COALESCE(zf, 0) <> 0");

QString both(const QString& a, const QString& b)
{
    return a + QStringLiteral(" AND ") + b;
}

MarkItemState item(bool set, bool enabled, const char* whenClear, const char* whenSet)
{
    return {set, enabled, set ? QString::fromUtf8(whenSet) : QString::fromUtf8(whenClear)};
}

} // namespace

bool NoteFlag(const QSqlRecord& note, const QString& column)
{
    const QVariant v = note.value(column);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toInt() != 0 || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

MarkMenuState markMenuState(const QSqlRecord& note, bool listEmpty)
{
    const bool empty = listEmpty || note.isEmpty();
    const bool signedBack = !empty && NoteFlag(note, QStringLiteral("sh"));
    const bool paid = !empty && NoteFlag(note, QStringLiteral("sk"));
    const bool voided = !empty && NoteFlag(note, QStringLiteral("zf"));
    MarkMenuState state;
    state.signBack = item(signedBack, !empty && !paid && !voided, "标记已签回", "反签");
    state.paid = item(paid, !empty && signedBack && !voided, "标记已收款", "反收");
    state.voided = item(voided, !empty && !signedBack, "标记已作废", "弃废");
    return state;
}

NoteMarks::NoteMarks(Services& services, QWidget* parent) : m_services(services), m_parent(parent) {}

QDateTime NoteMarks::now() const
{
    if (m_clock)
        return m_clock();
    // Stored to the second: the sign-back and its printed mark must carry
    // the very same time.
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QSqlRecord NoteMarks::note(const QString& code)
{
    QSqlQuery q = m_services.db().query(QStringLiteral("SELECT * FROM Xsfh WHERE code = ?"), {code});
    return q.next() ? q.record() : QSqlRecord();
}

MarkResult NoteMarks::write(const QString& code, const QString& assignments, const QVariantList& values,
                            const QString& condition, const std::function<void()>& alsoInTransaction)
{
    Database& db = m_services.db();
    Transaction tx(db);
    QVariantList params = values;
    params << code;
    // The condition is tested by the UPDATE itself, so two seats acting on
    // the same note cannot both pass it.
    const int changed = db.exec(
        QStringLiteral("UPDATE Xsfh SET %1 WHERE code = ? AND %2").arg(assignments, condition), params);
    if (changed == 0)
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Xsfh WHERE code = ?"), {code}).toInt() == 0
            ? MarkResult::Missing
            : MarkResult::NotAllowed;
    if (alsoInTransaction)
        alsoInTransaction();
    tx.commit();
    return MarkResult::Changed;
}

MarkResult NoteMarks::signBack(const QString& code, const QString& signer)
{
    const QString who = m_services.operatorSession().name + QLatin1String("");
    const QDateTime when = now();
    return write(code, QStringLiteral("sh = -1, shman = ?, shrq = ?, SignClient = ?"),
                 {who, when, signer + QLatin1String("")}, both(kNotSigned, both(kNotPaid, kNotVoid)), [&] {
                     // A note the customer signed was delivered on paper: it counts as printed.
                     m_services.db().exec(QStringLiteral("UPDATE Xsfh SET dy = -1, dyman = ?, dyrq = ? "
                                                         "WHERE code = ? AND COALESCE(dy, 0) = 0"),
                                          {who, when, code});
                 });
}

MarkResult NoteMarks::undoSignBack(const QString& code)
{
    return write(code, QStringLiteral("sh = 0, shman = NULL, shrq = NULL, SignClient = NULL"), {},
                 both(kSigned, both(kNotPaid, kNotVoid)));
}

MarkResult NoteMarks::markPaid(const QString& code)
{
    return write(code, QStringLiteral("sk = -1, skman = ?, skrq = ?"),
                 {m_services.operatorSession().name + QLatin1String(""), now()},
                 both(kNotPaid, both(kSigned, kNotVoid)));
}

MarkResult NoteMarks::undoPaid(const QString& code)
{
    return write(code, QStringLiteral("sk = 0, skman = NULL, skrq = NULL"), {}, both(kPaid, both(kSigned, kNotVoid)));
}

MarkResult NoteMarks::markVoid(const QString& code)
{
    return write(code,
                 // A void note no longer counts as printed.
                 QStringLiteral("zf = -1, zfman = ?, zfrq = ?, "
                                "dy = 0, dyman = NULL, dyrq = NULL"),
                 {m_services.operatorSession().name + QLatin1String(""), now()}, both(kNotVoid, kNotSigned));
}

MarkResult NoteMarks::undoVoid(const QString& code)
{
    return write(code, QStringLiteral("zf = 0, zfman = NULL, zfrq = NULL"), {}, both(kVoid, kNotSigned));
}

MarkResult NoteMarks::toggleSignBack(const QString& code)
{
    const QSqlRecord stored = note(code);
    if (stored.isEmpty())
        return MarkResult::Missing;
    const MarkItemState state = markMenuState(stored, false).signBack;
    if (!state.enabled)
        return MarkResult::NotAllowed;
    if (state.set)
        return undoSignBack(code);

    QString signer = QStringLiteral("");
    if (NoteEditorSettings::asksSignerName(Settings(m_services.db()))) {
        const std::optional<QString> answer =
            m_services.prompter().askText(m_parent, QStringLiteral("送货单签回"), QStringLiteral("客签人："));
        if (!answer || answer->trimmed().isEmpty())
            return MarkResult::Cancelled;
        signer = answer->trimmed();
    }
    return signBack(code, signer);
}

MarkResult NoteMarks::togglePaid(const QString& code)
{
    const QSqlRecord stored = note(code);
    if (stored.isEmpty())
        return MarkResult::Missing;
    const MarkItemState state = markMenuState(stored, false).paid;
    if (!state.enabled)
        return MarkResult::NotAllowed;
    return state.set ? undoPaid(code) : markPaid(code);
}

MarkResult NoteMarks::toggleVoid(const QString& code)
{
    const QSqlRecord stored = note(code);
    if (stored.isEmpty())
        return MarkResult::Missing;
    const MarkItemState state = markMenuState(stored, false).voided;
    if (!state.enabled)
        return MarkResult::NotAllowed;
    return state.set ? undoVoid(code) : markVoid(code);
}

} // namespace qm
