#include "notes/NoteSaver.h"

#include "core/NumberFormat.h"
#include "notes/NoteDraft.h"
#include "notes/NoteEditorSettings.h"
#include "notes/NoteLineStore.h"
#include "security/Services.h"
#include "store/BillNumbering.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/Settings.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace qm {

namespace {

double fourPlaces(double value)
{
    return RoundMoneyToFormat(value, QStringLiteral("0.0000"));
}

// The header boxes that may be required, in the order they are checked,
// with the field word that names them.
struct RequiredField {
    const char* column;
    int word;
};
constexpr RequiredField kRequired[] = {
    {"code", 2},     {"clientname", 5}, {"address", 6},    {"payment", 26},   {"postname", 36},
    {"handman", 10}, {"CarNumber", 7},  {"ContractNo", 9}, {"bz", 23},
};

QStringList headerColumns()
{
    QStringList columns = NoteHeader::columnNames();
    columns.removeIf([](const QString& c) { return c.compare(QLatin1String("sid"), Qt::CaseInsensitive) == 0; });
    return columns;
}

// Yes/no columns are never empty: a mark not set is 0.
bool isYesNo(const QString& column)
{
    for (const TableDef& t : mainTables())
        if (qstrcmp(t.name, "Xsfh") == 0)
            for (const ColumnDef& c : t.columns)
                if (c.type == ColumnType::YesNo && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                    return true;
    return false;
}

QVariantList headerValues(const NoteHeader& header, const QStringList& columns)
{
    QVariantList values;
    for (const QString& c : columns) {
        const QVariant v = header.value(c);
        values << ((v.isNull() && isYesNo(c)) ? QVariant(0) : v);
    }
    return values;
}

} // namespace

namespace {

// The unpaid, valid notes of a customer: the notes a debt sums.
// Written as the index IX_Xsfh_debt is, so the engines read the sums from it.
const QString kUnpaidNotes = QStringLiteral("FROM Xsfh WHERE sk = 0 AND zf = 0 AND clientcode = ?");

// The figures of a note of a customer with this limit and opening balance,
// when `unpaidBefore` is owed on the customer's notes before it. An empty
// limit or opening balance is 0 (the queries read them so).
DebtFigures debtFigures(double creditLimit, double opening, double unpaidBefore, double noteAmount, double received)
{
    DebtFigures debt;
    debt.creditLimit = creditLimit;
    if (creditLimit <= 0)
        return debt;
    debt.limited = true;
    debt.noteAmount = fourPlaces(noteAmount);
    debt.received = fourPlaces(received);
    debt.previousDebt = fourPlaces(unpaidBefore + opening);
    debt.accumulatedDebt = fourPlaces(debt.previousDebt + debt.noteAmount - debt.received);
    return debt;
}

} // namespace

DebtFigures UpdateDebtVariables(Database& db, const NoteDraft& draft)
{
    const NoteHeader& h = draft.header();
    QSqlQuery client = db.query(QStringLiteral("SELECT COALESCE(Credit, 0), COALESCE(fBeginMoney, 0) FROM Client "
                                               "WHERE Flags = -1 AND name = ?"),
                                {h.text(QStringLiteral("clientname"))});
    if (!client.next())
        return {};
    const double creditLimit = client.value(0).toDouble();
    if (creditLimit <= 0)
        return debtFigures(creditLimit, 0, 0, 0, 0);

    QString sql = QStringLiteral("SELECT SUM(fWSMoney) ") + kUnpaidNotes + QStringLiteral(" AND code <> ?");
    // Texts are bound as texts even when empty: a NULL would match nothing.
    QVariantList params{h.text(QStringLiteral("clientcode")) + QLatin1String(""),
                        h.text(QStringLiteral("code")) + QLatin1String("")};
    const qint64 sid = h.value(QStringLiteral("sid")).toLongLong();
    if (sid != 0) {
        sql += QStringLiteral(" AND sid < ?");
        params << sid;
    }
    return debtFigures(creditLimit, client.value(1).toDouble(), db.scalar(sql, params).toDouble(),
                       h.number(QStringLiteral("fYSMoney")), h.number(QStringLiteral("fYFMoney")));
}

QHash<QString, DebtFigures> StoredNoteDebts(Database& db, const QStringList& codes)
{
    struct Note {
        QString code;
        qint64 sid = 0;
        double creditLimit = 0, opening = 0, noteAmount = 0, received = 0;
    };
    // The notes of customers with a limit, by the customer's code as the
    // note stores it (codes differing in case only make two groups, each
    // summing the same notes: the database compares them).
    QHash<QString, QList<Note>> byCustomer;
    QHash<QString, DebtFigures> debts;
    // Driven from the notes: a cross join keeps SQLite from reading every
    // note of each customer instead.
    for (int i = 0; i < codes.size(); i += kInListChunk) {
        const QStringList chunk = codes.mid(i, kInListChunk);
        const QVariantList bound(chunk.begin(), chunk.end());
        QSqlQuery q = db.query(
            QStringLiteral("SELECT a.code, a.clientcode, a.sid, a.fYSMoney, a.fYFMoney, COALESCE(c.Credit, 0), "
                           "COALESCE(c.fBeginMoney, 0) "
                           "FROM Xsfh a CROSS JOIN Client c WHERE c.Flags = -1 AND c.name = a.clientname "
                           "AND a.code IN (%1)")
                .arg(Placeholders(int(chunk.size()))),
            bound);
        while (q.next()) {
            const QString code = q.value(0).toString();
            if (debts.contains(code))
                continue; // two customers of that name: the first one counts, as for one note
            Note note{code, q.value(2).toLongLong(), q.value(5).toDouble(), q.value(6).toDouble(),
                      q.value(3).toDouble(), q.value(4).toDouble()};
            debts.insert(code, debtFigures(note.creditLimit, 0, 0, 0, 0));
            if (note.creditLimit > 0)
                byCustomer[q.value(1).toString() + QLatin1String("")].append(note);
        }
    }
    for (auto it = byCustomer.begin(); it != byCustomer.end(); ++it) {
        QList<Note>& notes = it.value();
        std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.sid < b.sid; });
        const qint64 first = notes.front().sid;
        const qint64 last = notes.back().sid;
        // Owed before the customer's first note of the batch, then each
        // unpaid note up to the last one, added as the batch goes on.
        double owed = db.scalar(QStringLiteral("SELECT SUM(fWSMoney) ") + kUnpaidNotes + QStringLiteral(" AND sid < ?"),
                                {it.key(), first})
                          .toDouble();
        QSqlQuery q = db.query(QStringLiteral("SELECT sid, fWSMoney ") + kUnpaidNotes
                                   + QStringLiteral(" AND sid >= ? AND sid < ? ORDER BY sid"),
                               {it.key(), first, last});
        bool more = q.next();
        for (const Note& note : notes) {
            while (more && q.value(0).toLongLong() < note.sid) {
                owed += q.value(1).toDouble();
                more = q.next();
            }
            debts.insert(note.code,
                         debtFigures(note.creditLimit, note.opening, owed, note.noteAmount, note.received));
        }
    }
    return debts;
}

