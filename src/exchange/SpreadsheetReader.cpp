#include "exchange/SpreadsheetReader.h"

namespace qm {

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString& path, QString* error)
{
    if (error)
        *error = QStringLiteral("无法读取文件“%1”。").arg(path);
    return nullptr;
}

std::optional<QList<QStringList>> SpreadsheetReader::rows(int sheet, QString* error) const
{
    QList<QStringList> result;
    if (!readRows(sheet, [&result](int, const QStringList& cells) { result << cells; return true; }, error))
        return std::nullopt;
    return result;
}

} // namespace qm
