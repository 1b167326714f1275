#pragma once

#include <QString>

#include <optional>

namespace qm::report {

class ReportTemplate;

// What a template may ask of the engine. A template is data that anyone with
// the designer (or a file) can change, and list templates live in the shared
// database: one bad template must not crash or stall every seat that prints
// it. The limits sit far above anything a form needs.
struct TemplateLimits {
    static constexpr int kExpressionDepth = 64;       // parentheses, brackets, calls, signs
    static constexpr int kExpressionLength = 10000;   // characters of one text or expression
    static constexpr int kFillToRows = 999;
    static constexpr int kPages = 100;                // pages of the template itself
    static constexpr int kBandsPerPage = 500;
    static constexpr int kObjects = 20000;
    static constexpr int kCopies = 100;
    static constexpr double kLength = 10000;          // mm, any position or size
    static constexpr double kMinPaper = 10;           // mm
    static constexpr double kFontSize = 1000;         // points
    static constexpr int kJobPages = 100000;          // pages one job may make
};

// The first thing in the template beyond the limits, as the message the
// operator sees (it names the object); nothing for a sound template.
std::optional<QString> CheckTemplateLimits(const ReportTemplate& report);

// "打印页数超过 100000 页，已停止。"
QString TooManyPagesMessage();

} // namespace qm::report
