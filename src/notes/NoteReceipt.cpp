#include "notes/NoteReceipt.h"

#include "notes/NoteArithmetic.h"
#include "notes/NoteDraft.h"
#include "security/Services.h"
#include "store/Database.h"

#include <QSqlQuery>
#include <cmath>

namespace qm {

namespace {

const QString kTotal = QStringLiteral("Total");
const QString kDiscount = QStringLiteral("fYHMoney");
const QString kReceived = QStringLiteral("fYFMoney");
const QString kReceivable = QStringLiteral("fYSMoney");
const QString kBalance = QStringLiteral("fWSMoney");

} // namespace

NoteReceipt::NoteReceipt(Services& services, QWidget* parent) : m_services(services), m_parent(parent) {}

QDateTime NoteReceipt::now() const
{
    if (m_clock)
        return m_clock();
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

QString NoteReceipt::balanceText(double balance)
{
    // A balance is a difference of money amounts and may carry binary noise
    // (100.3 − 100.1 is 0.20000000000000284): the operator must see 0.2, and
    // a note settled to within noise counts as having nothing left to pay.
    const double rounded = FourPlaces(balance);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'g', 15);
}

std::optional<double> NoteReceipt::parseAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

Prompter::Message NoteReceipt::zeroBalanceMessage()
{
    return {QStringLiteral("该单应收余额为零，无法收款。"), QStringLiteral("提示"), Prompter::Icon::Information,
            Prompter::Buttons::Ok, Prompter::Answer::Ok};
}

Prompter::Message NoteReceipt::notANumberMessage()
{
    return {QStringLiteral("请输入正确的数字金额！"), QStringLiteral("提示"), Prompter::Icon::Information,
            Prompter::Buttons::Ok, Prompter::Answer::Ok};
}

Prompter::Message NoteReceipt::settleQuestion()
{
    return {QStringLiteral("应收金额与本次收款金额不符，是否结清？\r\r按【是】结清，【否】转预付款，【取消】不做修改。"),
            QStringLiteral("提示"), Prompter::Icon::Warning, Prompter::Buttons::YesNoCancel, Prompter::Answer::Yes};
}

QString NoteReceipt::amountBoxTitle(const QString& code)
{
    return QStringLiteral("单号[") + code + QStringLiteral("]收款");
}

NoteReceipt::Outcome NoteReceipt::run(const QString& code)
{
    Outcome outcome;
    outcome.code = code;
    if (code.isEmpty())
        return outcome;
    Database& db = m_services.db();
    Prompter& prompter = m_services.prompter();
    for (;;) {
        // Read afresh on every round: another seat may have booked money meanwhile.
        QSqlQuery q = db.query(QStringLiteral("SELECT fWSMoney FROM Xsfh WHERE code = ?"), {code});
        if (!q.next())
            return outcome;
        const QString balance = balanceText(q.value(0).toDouble());
        if (balance == QLatin1String("0")) {
            prompter.ask(m_parent, zeroBalanceMessage());
            return outcome;
        }
        const std::optional<QString> answer =
            prompter.askText(m_parent, amountBoxTitle(code), QStringLiteral("本次收款："), balance);
        if (!answer)
            return outcome;
        const std::optional<double> amount = parseAmount(*answer);
        if (!amount) {
            prompter.ask(m_parent, notANumberMessage());
            continue;
        }
        Kind kind = Kind::Exact;
        if (answer->trimmed() != balance) {
            switch (prompter.ask(m_parent, settleQuestion())) {
            case Prompter::Answer::Yes:
                kind = Kind::Settle;
                break;
            case Prompter::Answer::No:
                kind = Kind::Advance;
                break;
            default:
                return outcome;
            }
        }
        outcome.changed = book(code, *amount, kind);
        return outcome;
    }
}

bool NoteReceipt::book(const QString& code, double amount, Kind kind)
{
    Database& db = m_services.db();
    Transaction tx(db);
    // The row stays locked until the commit, so a receipt booked at another
    // seat at the same moment is added to, not overwritten.
    QString select = QStringLiteral("SELECT Total, fYHMoney, fYFMoney, fYSMoney, fWSMoney FROM Xsfh WHERE code = ?");
    if (db.dialect().isPostgres())
        select += QStringLiteral(" FOR UPDATE");
    QSqlQuery q = db.query(select, {code});
    if (!q.next())
        return false;

    NoteDraft draft;
    NoteHeader& h = draft.header();
    const QString columns[] = {kTotal, kDiscount, kReceived, kReceivable, kBalance};
    for (int i = 0; i < 5; ++i)
        h.setRaw(columns[i], q.value(i));
    q.finish();

    // The editor's header rules do the rest: the received money changes the
    // balance, the discount changes the receivable and then the balance.
    draft.setEditing(true);
    draft.storeHeaderField(kReceived, h.number(kReceived) + amount);
    if (kind == Kind::Settle) {
        // What is still open after this payment (negative when paid over)
        // becomes discount, which leaves nothing open.
        draft.storeHeaderField(kDiscount, h.number(kDiscount) + h.number(kBalance));
    }

    // The receipt date says when money last came in; an advance is money
    // that came in too.
    db.exec(QStringLiteral("UPDATE Xsfh SET fYFMoney = ?, fYHMoney = ?, fYSMoney = ?, fWSMoney = ?, skrq = ? "
                           "WHERE code = ?"),
            {h.value(kReceived), h.value(kDiscount), h.value(kReceivable), h.value(kBalance), now(), code});
    tx.commit();
    return true;
}

} // namespace qm
