#include "masterdata/NameList.h"

#include "security/Services.h"
#include "store/Database.h"

#include <QSqlQuery>

namespace qm {

namespace {

const QString kCaption = QStringLiteral("系统信息");

QVariant pointsValue(const std::optional<double>& points)
{
    return points ? QVariant(*points) : QVariant(QMetaType::fromType<double>());
}

} // namespace

NameListKind NameListKind::productCategories()
{
    return {QStringLiteral("tProductType"), false, Rights::ProductClassAdd, Rights::ProductClassEdit,
            Rights::ProductClassDelete, QStringLiteral("产品类别")};
}

NameListKind NameListKind::pickLists()
{
    return {QStringLiteral("Options"), true, Rights::OtherDataAdd, Rights::OtherDataEdit, Rights::OtherDataDelete,
            QStringLiteral("其他资料")};
}

QString NameListStore::listStatement() const
{
    return m_kind.typed ? QStringLiteral("SELECT * FROM Options WHERE A_Type = ?")
                        : QStringLiteral("SELECT * FROM %1").arg(m_kind.table);
}

QVariantList NameListStore::listParams(const QString& type) const
{
    return m_kind.typed ? QVariantList{type} : QVariantList{};
}

std::optional<NameListRow> NameListStore::row(qint64 id) const
{
    const QString columns = m_kind.typed ? QStringLiteral("A_ID, A_Name, A_Memo, A_Scheme, A_Points")
                                         : QStringLiteral("A_ID, A_Name, A_Memo");
    QSqlQuery q = m_db.query(QStringLiteral("SELECT %1 FROM %2 WHERE A_ID = ?").arg(columns, m_kind.table), {id});
    if (!q.next())
        return std::nullopt;
    NameListRow r;
    r.id = q.value(0).toLongLong();
    r.name = q.value(1).toString();
    r.memo = q.value(2).toString();
    if (m_kind.typed) {
        r.scheme = q.value(3).toString();
        if (!q.value(4).isNull())
            r.points = q.value(4).toDouble();
    }
    return r;
}

qint64 NameListStore::insert(const QString& type, const NameListRow& r)
{
    QSqlQuery q = m_kind.typed
        ? m_db.query(QStringLiteral("INSERT INTO Options (A_Type, A_Name, A_Memo, A_Scheme, A_Points) "
                                    "VALUES (?, ?, ?, ?, ?) RETURNING A_ID"),
                     {type, r.name, r.memo, r.scheme, pointsValue(r.points)})
        : m_db.query(QStringLiteral("INSERT INTO %1 (A_Name, A_Memo) VALUES (?, ?) RETURNING A_ID").arg(m_kind.table),
                     {r.name, r.memo});
    return q.next() ? q.value(0).toLongLong() : 0;
}

void NameListStore::update(const QString& type, const NameListRow& r)
{
    if (m_kind.typed)
        m_db.exec(QStringLiteral("UPDATE Options SET A_Type = ?, A_Name = ?, A_Memo = ?, A_Scheme = ?, A_Points = ? "
                                 "WHERE A_ID = ?"),
                  {type, r.name, r.memo, r.scheme, pointsValue(r.points), r.id});
    else
        m_db.exec(QStringLiteral("UPDATE %1 SET A_Name = ?, A_Memo = ? WHERE A_ID = ?").arg(m_kind.table),
                  {r.name, r.memo, r.id});
}

void NameListStore::remove(const QList<qint64>& ids)
{
    Transaction tx(m_db);
    for (qint64 id : ids)
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE A_ID = ?").arg(m_kind.table), {id});
    tx.commit();
}

bool AddPickListValue(Database& db, const QString& type, const QString& text)
{
    if (text.trimmed().isEmpty())
        return false;
    Transaction tx(db);
    if (db.scalar(QStringLiteral("SELECT A_Name FROM Options WHERE A_Name = ? AND A_Type = ?"), {text, type})
            .isValid())
        return false;
    db.exec(QStringLiteral("INSERT INTO Options (A_Type, A_Name) VALUES (?, ?)"), {type, text});
    tx.commit();
    return true;
}

const QStringList& PickListTypes()
{
    static const QStringList types = {
        QStringLiteral("单位"),     QStringLiteral("省份"),     QStringLiteral("城市"),     QStringLiteral("颜色"),
        QStringLiteral("业务员"),   QStringLiteral("送货车号"), QStringLiteral("客户类型"), QStringLiteral("付款方式"),
        QStringLiteral("托运公司"), QStringLiteral("送货司机"), QStringLiteral("特殊符号"),
    };
    return types;
}

PickListExtras PickListExtrasFor(const QString& type)
{
    PickListExtras extras;
    extras.commission = type == u"业务员";
    extras.remark = type == u"托运公司" || type == u"特殊符号";
    if (extras.commission)
        extras.label = QStringLiteral("提成方案：");
    else if (type == u"托运公司")
        extras.label = QStringLiteral("官方网站：");
    else if (extras.remark)
        extras.label = QStringLiteral("符号含义：");
    return extras;
}

NameListController::NameListController(Services& services, NameListKind kind)
    : RecordWindowController(services, {kind.logCaption, kCaption}), m_store(services.db(), kind)
{
    setRight(Command::Add, kind.add);
    setRight(Command::Edit, kind.edit);
    setRight(Command::Remove, kind.remove);
}

bool NameListController::prepareAdd(QWidget* window)
{
    if (!checkRight(Command::Add, window))
        return false;
    m_returnId = m_currentId.value_or(0);
    m_editedId = 0;
    return true;
}

bool NameListController::prepareEdit(QWidget* window)
{
    if (!m_currentId || !checkRight(Command::Edit, window))
        return false;
    m_returnId = *m_currentId;
    m_editedId = *m_currentId;
    return true;
}

bool NameListController::saveRecord(QWidget* window)
{
    NameListRow row = m_form();
    if (row.name.trimmed().isEmpty()) {
        prompter().inform(window, QStringLiteral("名称不能为空！"), kCaption);
        return false;
    }
    if (isAdding()) {
        m_returnId = m_store.insert(m_type, row);
    } else {
        row.id = m_editedId;
        m_store.update(m_type, row);
        m_returnId = m_editedId;
    }
    return true;
}

std::optional<Prompter::Message> NameListController::cancelQuestion() const
{
    return Prompter::Message{QStringLiteral("您确定要取消修改吗？"), kCaption, Prompter::Icon::Question,
                             Prompter::Buttons::OkCancel, Prompter::Answer::Ok};
}

bool NameListController::removeRecords(QWidget* window)
{
    if (!checkRight(Command::Remove, window) || !m_currentId)
        return false;
    const QList<qint64> chosen = m_chosenIds ? m_chosenIds() : QList<qint64>();
    QList<qint64> ids;
    if (chosen.size() < 2) {
        if (!prompter().confirm(window, QStringLiteral("你确定要删除当前记录吗？"), kCaption, Prompter::Answer::No))
            return false;
        ids << *m_currentId;
    } else {
        if (!prompter().confirm(window, QStringLiteral("您确定将所选择的数据删除? 注意：删除后不可恢复！"), kCaption,
                                Prompter::Answer::No))
            return false;
        ids = chosen;
    }
    m_store.remove(ids);
    return true;
}

} // namespace qm