Prompter::Message CreditQuestion(const DebtFigures& d, const QString& moneyFormat)
{
    auto money = [&moneyFormat](double v) { return FormatNumber(v, moneyFormat); };
    const QString gap = QStringLiteral("\r\n\r\n");
    const QString text = QStringLiteral("该客户未收款金额已超出设定的信用额度，是否继续开单保存？") + gap
        + QStringLiteral("上次结欠：") + money(d.previousDebt) + gap + QStringLiteral("本单货款：") + money(d.noteAmount)
        + gap + QStringLiteral("本单收款：") + money(d.received) + gap + QStringLiteral("累计欠款：")
        + money(d.accumulatedDebt) + gap + QStringLiteral("信用额度：") + money(d.creditLimit) + gap
        + QStringLiteral("超出额度：") + money(d.accumulatedDebt - d.creditLimit);
    return {text, QStringLiteral("注意"), Prompter::Icon::Question, Prompter::Buttons::YesNo, Prompter::Answer::Yes};
}

void DeleteNote(Services& services, const QString& code, const QString& windowCaption)
{
    Database& db = services.db();
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM Xsfh_Content WHERE mainform = ?"), {code});
    db.exec(QStringLiteral("DELETE FROM Xsfh WHERE code = ?"), {code});
    services.writeLog(QStringLiteral("删除"), windowCaption + QStringLiteral(" 单据编号：") + code);
    tx.commit();
}

