#pragma once

#include <QList>
#include <QString>

namespace qm::report {

// The sheets a template is laid out for, as the printer feeds them (width
// across the carriage, height along the feed). Continuous forms go by inches:
// 5.5 in and 3⅔ in long, so form after form lands where the template says.
struct PaperSize {
    QString name;  // what the designer offers: "二等分（241×139.7）"
    double width;  // mm
    double height; // mm
};

const QList<PaperSize>& StandardPaperSizes();

// The list position of the size a page has (within 0.05 mm), -1 for a size of its own.
int FindPaperSize(double width, double height);

} // namespace qm::report
