#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <Qt>

namespace qm {

// What a column holds decides how its cells are shown and how a filter on it
// compares. Auto takes the kind from the values the query returns.
enum class ColumnKind { Auto, Text, Number, Integer, YesNo, Date, DateTime };

// One column of a grid, addressed by the name of the field it shows.
struct GridColumn {
    QString field;
    // "上|下" gives a two-level title; empty shows the field name.
    QString title;
    ColumnKind kind = ColumnKind::Auto;
    // Number mask for the cells ("#,##0.00") and for the footer.
    QString displayMask;
    QString footerMask;
    // Empty: numbers right, yes/no centred, everything else left.
    Qt::Alignment alignment = {};
    // Initial width in pixels; 0 keeps the grid's default.
    int width = 0;
    bool visible = true;

    QString shownTitle() const { return title.isEmpty() ? field : title; }
};

// The text a cell shows: numbers through the mask, yes/no (-1/0) as a check
// mark, dates as yyyy-MM-dd, date-times as yyyy-MM-dd HH:mm:ss.
QString FormatCellValue(const QVariant& value, ColumnKind kind, const QString& mask = {});

// The kind a value of this type suggests (Auto columns).
ColumnKind KindOfType(QMetaType type);

Qt::Alignment DefaultAlignment(ColumnKind kind);

// The mark a yes/no cell shows for "yes".
inline QString YesMark() { return QStringLiteral("√"); }

} // namespace qm
