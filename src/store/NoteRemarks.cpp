/*
 * Gathers the three remark texts by setting ID, either from given rows or from the current
 * settings, and hands them to the report engine as named variables.
 */
#include "store/NoteRemarks.h"

#include "store/Settings.h"

namespace qm {

namespace {

constexpr int kNote = 1024;
constexpr int kCopies = 1025;
constexpr int kStatement = 1180;

} // namespace

NoteRemarks NoteRemarks::fromRows(const QMap<int, QString>& rows)
{
    // IDs that are absent give empty texts.
    return {rows.value(kNote), rows.value(kCopies), rows.value(kStatement)};
}

NoteRemarks NoteRemarks::load(const Settings& settings)
{
    return {settings.text(kNote), settings.text(kCopies), settings.text(kStatement)};
}

QList<QPair<QString, QString>> NoteRemarks::variables() const
{
    return {
        {QStringLiteral("送货备注"), note},
        {QStringLiteral("联色说明"), copies},
        {QStringLiteral("对账备注"), statement},
    };
}

} // namespace qm
