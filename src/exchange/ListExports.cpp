#include "exchange/ListExports.h"

#include "exchange/SqlRowSource.h"
#include "masterdata/MasterRecordKind.h"
#include "masterdata/MasterRecordStore.h"
#include "notes/NoteListLayout.h"
#include "store/Database.h"
#include "store/DisplaySettings.h"

namespace qm {

namespace {

QStringList FieldsOf(const QList<GridColumn>& columns)
{
    QStringList fields;
    for (const GridColumn& c : columns)
        fields << c.field;
    return fields;
}

} // namespace

QList<SheetColumn> SheetColumnsOf(const QList<GridColumn>& columns)
{
    QList<SheetColumn> result;
    for (const GridColumn& c : columns)
        result.append({c.shownTitle(), c.kind, c.displayMask, c.footerMask});
    return result;
}

bool ExportNoteList(Database& db, const NoteListConditions& conditions, const QString& moneyMask,
                    const QString& path, QString* error)
{
    const QList<GridColumn> columns = NoteListColumns();
    SheetTable table;
    table.title = QStringLiteral("送货单管理");
    table.columns = SheetColumnsOf(columns);
    // The amounts as the note window shows them.
    for (SheetColumn& c : table.columns)
        if (c.kind == ColumnKind::Number)
            c.mask = c.footerMask = moneyMask;

    const NoteListTotals totals = QueryNoteListTotals(db, conditions);
    const QList<QPair<QString, QVariant>> footer = NoteListFooter(totals);
    QStringList texts;
    for (const GridColumn& c : columns) {
        QString text;
        for (const auto& [field, value] : footer)
            if (field.compare(c.field, Qt::CaseInsensitive) == 0)
                text = FormatCellValue(value, ColumnKind::Auto,
                                       NoteListSummedFields().contains(field, Qt::CaseInsensitive) ? moneyMask : QString());
        texts << text;
    }
    table.footers << texts;

    const NoteListStatement statement = BuildNoteListStatement(db.dialect(), conditions);
    SqlRowSource rows(db, statement.sql(), statement.params, FieldsOf(columns));
    return SpreadsheetWriter::write(path, table, rows, error);
}

bool ExportMasterRecords(Database& db, const MasterRecordKind& kind, const DisplayFormats& formats,
                         const QString& path, QString* error)
{
    const bool products = kind.table.compare(QStringLiteral("ItemCode"), Qt::CaseInsensitive) == 0;
    const QList<GridColumn> columns = products ? ProductListColumns() : CustomerListColumns();
    SheetTable table;
    table.title = products ? QStringLiteral("产品资料管理") : QStringLiteral("客户资料管理");
    table.columns = SheetColumnsOf(columns);
    // The masks the product window's grid shows these columns with.
    for (int j = 0; j < columns.size(); ++j) {
        const QString& field = columns.at(j).field;
        if (field.compare(QLatin1String("tysj"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("cbj"), Qt::CaseInsensitive) == 0)
            table.columns[j].mask = formats.price;
        else if (field.compare(QLatin1String("UnitWeight"), Qt::CaseInsensitive) == 0)
            table.columns[j].mask = formats.unitWeight;
    }
    const BoundStatement list = MasterRecordStore(db, kind).listStatement({});
    SqlRowSource rows(db, list.sql, list.params, FieldsOf(columns));
    return SpreadsheetWriter::write(path, table, rows, error);
}


} // namespace qm
