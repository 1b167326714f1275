#pragma once

// The goals speak of a path's time as a multiple of its baseline in the same
// run: this reporter prints the usual table and then those multiples.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qm::bench {

class BaselineRatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of {benchmark, its baseline}, by full name ("BM_SaveNewNote/50").
    explicit BaselineRatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : m_pairs(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            // Repetitions: the mean of them.
            Sum& s = m_times[run.benchmark_name()];
            s.total += run.GetAdjustedRealTime();
            ++s.count;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [path, baseline] : m_pairs) {
            const auto p = m_times.find(path);
            const auto b = m_times.find(baseline);
            if (p == m_times.end() || b == m_times.end() || b->second.mean() <= 0)
                continue;
            std::printf("%-44s %6.2f x %s (wall time)\n", path.c_str(), p->second.mean() / b->second.mean(),
                        baseline.c_str());
        }
        std::fflush(stdout);
    }

private:
    struct Sum {
        double total = 0;
        int count = 0;
        double mean() const { return count ? total / count : 0; }
    };
    std::vector<std::pair<std::string, std::string>> m_pairs;
    std::map<std::string, Sum> m_times;
};

} // namespace qm::bench