NoteSaver::NoteSaver(Services& services) : m_services(services) {}

bool NoteSaver::autoNumbering() const
{
    return ReadBillFlags(m_services.db(), QStringLiteral("A")).autoCode;
}

std::optional<NoteSaveRefusal> NoteSaver::checkRequiredFields(const NoteDraft& draft, bool numberedLater) const
{
    const FieldWords& words = m_services.words();
    for (const RequiredField& f : kRequired) {
        const QString column = QString::fromLatin1(f.column);
        if (!words.required(f.word) || (numberedLater && column == QLatin1String("code")))
            continue;
        if (!draft.header().text(column).trimmed().isEmpty())
            continue;
        QString name = words.word(f.word);
        name.remove(QLatin1Char(' '));
        return NoteSaveRefusal{{name + QStringLiteral("不能为空！"), QStringLiteral("系统信息"),
                                Prompter::Icon::Information, Prompter::Buttons::Ok, Prompter::Answer::Ok},
                               column};
    }
    return std::nullopt;
}

std::optional<NoteSaveRefusal> NoteSaver::checkDuplicateCode(const QString& typedCode, const QString& editingCode) const
{
    if (!typedCode.isEmpty()
        && !m_services.db()
                .scalar(QStringLiteral("SELECT code FROM Xsfh WHERE code = ? AND code <> ?"),
                        {typedCode, editingCode + QLatin1String("")})
                .isValid())
        return std::nullopt;
    NoteSaveRefusal refusal{{QStringLiteral("单号重复，请重新输入！"), QStringLiteral("提示"), Prompter::Icon::Information,
                             Prompter::Buttons::Ok, Prompter::Answer::Ok},
                            QStringLiteral("code")};
    if (typedCode.isEmpty()) {
        QString name = m_services.words().word(2);
        name.remove(QLatin1Char(' '));
        refusal.message.text = name + QStringLiteral("不能为空！");
        refusal.message.caption = QStringLiteral("系统信息");
    }
    return refusal;
}

namespace {

NoteSaveRefusal lineRefusal(const NoteRefusal& refused)
{
    return NoteSaveRefusal{
        {refused.text, refused.caption, Prompter::Icon::Information, Prompter::Buttons::Ok, Prompter::Answer::Ok},
        refused.focusColumn};
}

} // namespace

