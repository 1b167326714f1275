#include "masterdata/MasterRecordController.h"

#include "core/PinyinInitials.h"
#include "masterdata/NameList.h"
#include "security/Services.h"
#include "store/Database.h"
#include "store/Settings.h"

namespace qm {

namespace {

const QString kSystemInfo = QStringLiteral("系统信息");
const QString kNotice = QStringLiteral("提示");
const QString kEmptyList = QStringLiteral("数据记录为空，操作无效！");

QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x3000));
    return text;
}

} // namespace

MasterRecordController::MasterRecordController(Services& services, MasterRecordKind kind)
    : RecordWindowController(services, {kind.logCaption, kSystemInfo}),
      m_store(services.db(), kind),
      m_quotationStore(services.db(), kind.quotationKey)
{
    setRight(Command::Add, kind.add);
    setRight(Command::Edit, kind.edit);
    setRight(Command::Remove, kind.remove);
}

void MasterRecordController::loadOptions()
{
    Database& db = services().db();
    m_options.numbering = ReadBillFlags(db, kind().numberingClass);
    const Settings settings(db);
    m_options.newestFirst = settings.text(kind().quotationOrderSetting) == u"Y";
    m_options.showQuotations = settings.text(1143) == u"Y";
    m_options.showCost = settings.text(1121) != u"N";
}

