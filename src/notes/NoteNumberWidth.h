#pragma once

#include <QFontMetrics>
#include <QString>

namespace qm {

// Room for a whole note number ("XSD-20261213-0001"), with two digits to
// spare for a longer prefix or sequence. The last digits are what tells two
// notes apart, so a box or column that shows a number never cuts them.
inline int NoteNumberTextWidth(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("XSD-20261213-000100"));
}

} // namespace qm