NoteSaveOutcome NoteSaver::save(NoteDraft& draft, const QString& editingCode, const QString& commandCaption,
                                const Ask& ask)
{
    Database& db = m_services.db();
    const bool isNew = editingCode.isEmpty();
    const bool numberedLater = isNew && autoNumbering();
    NoteSaveOutcome outcome;
    const auto refuse = [&outcome](std::optional<NoteSaveRefusal> refusal) {
        outcome.refusal = std::move(refusal);
        return outcome;
    };

    // Every check comes before any change: a refused save leaves the note in
    // the editor as it was, and the database untouched.
    if (auto refused = checkRequiredFields(draft, numberedLater))
        return refuse(refused);
    if (draft.isLineInEdit()) {
        const LinePostResult posted = draft.postLine();
        if (posted.refusal)
            return refuse(lineRefusal(*posted.refusal));
    }
    const QString typedCode = draft.header().text(QStringLiteral("code")).trimmed();
    if (!numberedLater)
        if (auto refused = checkDuplicateCode(typedCode, editingCode))
            return refuse(refused);

    // Every line that will be stored passes its checks before anything in
    // the editor changes.
    if (auto refused = draft.checkLinesForSave())
        return refuse(lineRefusal(*refused));

    // The credit question is asked with no transaction open: on SQLite an open
    // write transaction would keep every other seat from saving meanwhile.
    const bool creditCheck = NoteEditorSettings::warnsOverCreditLimit(Settings(db));
    std::optional<double> acceptedDebt; // the accumulated debt the operator agreed to
    const auto creditRefused = [&](const DebtFigures& debt) {
        if (!debt.exceedsLimit() || (acceptedDebt && debt.accumulatedDebt <= *acceptedDebt))
            return false;
        if (!ask(CreditQuestion(debt, draft.settings().moneyFormat)))
            return true;
        acceptedDebt = debt.accumulatedDebt;
        return false;
    };
    if (creditCheck) {
        // The debt of the note as it will be stored, without its unnamed
        // lines, while the editor keeps them until the operator agreed.
        std::optional<NoteDraft> stored;
        if (draft.hasUnnamedLines()) {
            stored = draft;
            stored->setObserver(nullptr);
            stored->prepareLinesForSave(typedCode);
        }
        if (creditRefused(UpdateDebtVariables(db, stored ? *stored : draft)))
            return refuse(NoteSaveRefusal{});
    }

    const std::optional<NoteRefusal> cannotFail = draft.prepareLinesForSave(typedCode);
    Q_ASSERT(!cannotFail);

    const QStringList columns = headerColumns();
    for (;;) {
        Transaction tx(db);
        // Another seat may have saved meanwhile: the number and the debt are
        // checked again where nobody else can change them.
        if (!numberedLater)
            if (auto refused = checkDuplicateCode(typedCode, editingCode))
                return refuse(refused);
        if (creditCheck) {
            const DebtFigures debt = UpdateDebtVariables(db, draft);
            if (debt.exceedsLimit() && !(acceptedDebt && debt.accumulatedDebt <= *acceptedDebt)) {
                tx.rollback();
                if (creditRefused(debt))
                    return refuse(NoteSaveRefusal{});
                continue;
            }
        }
        if (m_beforeHeader)
            m_beforeHeader(db, draft);
        QString code = typedCode;
        auto writeHeader = [&](const QString& number) {
            draft.header().setRaw(QStringLiteral("code"), number);
            if (isNew) {
                db.exec(QStringLiteral("INSERT INTO Xsfh (%1) VALUES (%2)")
                            .arg(columns.join(QStringLiteral(", ")),
                                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                        headerValues(draft.header(), columns));
            } else {
                QStringList assignments;
                for (const QString& c : columns)
                    assignments << c + QStringLiteral(" = ?");
                QVariantList values = headerValues(draft.header(), columns);
                values << editingCode;
                db.exec(
                    QStringLiteral("UPDATE Xsfh SET %1 WHERE code = ?").arg(assignments.join(QStringLiteral(", "))),
                    values);
            }
        };
        if (numberedLater)
            code = InsertWithNextCode(db, QStringLiteral("A"), QStringLiteral("xsfh"), writeHeader);
        else
            writeHeader(code);
        // A number typed from a blank form printed earlier is now used.
        ReleaseReservedCode(db, code);

        // A note whose number was changed takes all its stored lines along, not
        // only the ones typed in this edit.
        if (!isNew && code.compare(editingCode, Qt::CaseSensitive) != 0)
            db.exec(QStringLiteral("UPDATE Xsfh_Content SET mainform = ? WHERE mainform = ?"), {code, editingCode});
        LineChanges changes = draft.pendingLineChanges();
        for (NoteLine& line : changes.inserted)
            line.setRaw(QStringLiteral("mainform"), code);
        for (NoteLine& line : changes.updated)
            line.setRaw(QStringLiteral("mainform"), code);
        NoteLineStore(db).write(changes);
        m_services.writeLog(isNew ? QStringLiteral("新增") : QStringLiteral("修改"),
                            commandCaption + QStringLiteral(" 单据编号：") + code);
        const QVariant sid = db.scalar(QStringLiteral("SELECT sid FROM Xsfh WHERE code = ?"), {code});
        // A new note's lines went in in their order and are what the draft
        // holds: only their sids are read back. An edited note is read anew.
        QList<qint64> lineSids;
        if (isNew)
            lineSids = NoteLineStore(db).sids(code);
        tx.commit();

        draft.header().setRaw(QStringLiteral("sid"), sid);
        if (!isNew || !draft.markLinesStored(code, lineSids))
            draft.loadLines(NoteLineStore(db).read(code));
        outcome.saved = true;
        outcome.code = code;
        return outcome;
    }
}

} // namespace qm
