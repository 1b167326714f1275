#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qm {

// Reads the sheets of a workbook as text cells, for the imports: .xlsx
// (streamed from the archive), .xls and .csv (UTF-8 with or without BOM, or
// GB18030 as Chinese spreadsheet programs write it). Numbers come as their
// shortest exact text ("12.5", "0012" stays text when stored as text), dates
// as yyyy-MM-dd (with " hh:mm:ss" when they hold a time), booleans as
// "TRUE"/"FALSE", merged cells as their top-left value in every cell.
class SpreadsheetReader {
public:
    // What went wrong, in Chinese, for the operator; nothing when it opened.
    static std::unique_ptr<SpreadsheetReader> open(const QString& path, QString* error);
    virtual ~SpreadsheetReader() = default;

    virtual QStringList sheetNames() const = 0;

    // Calls `row` for every row of the sheet in order, the first (the
    // titles) included, with its cells (trailing empty cells dropped; empty
    // rows are passed as empty lists). `row` returns false to stop. Returns
    // false with `error` set when the sheet cannot be read.
    using RowHandler = std::function<bool(int rowNumber, const QStringList& cells)>;
    virtual bool readRows(int sheet, const RowHandler& row, QString* error) const = 0;

    // All rows of a sheet at once (small sheets, tests).
    std::optional<QList<QStringList>> rows(int sheet, QString* error) const;
};

} // namespace qm
