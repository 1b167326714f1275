#include "exchange/MasterImport.h"

#include "core/PinyinInitials.h"
#include "store/BillNumbering.h"
#include "store/Database.h"
#include "store/DbError.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <optional>

namespace qm::MasterImport {

namespace {

QString labelWord(const QString& label)
{
    QString word = label;
    word.remove(QLatin1Char(' '));
    word.remove(QStringLiteral("："));
    return word;
}

// A price as typed in a sheet: digits with an optional sign, point and
// thousands separators; nothing when it is not a number.
std::optional<double> numberOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

struct Row {
    QString code;
    QString name;
    QVariantList values; // the mapped optional fields, in insert order
    bool numbered = false; // the code comes from the numbering
};

} // namespace

QString autoNumber()
{
    return QStringLiteral("自动编号");
}

const QList<ImportField>& fields(ImportTarget target)
{
    static const QList<ImportField> products = {
        {QStringLiteral("code"), QStringLiteral("产品编号："), QStringLiteral("产品编号"), 50, 12},
        {QStringLiteral("name"), QStringLiteral("产品名称："), QStringLiteral("产品名称"), 100, 13},
        {QStringLiteral("spec"), QStringLiteral("规    格："), QStringLiteral("规格"), 50, 14},
        {QStringLiteral("color"), QStringLiteral("颜    色："), QStringLiteral("颜色"), 50, 25},
        {QStringLiteral("parent"), QStringLiteral("类    别："), QStringLiteral("类别"), 50, 0},
        {QStringLiteral("unit"), QStringLiteral("单    位："), QStringLiteral("单位"), 50, 15},
        {QStringLiteral("tysj"), QStringLiteral("预 售 价："), QStringLiteral("预售价"), 0, 0},
        {QStringLiteral("cbj"), QStringLiteral("成 本 价："), QStringLiteral("成本价"), 0, 0},
        {QStringLiteral("bz"), QStringLiteral("备    注："), QStringLiteral("备注"), 200, 0},
        {QStringLiteral("PicPath"), QStringLiteral("图片路径："), QString(), 255, 0},
    };
    static const QList<ImportField> customers = {
        {QStringLiteral("code"), QStringLiteral("客户编号："), QStringLiteral("客户编号"), 50, 4},
        {QStringLiteral("name"), QStringLiteral("客户名称："), QStringLiteral("客户名称"), 50, 5},
        {QStringLiteral("address"), QStringLiteral("地    址："), QStringLiteral("地址"), 80, 0},
        {QStringLiteral("tel"), QStringLiteral("电    话："), QStringLiteral("电话"), 50, 0},
        {QStringLiteral("fax"), QStringLiteral("传    真："), QStringLiteral("传真"), 50, 0},
        {QStringLiteral("contactman"), QStringLiteral("联 系 人："), QStringLiteral("联系人"), 50, 0},
        {QStringLiteral("mobilphone"), QStringLiteral("移动电话："), QStringLiteral("移动电话"), 50, 0},
        {QStringLiteral("zones"), QStringLiteral("地    区："), QStringLiteral("地区"), 50, 0},
        {QStringLiteral("simple"), QStringLiteral("付款方式："), QStringLiteral("付款方式"), 50, 26},
        {QStringLiteral("memo"), QStringLiteral("备    注："), QStringLiteral("备注"), 50, 0},
    };
    return target == ImportTarget::Products ? products : customers;
}

QString table(ImportTarget target)
{
    return target == ImportTarget::Products ? QStringLiteral("ItemCode") : QStringLiteral("Client");
}

QString noun(ImportTarget target)
{
    return target == ImportTarget::Products ? QStringLiteral("产品") : QStringLiteral("客户");
}

ColumnMap autoMatch(ImportTarget target, const QStringList& titles)
{
    ColumnMap map;
    for (const ImportField& f : fields(target)) {
        if (f.standardTitle.isEmpty())
            continue;
        const int at = int(titles.indexOf(f.standardTitle));
        if (at >= 0)
            map.insert(f.column, at);
    }
    return map;
}

MapRefusal checkMap(ImportTarget target, const ColumnMap& map)
{
    const QString n = noun(target);
    if (map.value(QStringLiteral("code"), -1) == -1)
        return {QStringLiteral("必须指定那一列为%1编号！").arg(n), QStringLiteral("code")};
    if (map.value(QStringLiteral("name"), -1) < 0)
        return {QStringLiteral("必须指定那一列为%1名称！").arg(n), QStringLiteral("name")};
    return {};
}

QList<SheetRow> DataRows(const QList<QStringList>& sheetRows)
{
    QList<SheetRow> rows;
    for (int i = 1; i < sheetRows.size(); ++i)
        rows.append({i + 1, sheetRows.at(i)});
    const auto blank = [](const SheetRow& r) {
        return std::all_of(r.cells.begin(), r.cells.end(), [](const QString& c) { return c.trimmed().isEmpty(); });
    };
    while (!rows.isEmpty() && blank(rows.last()))
        rows.removeLast();
    return rows;
}

Outcome run(Database& db, ImportTarget target, const ColumnMap& map, const QList<SheetRow>& rows,
            const std::function<bool(int rowNumber)>& progress, int batchSize)
{
    const QString n = noun(target);
    const QString tableName = table(target);
    const int codeColumn = map.value(QStringLiteral("code"), -1);
    const int nameColumn = map.value(QStringLiteral("name"), -1);
    const bool numbered = codeColumn == autoNumberColumn;
    const QString className = target == ImportTarget::Products ? QStringLiteral("B") : QStringLiteral("C");
    // A row without a code: numbered as a record typed by hand would be.
    const bool numberEmptyCodes = !numbered && ReadBillFlags(db, className).autoCode;

    // The optional fields mapped, in the order of the statement.
    QList<const ImportField*> optional;
    for (const ImportField& f : fields(target).mid(2))
        if (map.value(f.column, -1) >= 0)
            optional << &f;
    QStringList columns = {QStringLiteral("code"), QStringLiteral("name")};
    for (const ImportField* f : optional)
        columns << f->column;
    columns << QStringLiteral("spell") << QStringLiteral("Flags");
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tableName, columns.join(QStringLiteral(", ")),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    const ImportField& codeField = fields(target).at(0);
    const ImportField& nameField = fields(target).at(1);

    Outcome outcome;
    // Checks one row; nothing (and a failure line) when it cannot be stored.
    auto prepare = [&](int number, const QStringList& cells, QStringList& failures) -> std::optional<Row> {
        const QString tag = QStringLiteral("第【%1】行").arg(number);
        Row row;
        row.name = cells.value(nameColumn).trimmed();
        if (!numbered)
            row.code = cells.value(codeColumn).trimmed();
        if (!numbered && row.code.isEmpty() && row.name.isEmpty()) {
            failures << tag + QStringLiteral("%1编号和%1名称不能为空！").arg(n);
            return std::nullopt;
        }
        if (row.name.isEmpty()) {
            failures << tag + QStringLiteral("%1名称不能为空！").arg(n);
            return std::nullopt;
        }
        row.numbered = numbered || row.code.isEmpty();
        if (row.code.isEmpty() && !numbered && !numberEmptyCodes) {
            failures << tag + QStringLiteral("%1编号不能为空！（系统参数中%1资料不是自动编号）").arg(n);
            return std::nullopt;
        }
        for (const auto& [field, text] : {std::pair{&codeField, row.code}, std::pair{&nameField, row.name}}) {
            if (text.size() > field->maxLength) {
                failures << tag + QStringLiteral("%1超过%2个字符！").arg(labelWord(field->label)).arg(field->maxLength);
                return std::nullopt;
            }
        }
        for (const ImportField* f : optional) {
            const QString text = cells.value(map.value(f->column)).trimmed();
            if (f->maxLength == 0) {
                if (text.isEmpty()) {
                    row.values << QVariant();
                    continue;
                }
                const auto number = numberOf(text);
                if (!number) {
                    failures << tag + QStringLiteral("%1“%2”不是有效的数字！").arg(labelWord(f->label), text);
                    return std::nullopt;
                }
                row.values << *number;
            } else {
                if (text.size() > f->maxLength) {
                    failures << tag + QStringLiteral("%1超过%2个字符！").arg(labelWord(f->label)).arg(f->maxLength);
                    return std::nullopt;
                }
                row.values << text;
            }
        }
        return row;
    };

    auto store = [&](const Row& row, const QString& code) {
        QVariantList params = {code, row.name};
        params << row.values << PinyinInitials(row.name) << -1;
        db.exec(insert, params);
    };

    // The codes of `codes` some record already has, in one statement.
    auto takenAmong = [&](const QStringList& codes) {
        QSet<QString> taken;
        if (codes.isEmpty())
            return taken;
        const QString sql = QStringLiteral("SELECT code FROM %1 WHERE code IN (%2)")
                                .arg(tableName, Placeholders(int(codes.size())));
        QSqlQuery q = db.query(sql, QVariantList(codes.begin(), codes.end()));
        while (q.next())
            taken.insert(q.value(0).toString());
        return taken;
    };

    struct Batch {
        int imported = 0;
        QStringList failures;
        bool stopped = false;
        int next = 0; // the first row of the next batch
    };
    // One batch in one transaction. Plainly, the rows are inserted as they
    // come; carefully, each in a savepoint of its own, so a code another
    // seat saved in the meantime fails that row only.
    auto importBatch = [&](int begin, int end, bool carefully) {
        Batch b;
        Transaction batch(db);
        std::optional<BillCodeSequence> sequence;
        if (numbered || numberEmptyCodes)
            sequence.emplace(db, className);
        QList<std::optional<Row>> prepared;
        QStringList refusals; // a refused row's line, by the row's place in the batch
        QStringList codes;
        for (int i = begin; i < end; ++i) {
            QStringList failures;
            prepared << prepare(rows.at(i).number, rows.at(i).cells, failures);
            refusals << failures.value(0);
            if (prepared.last() && !prepared.last()->numbered)
                codes << prepared.last()->code;
        }
        QSet<QString> taken = takenAmong(codes);
        b.next = end;
        for (int i = begin; i < end; ++i) {
            const std::optional<Row>& row = prepared.at(i - begin);
            const QString tag = QStringLiteral("第【%1】行").arg(rows.at(i).number);
            if (!row) {
                b.failures << refusals.at(i - begin);
            } else if (row->numbered) {
                for (int attempt = 0;; ++attempt) {
                    try {
                        QString code = sequence->next();
                        while (taken.contains(code)) // a code an earlier row of the sheet brought
                            code = sequence->next();
                        if (carefully) {
                            Transaction one(db);
                            store(*row, code);
                            one.commit();
                        } else {
                            store(*row, code);
                        }
                        taken.insert(code);
                        break;
                    } catch (const DbError& e) {
                        // A code taken meanwhile by a record typed by hand is skipped.
                        if (!carefully || !e.isUniqueViolation() || attempt >= 200)
                            throw;
                    }
                }
                ++b.imported;
            } else if (taken.contains(row->code)) {
                b.failures << tag + QStringLiteral("重复的%1编号：").arg(n) + row->code;
            } else {
                try {
                    if (carefully) {
                        Transaction one(db);
                        store(*row, row->code);
                        one.commit();
                    } else {
                        store(*row, row->code);
                    }
                    taken.insert(row->code);
                    ++b.imported;
                } catch (const DbError& e) {
                    if (!carefully || !e.isUniqueViolation())
                        throw;
                    b.failures << tag + QStringLiteral("重复的%1编号：").arg(n) + row->code;
                }
            }
            if (progress && !progress(i + 1)) {
                b.stopped = true;
                b.next = i + 1;
                break;
            }
        }
        batch.commit();
        return b;
    };

    int number = 0;
    while (number < rows.size()) {
        const int end = std::min(int(rows.size()), number + std::max(1, batchSize));
        Batch b;
        try {
            b = importBatch(number, end, false);
        } catch (const DbError& e) {
            // Another seat saved one of the codes since they were checked:
            // the batch is done again, row by row.
            if (!e.isUniqueViolation())
                throw;
            b = importBatch(number, end, true);
        }
        outcome.imported += b.imported;
        outcome.failures << b.failures;
        number = b.next;
        if (b.stopped)
            break;
    }
    return outcome;
}

} // namespace qm::MasterImport