void MasterRecordController::storeQuotationOrder()
{
    Settings(services().db()).set(kind().quotationOrderSetting,
                                  m_options.newestFirst ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString MasterRecordController::word(int number) const
{
    return withoutBlanks(m_services.words().word(number));
}

bool MasterRecordController::isRequired(const QString& column) const
{
    for (const RequiredField& f : kind().required)
        if (f.column == column)
            return m_services.words().required(f.word);
    return false;
}

BoundStatement MasterRecordController::listStatement(const QStringList& searchTexts) const
{
    const OperatorSession& op = m_services.operatorSession();
    const QString salesman = !kind().salesmanField.isEmpty() && op.lookSell ? op.name : QString();
    return m_store.listStatement(searchTexts, salesman);
}

bool MasterRecordController::codeEditable() const
{
    if (!isEditing())
        return false;
    if (isAdding())
        return !m_options.numbering.autoCode;
    return m_options.numbering.allowEdit;
}

bool MasterRecordController::prepareAdd(QWidget* window)
{
    if (!checkRight(Command::Add, window))
        return false;
    m_oldCode.clear();
    m_refusedField.clear();
    m_newRecord.clear();
    m_newRecord.insert(kind().flagField, true);
    const OperatorSession& op = services().operatorSession();
    if (!kind().salesmanField.isEmpty() && !op.lock)
        m_newRecord.insert(kind().salesmanField, op.name);
    if (m_options.numbering.autoCode)
        m_newRecord.insert(QStringLiteral("code"), NextBillCode(services().db(), NumberingRestartSetting(),
                                                                kind().numberingClass, kind().table));
    return true;
}

bool MasterRecordController::prepareEdit(QWidget* window)
{
    if (!checkRight(Command::Edit, window))
        return false;
    if (!hasCurrent()) {
        prompter().inform(window, kEmptyList, kSystemInfo);
        return false;
    }
    m_oldCode = m_currentCode;
    m_refusedField.clear();
    return true;
}

bool MasterRecordController::refuse(QWidget* window, const QString& field, const QString& text)
{
    m_refusedField = field;
    prompter().inform(window, text, kSystemInfo);
    return false;
}

QString MasterRecordController::logDetail(const QString& code, const QString& name) const
{
    return texts().logCaption + kind().logCodeWord + code + kind().logNameWord + name;
}

bool MasterRecordController::saveRecord(QWidget* window)
{
    m_refusedField.clear();
    MasterRecord record = m_form();
    // A record saved without a mnemonic code gets the initials of its name,
    // however the name came into the box.
    const QString spellField = kind().spellField;
    if (!spellField.isEmpty() && record.value(spellField).toString().trimmed().isEmpty())
        record.insert(spellField, PinyinInitials(record.value(QStringLiteral("name")).toString()));
    for (const RequiredField& f : kind().required) {
        if (services().words().required(f.word) && record.value(f.column).toString().trimmed().isEmpty())
            return refuse(window, f.column, word(f.word) + QStringLiteral("不能为空！"));
    }
    const QString code = record.value(QStringLiteral("code")).toString();
    const QString name = record.value(QStringLiteral("name")).toString();
    const bool numbered = isAdding() && m_options.numbering.autoCode;
    if (!numbered && m_store.codeTaken(code, m_oldCode))
        return refuse(window, QStringLiteral("code"), kind().duplicateMessage);

    if (numbered) {
        // Another seat may have taken the number shown meanwhile: the record
        // then gets the next free one.
        m_savedCode = m_store.insertNumbered(record, [&](const QString& used) {
            services().writeLog(QStringLiteral("新增"), logDetail(used, name));
        });
    } else if (isAdding()) {
        m_store.insert(record, [&] { services().writeLog(QStringLiteral("新增"), logDetail(code, name)); });
        m_savedCode = code;
    } else {
        m_store.update(m_oldCode, record, [&] { services().writeLog(QStringLiteral("修改"), logDetail(code, name)); });
        m_savedCode = code;
    }
    return true;
}

std::optional<Prompter::Message> MasterRecordController::cancelQuestion() const
{
    return Prompter::Message{QStringLiteral("您确定要取消修改吗？"), kSystemInfo, Prompter::Icon::Question,
                             Prompter::Buttons::OkCancel, Prompter::Answer::Ok};
}

bool MasterRecordController::removeRecords(QWidget* window)
{
    if (!checkRight(Command::Remove, window))
        return false;
    if (!hasCurrent()) {
        prompter().inform(window, kEmptyList, kSystemInfo);
        return false;
    }
    const QList<ListedRecord> chosen = m_chosen ? m_chosen() : QList<ListedRecord>();
    const bool many = chosen.size() >= 2;
    if (!prompter().confirm(window, many ? kind().removeManyQuestion : kind().removeOneQuestion, kSystemInfo,
                            Prompter::Answer::No))
        return false;
    if (!many) {
        removeOne(window, m_currentCode, m_currentName);
        return true;
    }
    // Each record on its own: one that notes use says so, the others go.
    for (const ListedRecord& r : chosen)
        removeOne(window, r.first, r.second);
    return true;
}

void MasterRecordController::removeOne(QWidget* window, const QString& code, const QString& name)
{
    const RemoveOutcome outcome = m_store.removeUnused(
        code, [&] { services().writeLog(QStringLiteral("删除"), logDetail(code, name)); });
    if (outcome == RemoveOutcome::Used)
        prompter().warn(window,
                        kind().usedCodeWord + code + kind().usedNameWord + name +
                            QStringLiteral("，已发生业务单据来往，不能被删除！"),
                        kNotice);
}

void MasterRecordController::modeEntered(Mode mode)
{
    if (mode == Mode::Browse)
        m_newRecord.clear();
}

QString MasterRecordController::spellAfterNameChange(const QString& name, const QString& previousName,
                                                    const QString& spell)
{
    const bool follows = spell.trimmed().isEmpty() || (!previousName.isEmpty() && spell == PinyinInitials(previousName));
    return follows ? PinyinInitials(name) : spell;
}

std::optional<QString> MasterRecordController::askSpell(QWidget* window, const QString& name)
{
    if (!prompter().confirm(window, QStringLiteral("您确定要更新当前%1的助记码吗？").arg(kind().noun), kNotice))
        return std::nullopt;
    return PinyinInitials(name);
}

bool MasterRecordController::refreshAllSpells(QWidget* window, const BoundStatement& list)
{
    if (!prompter().confirm(window, QStringLiteral("您确定要更新所有%1的助记码吗？").arg(kind().noun), kNotice))
        return false;
    m_store.refreshSpells(list);
    prompter().inform(window, QStringLiteral("更新成功！"), kNotice);
    return true;
}

bool MasterRecordController::growPickList(const QString& column, const QString& text)
{
    for (const PickListField& f : kind().pickLists) {
        if (f.column != column)
            continue;
        return f.type.isEmpty() ? AddProductCategory(services().db(), text)
                                : AddPickListValue(services().db(), f.type, text);
    }
    return false;
}

bool MasterRecordController::beginQuotationAdd(QWidget* window)
{
    if (!requireRight(kind().add, window))
        return false;
    if (!hasCurrent()) {
        prompter().inform(window, QStringLiteral("当前没有") + nounWord() + QStringLiteral("记录可报价，操作无效！"),
                          kNotice);
        return false;
    }
    if (m_quotations.isEditing())
        return false;
    m_quotations.beginEdit(true);
    return true;
}

bool MasterRecordController::beginQuotationEdit(QWidget* window)
{
    if (!requireRight(kind().edit, window))
        return false;
    if (m_quotations.rowCount() == 0) {
        prompter().inform(window, QStringLiteral("报价表记录为空，操作无效！"), kNotice);
        return false;
    }
    m_quotations.beginEdit(false);
    return true;
}

bool MasterRecordController::removeAllQuotations(QWidget* window)
{
    if (!requireRight(kind().remove, window))
        return false;
    if (!hasCurrent()) {
        prompter().inform(window, QStringLiteral("当前没有") + nounWord() + QStringLiteral("记录，操作无效！"), kNotice);
        return false;
    }
    if (!prompter().confirm(window,
                            QStringLiteral("您确定要删除") + nounWord() + QStringLiteral("编号“") + m_currentCode +
                                kind().removeQuotationsTail,
                            kNotice))
        return false;
    m_quotationStore.removeAll(m_currentCode);
    showQuotations();
    return true;
}

bool MasterRecordController::saveQuotations(QWidget* window)
{
    // A price of 0 would be offered on the next note as it is: asked first.
    const QList<QuotationRow> zero = m_quotations.pendingAtZero();
    if (!zero.isEmpty()) {
        const bool customerWindow = kind().quotationKey == u"fCCode";
        QStringList names;
        for (const QuotationRow& r : zero)
            names << QStringLiteral("“%1”").arg(customerWindow ? r.productName : r.customerName);
        if (!prompter().confirm(window,
                                names.join(QStringLiteral("、")) + QStringLiteral("的报价为0.00，确定要保存吗？"),
                                kNotice, Prompter::Answer::No))
            return false;
    }
    m_quotations.save(m_quotationStore);
    return true;
}

void MasterRecordController::cancelQuotations()
{
    m_quotations.cancel();
    showQuotations();
}

void MasterRecordController::showQuotations()
{
    m_quotations.show(hasCurrent() ? m_quotationStore.list(m_currentCode, m_options.newestFirst, m_quotationFilters)
                                   : QList<QuotationRow>());
}

bool MasterRecordController::setQuotationFilters(const QList<GridFilter>& filters, QString* error)
{
    if (m_quotations.isEditing()) {
        if (error)
            *error = QStringLiteral("请先保存或撤销报价的修改。");
        return false;
    }
    if (!m_quotationStore.filterCondition(filters, error))
        return false;
    m_quotationFilters = filters;
    showQuotations();
    return true;
}

QuotationRow MasterRecordController::quotationWith(const MasterRecord& current, const QSqlRecord& other) const
{
    // The record of the window on its side, the picked one on the other.
    const bool customerWindow = kind().quotationKey == u"fCCode";
    auto mine = [&](const char* field) { return current.value(QString::fromLatin1(field)).toString(); };
    auto theirs = [&](const char* field) { return other.value(QString::fromLatin1(field)).toString(); };
    auto product = [&](const char* field) { return customerWindow ? theirs(field) : mine(field); };
    auto customer = [&](const char* field) { return customerWindow ? mine(field) : theirs(field); };
    QuotationRow q;
    q.customerCode = customer("code");
    q.customerName = customer("name");
    q.productCode = product("code");
    q.productName = product("name");
    q.spec = product("spec");
    q.color = product("color");
    q.type = product("parent");
    q.unit = product("unit");
    // A new quotation starts at the product's list price.
    q.price = customerWindow ? other.value(QStringLiteral("tysj")).toDouble()
                             : current.value(QStringLiteral("tysj")).toDouble();
    q.date = QDateTime(QDate::currentDate(), QTime(0, 0));
    return q;
}

} // namespace qm
