#include "notes/NoteParameters.h"

#include "notes/NoteSettings.h"
#include "security/FieldWords.h"
#include "store/NoteRemarks.h"
#include "store/SessionSettings.h"
#include "store/SettingDefinitions.h"
#include "store/SettingValue.h"
#include "store/Settings.h"

#include <algorithm>

namespace qm {

namespace {

using Form = NoteParameter::Form;

const QString kTab1 = QStringLiteral("参数设置一");
const QString kTab2 = QStringLiteral("参数设置二");
const QString kTab3 = QStringLiteral("字段显示");
const QString kTab4 = QStringLiteral("记忆与合计");
const QString kTab5 = QStringLiteral("单据格式及打印");
const QString kTab6 = QStringLiteral("送货单备注及颜色标识");

NoteParameter check(int id, const char16_t* caption, bool checked, const QString& tab, const QString& group)
{
    NoteParameter p;
    p.id = id;
    p.form = Form::Check;
    p.caption = QString::fromUtf16(caption);
    p.initial = SettingValue::fromSwitch(checked);
    p.tab = tab;
    p.group = group;
    return p;
}

NoteParameter list(int id, const char16_t* caption, const QStringList& items, int initial, const QString& tab,
                   const QString& group, const char16_t* suffix = u"")
{
    NoteParameter p;
    p.id = id;
    p.form = Form::List;
    p.caption = QString::fromUtf16(caption);
    p.suffix = QString::fromUtf16(suffix);
    p.items = items;
    p.initial = QString::number(initial);
    p.tab = tab;
    p.group = group;
    return p;
}

NoteParameter number(int id, const char16_t* caption, const char16_t* suffix, int initial, const QString& tab,
                     const QString& group)
{
    NoteParameter p;
    p.id = id;
    p.form = Form::Number;
    p.caption = QString::fromUtf16(caption);
    p.suffix = QString::fromUtf16(suffix);
    p.initial = QString::number(initial);
    // The box offers what the setting may hold.
    if (const SettingDefinition* d = SettingDefinitions::find(id)) {
        p.min = d->min;
        p.max = d->max;
    }
    p.tab = tab;
    p.group = group;
    return p;
}

NoteParameter text(int id, const char16_t* caption, const QString& tab, const QString& group)
{
    NoteParameter p;
    p.id = id;
    p.form = Form::Text;
    p.caption = QString::fromUtf16(caption);
    p.tab = tab;
    p.group = group;
    return p;
}

QStringList items(std::initializer_list<const char16_t*> texts)
{
    QStringList result;
    for (const char16_t* t : texts)
        result << QString::fromUtf16(t);
    return result;
}

QList<NoteParameter> buildTable()
{
    QList<NoteParameter> t;

    // 参数设置一
    const QString g11 = QStringLiteral("参数设置一");
    t << check(1046, u"超出信誉额度时给予提示", false, kTab1, g11)
      << check(1047, u"允许批量删除送货单(慎用)！", false, kTab1, g11)
      << check(1062, u"开单时允许手工修改单价", true, kTab1, g11)
      << check(1063, u"开单时允许手工修改金额", true, kTab1, g11)
      << check(1064, u"开单时允许手工输入单位", true, kTab1, g11)
      << check(1065, u"开单时自动更新客户资料", true, kTab1, g11)
      << check(1066, u"签回单时需要输入签收人姓名(客签)", false, kTab1, g11)
      << check(1166, u"开单时允许手工修改重量", true, kTab1, g11)
      << check(1169, u"开单时允许不输入产品名称", true, kTab1, g11)
      << check(1168, u"开单时允许不输入数量", true, kTab1, g11)
      << check(1167, u"开单时允许不输入单价", true, kTab1, g11)
      << check(1189, u"送货单打印后自动变更为已打印状态", false, kTab1, g11)
      << check(1190, u"仅送货单处于未签回状态才可进行编辑或删除", false, kTab1, g11);

    const QString g12 = QStringLiteral("其他参数");
    t << list(1011, u"产品单价来源：",
              items({u"0.标准价格法(预设售价)", u"1.最近价格法(当前客户最近售价)", u"2.最近价格法(产品最近售价)",
                     u"3.客户报价法(取客户最近报价)"}),
              1, kTab1, g12)
      << list(1091, u"  业务员来源：",
              items({u"0.不跳出业务员", u"1.自动跳出客户上次业务员", u"2.自动跳出上次业务员(不分客户)"}), 0,
              kTab1, g12)
      << list(1092, u"送货单总备注：",
              items({u"0.不跳出备注", u"1.自动跳出客户上次备注", u"2.自动跳出上次备注(不分客户)",
                     u"3.自动提取客户资料中的备注"}),
              0, kTab1, g12)
      << list(1067, u"送货单保存后：", items({u"0.无操作", u"1.直接预览单据", u"2.直接打印单据", u"3.继续新增单据"}),
              0, kTab1, g12)
      << list(1071, u"打开软件之后：", items({u"0.无操作", u"1.自动新增送货单", u"2.自动打开送货单界面"}), 0,
              kTab1, g12)
      << list(1160, u"产品显示范围：", items({u"0.单一客户产品", u"1.全部客户产品", u"2.客户最近的产品"}), 1,
              kTab1, g12)
      << list(1177, u"数量计算方式：", items({u"0.不进行自动计算", u"1.重量÷单重", u"2.重量×单重＋数量二"}), 0,
              kTab1, g12)
      << list(1178, u"重量计算方式：",
              items({u"0.不进行自动计算", u"1.根据规格计算", u"2.单重×数量", u"3.规格×数量", u"4.规格×数量×单重"}),
              0, kTab1, g12)
      << list(1179, u"总价计算方式：", TotalModeCaptions(), 0, kTab1, g12);

    // 参数设置二
    const QString g21 = QStringLiteral("参数设置二");
    t << text(1072, u"开单时默认数量：", kTab2, g21)
      << number(1191, u"开单界面默认行数：", u"行", 1, kTab2, g21)
      << number(1074, u"送货单只可输入：", u"行", 1, kTab2, g21)
      << number(1073, u"送货日期默认增加：", u"天", 0, kTab2, g21)
      << text(1075, u"开单时默认合同号码：", kTab2, g21) << text(1076, u"开单时默认送货车号：", kTab2, g21)
      << text(1077, u"开单时默认业务员：", kTab2, g21) << text(1078, u"开单时默认付款方式：", kTab2, g21)
      << text(1079, u"开单时默认托运公司：", kTab2, g21)
      << check(1083, u"默认列表中不显示已收款单据", false, kTab2, g21)
      << check(1084, u"默认列表中不显示已签回单据", false, kTab2, g21)
      << check(1085, u"默认列表中不显示已打印单据", false, kTab2, g21)
      << list(1159, u"送货单列表默认显示：", items({u"0.今天", u"1.本周", u"2.本月", u"3.本年", u"4.全部"}), 3,
              kTab2, g21, u"单据");

    const QString g22 = QStringLiteral("检索功能（如：开单时在输入客户编号时，自动下拉所有的客户）");
    t << check(1151, u"启用产品编号检索功能", true, kTab2, g22) << check(1149, u"启用客户编号检索功能", true, kTab2, g22)
      << check(1153, u"启用规格检索功能", true, kTab2, g22) << check(1150, u"启用客户名称检索功能", true, kTab2, g22)
      << check(1152, u"启用产品名称检索功能", true, kTab2, g22) << check(1154, u"启用颜色检索功能", true, kTab2, g22)
      << check(1155, u"启用单位检索功能", true, kTab2, g22);

    // 字段显示
    const QString g31 = QStringLiteral("开单界面字段显示");
    t << check(1048, u"显示产品编号", false, kTab3, g31) << check(1049, u"显示规格", false, kTab3, g31)
      << check(1051, u"显示单位", false, kTab3, g31) << check(1050, u"显示颜色", false, kTab3, g31)
      << check(1052, u"显示数量", false, kTab3, g31) << check(1053, u"显示单价", false, kTab3, g31)
      << check(1054, u"显示金额", false, kTab3, g31) << check(1055, u"显示成本价", false, kTab3, g31)
      << check(1056, u"显示成本额", false, kTab3, g31) << check(1057, u"显示毛利润", false, kTab3, g31)
      << check(1058, u"显示明细备注", false, kTab3, g31) << check(1059, u"显示订单编号", false, kTab3, g31)
      << check(1060, u"显示折扣", false, kTab3, g31) << check(1061, u"显示产品类别", false, kTab3, g31)
      << check(1086, u"显示自定义字段一", false, kTab3, g31) << check(1087, u"显示自定义字段二", false, kTab3, g31)
      << check(1088, u"显示自定义字段三", false, kTab3, g31) << check(1089, u"显示自定义字段四", false, kTab3, g31)
      << check(1090, u"显示自定义字段五", false, kTab3, g31) << check(1181, u"显示单重", false, kTab3, g31)
      << check(1182, u"显示重量", false, kTab3, g31) << check(1187, u"显示数量二", false, kTab3, g31);

    const QString g32 = QStringLiteral("其他界面敏感字段显示");
    t << check(1121, u"显示产品资料成本价", false, kTab3, g32)
      << check(1118, u"显示送货报表成本价", false, kTab3, g32)
      << check(1116, u"显示送货报表成本额", false, kTab3, g32)
      << check(1117, u"显示送货报表毛利润", false, kTab3, g32);

    // 记忆与合计
    const QString g41 = QStringLiteral("系统记忆");
    t << check(1102, u"启动记忆送货车号功能(开单时自动保存新的送货车号)", false, kTab4, g41)
      << check(1103, u"启动记忆业务员功能(开单时自动保存新的业务员)", false, kTab4, g41)
      << check(1105, u"启动记忆产品资料功能(开单时自动保存新的产品资料)", false, kTab4, g41)
      << check(1104, u"启动记忆客户资料功能(开单时自动保存新的客户资料)", false, kTab4, g41)
      << check(1106, u"启动记忆颜色功能(开单时自动保存新的颜色)", false, kTab4, g41)
      << check(1107, u"启动记忆付款方式功能(开单时自动保存新的付款方式)", false, kTab4, g41)
      << check(1108, u"启动记忆托运公司功能(开单时自动保存新的托运公司)", false, kTab4, g41)
      << check(1109, u"启动记忆计量单位功能(开单时自动保存新的计量单位)", false, kTab4, g41)
      << check(1176, u"启动记忆送货司机功能(开单时自动保存新的送货司机)", false, kTab4, g41)
      << check(1185, u"使用客户名称自动匹配功能", true, kTab4, g41)
      << check(1186, u"使用产品名称自动匹配功能", true, kTab4, g41)
      << check(1188, u"使用产品规格自动匹配功能", true, kTab4, g41);

    const QString g42 = QStringLiteral("开单界面底部合计");
    t << check(1170, u"显示数量合计功能", true, kTab4, g42) << check(1171, u"显示单重合计功能", true, kTab4, g42)
      << check(1172, u"显示重量合计功能", true, kTab4, g42) << check(1173, u"显示金额合计功能", true, kTab4, g42)
      << check(1174, u"显示成本额合计功能", true, kTab4, g42) << check(1175, u"显示毛利润合计功能", true, kTab4, g42);

    // 单据格式及打印
    const QString g51 = QStringLiteral("单据格式选择");
    t << check(1081, u"只使用一种送货单格式：", false, kTab5, g51)
      << check(1082, u"只使用一种对账单格式：", false, kTab5, g51)
      << check(1080, u"不显示单价与金额", false, kTab5, g51) << check(1158, u"不显示制单人", false, kTab5, g51);

    const QString g52 = QStringLiteral("打印机设置");
    t << check(1068, u"打印单据弹出打印机选择窗口", false, kTab5, g52)
      << check(1069, u"打印单据时自动指定打印机：", false, kTab5, g52);
    {
        NoteParameter p;
        p.id = 1070;
        p.form = Form::Printer;
        p.tab = kTab5;
        p.group = g52;
        t << p;
    }

    // 送货单备注及颜色标识
    {
        NoteParameter p;
        p.id = 1024;
        p.form = Form::Memo;
        p.example = QStringLiteral("如：收货后请核对数量，如有问题，请在收货后3天内通知本公司，逾期恕不负责。");
        p.tab = kTab6;
        p.group = QStringLiteral("送货单备注(仅适用于部分带备注的送货单格式)");
        t << p;
    }
    {
        NoteParameter p;
        p.id = 1025;
        p.form = Form::EditableList;
        p.items = items({u"①白存根②红客户③黄回单", u"①白存根②红客户③蓝记帐④黄回单",
                         u"①白存根②红客户③黄财务④绿收款⑤蓝仓库", u"⑴白存根 ⑵红客户 ⑶蓝结算 ⑷黄财务",
                         u"一存根︵白︶二客户︵红︶三会计︵黄︶四请款︵绿︶"});
        p.example = QStringLiteral("如：①白存根②红客户③黄财务④绿收款⑤蓝仓库");
        p.tab = kTab6;
        p.group = QStringLiteral("送货单颜色联标识(仅适用于部分带颜色联标识的送货单格式)");
        t << p;
    }
    {
        NoteParameter p;
        p.id = 1026;
        p.form = Form::Options;
        p.caption = QStringLiteral("字体对齐方式");
        p.items = items({u"中间对齐", u"两端对齐", u"默认分配"});
        p.initial = QStringLiteral("2");
        p.tab = kTab6;
        p.group = QStringLiteral("送货单颜色联标识(仅适用于部分带颜色联标识的送货单格式)");
        t << p;
    }
    {
        NoteParameter p;
        p.id = 1180;
        p.form = Form::Memo;
        p.example = QStringLiteral("如：请贵司确认并于当月15号前签字回传，逾期作为默认。");
        p.tab = kTab6;
        p.group = QStringLiteral("对账单备注(仅适用于部分带备注的对账单格式)");
        t << p;
    }
    return t;
}

QList<int> range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// A list index that the list can show; anything else takes the fallback.
int usableIndex(const QString& text, int count, int fallback)
{
    const int index = SettingValue::toInt(text, fallback);
    return index >= 0 && index < count ? index : fallback;
}

// A list's index for a stored text it cannot show: the setting's default.
int defaultIndex(int id)
{
    return SettingValue::toInt(SettingDefinitions::defaultValue(id), 0);
}

QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

} // namespace

const QList<NoteParameter>& NoteParameters::all()
{
    static const QList<NoteParameter> table = buildTable();
    return table;
}

const NoteParameter* NoteParameters::find(int id)
{
    const QList<NoteParameter>& table = all();
    const auto it = std::find_if(table.begin(), table.end(), [id](const NoteParameter& p) { return p.id == id; });
    return it == table.end() ? nullptr : &*it;
}

const QList<int>& NoteParameters::writeOrder()
{
    static const QList<int> order = [] {
        QList<int> ids{1011, 1024, 1025, 1026};
        ids << range(1046, 1067) << 1068 << 1069 << 1070 << 1071 << range(1072, 1080) << 1081 << 1082 << 1083 << 1084
            << 1085 << range(1086, 1090) << 1091 << 1092 << range(1102, 1109) << 1118 << 1116 << 1117 << 1121
            << range(1149, 1155) << 1158 << 1159 << 1160 << range(1166, 1180) << 1181 << 1182 << range(1185, 1191);
        return ids;
    }();
    return order;
}

const QList<int>& NoteParameters::sessionIds()
{
    // Every written option the snapshot holds, except the start-up window:
    // it matters only at the next start.
    static const QList<int> ids = [] {
        QList<int> result;
        for (int id : writeOrder())
            if (SessionSettings::holds(id) && id != NoteParameters::StartWindow)
                result << id;
        return result;
    }();
    return ids;
}

QString NoteParameters::objectName(int id)
{
    const NoteParameter* p = find(id);
    if (!p)
        return QString();
    const char* prefix = "";
    switch (p->form) {
    case Form::Check: prefix = "cb"; break;
    case Form::List:
    case Form::EditableList:
    case Form::Printer: prefix = "cbb"; break;
    case Form::Number: prefix = "se"; break;
    case Form::Text: prefix = "ed"; break;
    case Form::Memo: prefix = "mm"; break;
    case Form::Options: prefix = "rg"; break;
    }
    return QLatin1String(prefix) + QString::number(id);
}

const QStringList& NoteParameters::tabs()
{
    static const QStringList names = {kTab1, kTab2, kTab3, kTab4, kTab5, kTab6};
    return names;
}

NoteParameters::Values NoteParameters::initialValues(const Printers& printers)
{
    Values values;
    for (const NoteParameter& p : all())
        values.insert(p.id, p.form == Form::Printer ? QString::number(printers.current) : p.initial);
    return values;
}

NoteParameters::Values NoteParameters::fromStored(const QMap<int, QString>& rows, const Printers& printers)
{
    Values values = initialValues(printers);
    for (const NoteParameter& p : all()) {
        const auto row = rows.constFind(p.id);
        if (row == rows.constEnd())
            continue;
        const QString& stored = *row;
        QString value;
        switch (p.form) {
        case Form::Check:
            value = SettingValue::fromSwitch(SettingValue::isOn(stored));
            break;
        case Form::List:
        case Form::Options:
            value = QString::number(usableIndex(stored, int(p.items.size()), defaultIndex(p.id)));
            break;
        case Form::Number:
            value = QString::number(std::clamp(SettingValue::toInt(stored), p.min, p.max));
            break;
        case Form::Printer:
            // Without a printer to choose there is nothing to change: the
            // stored position is written back as it was.
            value = printers.count > 0 ? QString::number(usableIndex(stored, printers.count, printers.current))
                                       : stored;
            break;
        case Form::Text:
        case Form::Memo:
        case Form::EditableList:
            value = stored;
            break;
        }
        values.insert(p.id, value);
    }
    return values;
}

std::optional<NoteParameters::Refusal> NoteParameters::check(const Values& values)
{
    const int quantityMode = SettingValue::toInt(values.value(QuantityMode), 0);
    const int weightMode = SettingValue::toInt(values.value(WeightMode), 0);
    // Both modes derive the quantity and the weight from each other: the
    // line would be computed in a circle.
    if ((quantityMode == 1 || quantityMode == 2) && weightMode >= 2 && weightMode <= 4)
        return Refusal{QStringLiteral("重复的计算公式！"), WeightMode};

    const int maxLines = SettingValue::toInt(values.value(MaxLines), 0);
    const int defaultLines = SettingValue::toInt(values.value(DefaultLines), 0);
    if (maxLines > 0 && maxLines < defaultLines)
        return Refusal{QStringLiteral("默认行数不能大于只可输入行数"), DefaultLines};
    return std::nullopt;
}

QList<QPair<QString, QString>> NoteParameters::save(Settings& settings, SessionSettings& session,
                                                   const Values& values)
{
    QList<QPair<int, QString>> rows;
    for (int id : writeOrder()) {
        if (values.contains(id))
            rows.append({id, values.value(id)});
    }
    // A missing row is skipped by the store; the others are written together.
    settings.setMany(rows);

    for (int id : sessionIds()) {
        if (values.contains(id))
            session.refresh(id, values.value(id));
    }
    return NoteRemarks::fromRows(values).variables();
}

QList<QPair<QString, QString>> NoteParameters::renamedWords(const FieldWords& words)
{
    // Applied in this order; where words overlap ("产品" and "产品编号") the
    // earlier one wins, since it has already replaced the shared part.
    static const QList<QPair<int, const char16_t*>> fields = {
        {1, u"送货"},         {4, u"客户编号"},     {5, u"客户名称"},     {11, u"产品"},       {3, u"客户"},
        {10, u"业务员"},      {16, u"数量"},        {38, u"数量二"},      {17, u"单价"},       {15, u"单位"},
        {18, u"金额"},        {12, u"产品编号"},    {13, u"产品名称"},    {14, u"规格"},       {25, u"颜色"},
        {33, u"成本价"},      {34, u"成本额"},      {35, u"毛利润"},      {19, u"明细备注"},   {24, u"订单编号"},
        {27, u"折扣"},        {37, u"产品类别"},    {28, u"自定义字段一"}, {29, u"自定义字段二"}, {30, u"自定义字段三"},
        {31, u"自定义字段四"}, {32, u"自定义字段五"}, {7, u"送货车号"},     {8, u"送货日期"},    {9, u"合同号码"},
        {26, u"付款方式"},    {36, u"托运公司"},    {20, u"制单人"},      {39, u"单重"},       {40, u"重量"},
    };
    QList<QPair<QString, QString>> renamed;
    for (const auto& [code, word] : fields) {
        const QString from = QString::fromUtf16(word);
        const QString to = words.customWord(code);
        if (!to.trimmed().isEmpty() && to != from)
            renamed.append({from, to});
    }
    return renamed;
}

QString NoteParameters::renameCaption(const QString& caption, const QList<QPair<QString, QString>>& renamed)
{
    QString result = caption;
    for (const auto& [from, to] : renamed) {
        result.replace(from, to);
        result = withoutBlanks(result);
    }
    return result;
}

} // namespace qm
