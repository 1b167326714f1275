#pragma once

#include "core/Prompter.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qm {

class Services;

// Money received against one stored note ("销售收款"): the amount is added
// to what the note has received (fYFMoney) and, when the operator settles a
// note paid short or over, the rest of the balance is booked as discount
// (fYHMoney). The receivable and the balance then follow from the note's
// amount, discount and received money as in the editor. The paid mark is
// not touched: the operator sets it with its own item.
class NoteReceipt {
public:
    // How a receipt is booked.
    enum class Kind {
        Exact,   // the amount is the balance as shown
        Settle,  // "是": the difference becomes discount and the balance 0
        Advance, // "否": the balance keeps the difference, negative when paid over
    };

    struct Outcome {
        bool changed = false;
        QString code;
    };

    // `parent` is where the boxes appear.
    explicit NoteReceipt(Services& services, QWidget* parent = nullptr);

    // The moment stamped as the receipt date; the current time to the second
    // unless a test fixes it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The whole receipt on the note `code`: the zero-balance message, the
    // amount box (asked again after an amount that is not a number), the
    // settle question when the amount differs from the balance, and the
    // booking. Nothing happens for an empty code or a note no longer stored.
    // Throws DbError when the database fails (nothing is then written).
    Outcome run(const QString& code);

    // Books `amount` on the stored note in one transaction: H1/H2 keep the
    // receivable and the balance; the receipt date is now. False when no
    // stored note has that number.
    bool book(const QString& code, double amount, Kind kind);

    // The balance as the amount box shows it and as the answer is compared
    // with: the stored balance to 4 decimal places, in its shortest form
    // ("100", "99.5"), so an answer of "100.0" differs from a balance of 100.
    static QString balanceText(double balance);
    // A typed amount; none when the text is not a number.
    static std::optional<double> parseAmount(const QString& text);

    // The texts the receipt shows.
    static Prompter::Message zeroBalanceMessage();
    static Prompter::Message notANumberMessage();
    static Prompter::Message settleQuestion();
    static QString amountBoxTitle(const QString& code);

private:
    QDateTime now() const;

    Services& m_services;
    QWidget* m_parent;
    std::function<QDateTime()> m_clock;
};

} // namespace qm
