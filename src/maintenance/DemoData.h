#pragma once

#include <QDate>
#include <functional>
#include <vector>

namespace qm {

class Database;

// A realistic demo set for a new installation, and large note volumes for
// benchmarks: customers, categorised products, customer quotations and notes
// with lines over the past months, some printed, signed back, paid or void.
struct DemoDataOptions {
    int notes = 200;         // notes to generate
    int linesPerNote = 0;    // 0: between 1 and 8 lines each; else exactly this many
    // The catalogue: the demo firm's 50 products and 20 customers, or this
    // many (variants and branches of those) when more are asked for.
    int products = 0;
    int customers = 0;
    QDate today = QDate::currentDate();
    unsigned seed = 20261213; // the same options give the same data
    // Called now and then with the notes written so far.
    std::function<void(int done, int total)> progress;
};

// How many notes fall on one day of the generated period.
struct DemoDay {
    QDate day;
    int notes = 0;
};

class DemoData {
public:
    // No calendar month gets more notes than its four-digit sequence can number.
    static constexpr int kMaxNotesPerMonth = 9999;

    // True when the database holds no customers, products or notes yet.
    static bool isEmpty(Database& db);
    // Writes the set in one transaction. Throws DbError.
    static void generate(Database& db, const DemoDataOptions& options);
    // The days the notes of `generate` fall on, oldest first, with their
    // counts: about notes / 250 days (at least 120, at most three years, more
    // only when the months would otherwise overflow) ending at `today`,
    // weekdays busier than weekends and business growing over time.
    static std::vector<DemoDay> planDays(const DemoDataOptions& options);
};

} // namespace qm
