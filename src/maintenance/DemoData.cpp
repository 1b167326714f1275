/*
 * Fills a database with a reproducible demo firm. It writes one company row, products and
 * customers from built-in seed tables (extended with numbered variants and branches up to the
 * requested counts), agreed prices for every third customer, and a history of sales notes with
 * their lines. planDays uses its own random stream to decide how many notes fall on each day up to
 * options.today, keeping each calendar month within kMaxNotesPerMonth. generate then writes
 * everything in one transaction: the master data draws from the shared generator first and
 * NoteWriter draws from it afterwards, so the order of these calls fixes the output for a given
 * seed.
 */
#include "maintenance/DemoData.h"

#include "core/NumberFormat.h"
#include "core/PinyinInitials.h"
#include "store/BatchInsert.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace qm {

namespace {

// Every draw goes through this one generator, so the same seed gives the same
// data wherever the program runs (the standard distributions may differ
// between libraries; these helpers do not).
class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}

    quint32 next() { return quint32(m_engine()); }
    // 0 <= result < 1
    double unit() { return next() / 4294967296.0; }
    // lo <= result <= hi
    int between(int lo, int hi) { return lo + int(unit() * double(hi - lo + 1)); }
    // chance(0) is never true, and chance(1) is always true because unit() stays below 1.
    bool chance(double p) { return unit() < p; }
    QString digits(int count)
    {
        QString text;
        text.reserve(count);
        for (int i = 0; i < count; ++i)
            text += QChar(u'0' + between(0, 9));
        return text;
    }
    template<typename T>
    const T& pick(const std::vector<T>& items) { return items.at(size_t(between(0, int(items.size()) - 1))); }

private:
    // mt19937's output sequence is fixed by the C++ standard, which is why the helpers above build
    // on its raw numbers rather than on standard distributions.
    std::mt19937 m_engine;
};

// Picks indexes with fixed relative weights.
class WeightedPicker {
public:
    explicit WeightedPicker(const std::vector<double>& weights)
    {
        double sum = 0;
        for (double w : weights)
            m_cumulative.push_back(sum += w);
    }
    int pick(Random& rng) const
    {
        // x is uniform over [0, total); upper_bound finds the first sum above x, so with {1, 4}
        // any x below 1 picks index 0 and the rest pick index 1, giving odds of 1/4 and 3/4.
        const double x = rng.unit() * m_cumulative.back();
        const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), x);
        // The min keeps the index in range if rounding lets x reach the last sum.
        return int(std::min<ptrdiff_t>(it - m_cumulative.begin(), ptrdiff_t(m_cumulative.size()) - 1));
    }

private:
    std::vector<double> m_cumulative;
};

// Splits `total` into whole parts in proportion to `weights`, the leftover
// units going to the largest fractions (earlier entries first on a tie).
std::vector<int> apportion(int total, const std::vector<double>& weights)
{
    std::vector<int> parts(weights.size(), 0);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    // Empty weights, a non-positive total or a non-positive weight sum all give zeros.
    if (weights.empty() || total <= 0 || sum <= 0)
        return parts;
    std::vector<std::pair<double, size_t>> fractions;
    int given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        // Each entry first gets the floor of its exact share; total 10 over weights {1, 1, 1}
        // gives 3.33 each, floors 3, 3, 3, and 9 given.
        const double share = total * weights[i] / sum;
        parts[i] = int(std::floor(share));
        given += parts[i];
        fractions.push_back({share - parts[i], i});
    }
    // stable_sort keeps index order among equal fractions, so in that example the one leftover
    // unit goes to entry 0, giving {4, 3, 3}.
    std::stable_sort(fractions.begin(), fractions.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // The leftover equals the sum of the fractions, which is below the entry count, so the
    // wrap-around normally hands each entry at most one extra unit.
    for (size_t k = 0; given < total; k = (k + 1) % fractions.size(), ++given)
        ++parts[fractions[k].second];
    return parts;
}

// ---------------------------------------------------------------------------
// The demo firm and its master data.

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// Written as the maker of every note and as the operator of every mark set on it.
const QString kOperator = u("系统管理员");

// The province is empty for the four municipalities, so the concatenated address does not repeat
// the city, and the zones column falls back to the city.
struct CustomerSeed {
    const char* name;
    const char* contact;
    const char* province; // empty for the municipalities
    const char* city;
    const char* district;
    const char* street;
    const char* areaCode;
    const char* zipcode;
    const char* type;
    const char* payment;
    const char* carrier;
    const char* salesman;
    int credit;
};

// Customers in several provinces, the salesman 张三 in the south, 李四 in the
// north and east; cash buyers, monthly accounts and prepaying ones.
const CustomerSeed kCustomers[] = {
    {"广州市天河区联达五金经营部", "陈建华", "广东省", "广州市", "天河区", "沙河大街128号", "020", "510620", "零售商", "现金", "顺丰速运", "张三", 0},
    {"深圳市宝安区鑫源电器有限公司", "刘伟", "广东省", "深圳市", "宝安区", "西乡街道宝源路36号", "0755", "518102", "经销商", "月结", "顺丰速运", "张三", 100000},
    {"佛山市顺德区永盛机电设备有限公司", "黄志强", "广东省", "佛山市", "顺德区", "大良街道凤山中路88号", "0757", "528300", "工厂", "月结", "德邦快递", "张三", 80000},
    {"东莞市长安镇华美包装材料厂", "李秀英", "广东省", "东莞市", "长安镇", "振安中路215号", "0769", "523850", "工厂", "月结", "安能物流", "张三", 50000},
    {"上海浦东新区金桥建材商行", "王海涛", "", "上海市", "浦东新区", "金桥路1088弄6号", "021", "201206", "批发商", "转账", "德邦快递", "李四", 50000},
    {"杭州恒通管业有限公司", "张丽", "浙江省", "杭州市", "余杭区", "临平街道世纪大道99号", "0571", "311100", "经销商", "月结", "中通快递", "李四", 60000},
    {"宁波市北仑区海天紧固件有限公司", "周国平", "浙江省", "宁波市", "北仑区", "新碶街道明州路56号", "0574", "315800", "代理商", "款到发货", "中通快递", "李四", 0},
    {"苏州工业园区东方自动化设备厂", "吴晓东", "江苏省", "苏州市", "吴中区", "星湖街328号", "0512", "215021", "工厂", "月结", "京东物流", "李四", 100000},
    {"南京明达建筑工程有限公司", "孙建军", "江苏省", "南京市", "江宁区", "东山街道上元大街166号", "025", "211100", "工厂", "转账", "京东物流", "李四", 80000},
    {"温州市龙湾区立新电气经营部", "郑小明", "浙江省", "温州市", "龙湾区", "永中街道永宁西路72号", "0577", "325024", "零售商", "现金", "圆通速递", "李四", 0},
    {"厦门市湖里区安达劳保用品商行", "林美玲", "福建省", "厦门市", "湖里区", "湖里大道45号", "0592", "361006", "批发商", "微信", "申通快递", "张三", 0},
    {"长沙市雨花区新城五金机电批发部", "彭志刚", "湖南省", "长沙市", "雨花区", "万家丽中路二段109号", "0731", "410007", "批发商", "货到付款", "韵达快递", "张三", 30000},
    {"武汉市洪山区利民水暖器材店", "胡文斌", "湖北省", "武汉市", "洪山区", "珞喻路716号", "027", "430074", "零售商", "支付宝", "韵达快递", "张三", 0},
    {"成都市金牛区宏发建材有限公司", "杨帆", "四川省", "成都市", "金牛区", "蜀汉路258号", "028", "610036", "经销商", "月结", "德邦快递", "张三", 50000},
    {"重庆市九龙坡区顺达包装有限公司", "谢光明", "", "重庆市", "九龙坡区", "杨家坪正街19号", "023", "400050", "工厂", "支票", "安能物流", "张三", 30000},
    {"郑州市金水区中原电料批发部", "马红军", "河南省", "郑州市", "金水区", "花园路138号", "0371", "450008", "批发商", "货到付款", "极兔速递", "李四", 0},
    {"济南市历下区泰山工具商行", "赵文华", "山东省", "济南市", "历下区", "解放路52号", "0531", "250013", "零售商", "现金", "中国邮政EMS", "李四", 0},
    {"北京市丰台区京南五金建材城", "高建国", "", "北京市", "丰台区", "南四环西路186号", "010", "100070", "批发商", "转账", "京东物流", "李四", 100000},
    {"天津市滨海新区海港机械配件有限公司", "许志勇", "", "天津市", "滨海新区", "塘沽新港路三段67号", "022", "300450", "代理商", "月结", "中通快递", "李四", 50000},
    {"王建国", "王建国", "浙江省", "金华市", "义乌市", "稠城街道工人北路31号", "0579", "322000", "个人", "微信", "圆通速递", "李四", 0},
};

struct CategorySeed {
    const char* name;
    const char* memo;
};

const CategorySeed kCategories[] = {
    {"紧固件", "螺栓、螺母、垫圈、螺丝"},
    {"五金工具", "手动工具与耗材"},
    {"电工电料", "电线、开关插座、电器"},
    {"管件阀门", "水管、管件、阀门"},
    {"包装材料", "纸箱、胶带、薄膜"},
    {"劳保用品", "个人防护用品"},
};

struct ProductSeed {
    int category; // index into kCategories
    const char* name;
    const char* spec;
    const char* unit;
    const char* color;
    // cbj is the per-unit cost that note lines multiply into cb; tysj is the sale price used when
    // a customer has no agreed price.
    double cbj;
    double tysj;
    double unitWeight; // kg
};

const ProductSeed kProducts[] = {
    {0, "外六角螺栓", "M8×40", "个", "本色", 0.32, 0.45, 0.021},
    {0, "外六角螺栓", "M10×50", "个", "本色", 0.58, 0.80, 0.039},
    {0, "六角螺母", "M8", "个", "本色", 0.05, 0.08, 0.005},
    {0, "六角螺母", "M12", "个", "本色", 0.12, 0.18, 0.016},
    {0, "平垫片", "Φ8", "个", "银色", 0.02, 0.03, 0.002},
    {0, "弹簧垫圈", "Φ10", "个", "黑色", 0.03, 0.05, 0.003},
    {0, "膨胀螺丝", "M10×100", "套", "银色", 0.85, 1.20, 0.065},
    {0, "十字沉头自攻螺丝", "ST4.2×25", "盒", "黑色", 12.00, 18.00, 0.55},
    {0, "不锈钢抽芯铆钉", "4×10", "盒", "银色", 15.50, 22.00, 0.40},
    {1, "双头呆扳手", "17-19", "把", "银色", 6.50, 9.80, 0.12},
    {1, "活动扳手", "10寸", "把", "银色", 14.00, 21.00, 0.38},
    {1, "十字螺丝刀", "6×150", "把", "红色", 3.20, 5.00, 0.09},
    {1, "钢丝钳", "8寸", "把", "红色", 11.50, 17.50, 0.32},
    {1, "钢卷尺", "5m×19mm", "个", "黄色", 4.80, 7.50, 0.21},
    {1, "羊角锤", "0.5kg", "把", "黑色", 13.00, 19.80, 0.62},
    {1, "麻花钻头", "Φ6", "支", "金色", 1.10, 1.80, 0.015},
    {1, "树脂切割片", "Φ350×3", "片", "黑色", 6.80, 9.50, 0.55},
    {1, "电锤钻头", "Φ12×210", "支", "银色", 5.60, 8.50, 0.16},
    {2, "铜芯电线", "BV2.5 100米", "卷", "红色", 168.00, 215.00, 3.0},
    {2, "铜芯电线", "BV4 100米", "卷", "蓝色", 265.00, 335.00, 4.6},
    {2, "护套线", "RVV3×1.5", "米", "白色", 3.20, 4.30, 0.09},
    {2, "五孔插座", "86型", "个", "白色", 4.50, 7.00, 0.08},
    {2, "单开单控开关", "86型", "个", "白色", 3.20, 5.00, 0.06},
    {2, "小型断路器", "2P C32", "只", "白色", 16.00, 24.00, 0.24},
    {2, "电工胶布", "18mm×10m", "卷", "黑色", 0.90, 1.50, 0.03},
    {2, "尼龙扎带", "4×200", "包", "白色", 4.20, 6.50, 0.20},
    {2, "PVC线管", "Φ20", "根", "白色", 2.80, 4.20, 0.35},
    {2, "LED球泡灯", "12W", "只", "白色", 5.50, 8.80, 0.07},
    {3, "PPR冷水管", "20×2.3", "根", "白色", 9.50, 13.50, 0.55},
    {3, "PPR热水管", "25×4.2", "根", "白色", 16.80, 23.50, 1.05},
    {3, "铜球阀", "DN15", "个", "金色", 18.50, 26.00, 0.28},
    {3, "PPR弯头", "Φ20", "个", "白色", 0.60, 1.00, 0.02},
    {3, "PPR等径三通", "Φ25", "个", "白色", 1.00, 1.60, 0.03},
    {3, "生料带", "20m", "卷", "白色", 0.45, 0.80, 0.01},
    {3, "不锈钢水龙头", "4分", "个", "银色", 22.00, 35.00, 0.35},
    {3, "不锈钢编织软管", "50cm", "条", "银色", 5.20, 8.00, 0.12},
    {4, "五层瓦楞纸箱", "60×40×50", "个", "本色", 4.20, 6.00, 0.85},
    {4, "三层瓦楞纸箱", "30×20×20", "个", "本色", 1.20, 1.80, 0.22},
    {4, "封箱胶带", "48mm×100m", "卷", "透明", 3.60, 5.20, 0.25},
    {4, "缠绕膜", "50cm×2.5kg", "卷", "透明", 21.00, 28.50, 2.5},
    {4, "气泡膜", "1m×50m", "卷", "透明", 38.00, 52.00, 1.8},
    {4, "编织袋", "60×100", "条", "白色", 0.70, 1.10, 0.06},
    {4, "PP打包带", "16mm×0.8mm", "卷", "黄色", 42.00, 56.00, 10.0},
    {4, "自封袋", "20x30", "包", "透明", 8.50, 12.50, 0.5},
    {5, "涤棉手套", "600克", "打", "白色", 7.20, 10.50, 0.6},
    {5, "丁腈浸胶手套", "L", "双", "蓝色", 2.60, 4.00, 0.05},
    {5, "安全帽", "V型", "个", "黄色", 9.50, 15.00, 0.38},
    {5, "防尘口罩", "KN95", "盒", "白色", 28.00, 42.00, 0.3},
    {5, "反光背心", "均码", "件", "橙色", 6.00, 9.50, 0.12},
    {5, "劳保鞋", "42码", "双", "黑色", 45.00, 68.00, 1.1},
};

// Who signed for the goods when it was not the contact himself.
const char* const kReceivers[] = {"仓库", "门卫", "小王", "小李", "前台", "收货员"};

// Set as a note's remark on about one note in twenty.
const char* const kNoteRemarks[] = {"请于下午送达", "货到请验收", "急单，请优先安排", "含税价", "送至仓库二号门",
                                    "欠货下次补齐"};

struct Customer {
    QString code, name, tel, address, contact, payment, salesman, carrier;
    bool cashOnDelivery = false;
    // Indexes into the product vector, parallel to quotedPrices and each listed once.
    std::vector<int> quotedProducts;
    std::vector<double> quotedPrices; // of quotedProducts, in their order

    // The customer's agreed price of the product; 0 when none.
    double quotedPrice(int product) const
    {
        const auto it = std::find(quotedProducts.begin(), quotedProducts.end(), product);
        // A linear search, cheap because a customer holds at most twelve agreed prices.
        return it == quotedProducts.end() ? 0.0 : quotedPrices[size_t(it - quotedProducts.begin())];
    }
};

struct Product {
    QString code, name, spec, unit, color, type;
    double cbj = 0, tysj = 0, unitWeight = 0;
};

QVariant nullText()
{
    // A null string-typed value, so the bound parameter is NULL rather than empty text.
    return QVariant(QMetaType(QMetaType::QString));
}

QString ean13(Random& rng)
{
    // 69x is China's prefix range; the check digit is the standard one.
    QString digits = QStringLiteral("69") + QString::number(rng.between(0, 9)) + rng.digits(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (digits.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // The check digit brings the weighted sum up to a multiple of ten: a sum of 87 gives 3, and a
    // sum of 90 gives 0.
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

QString mobile(Random& rng)
{
    static const char* const kPrefixes[] = {"135", "136", "137", "138", "139", "150", "158", "186", "189"};
    // Three prefix digits plus eight give an eleven-digit mobile number.
    return QLatin1String(kPrefixes[rng.between(0, 8)]) + rng.digits(8);
}

QString landline(Random& rng, const QString& areaCode)
{
    // Seven-digit numbers behind four-digit area codes, eight behind three.
    return areaCode + QLatin1Char('-') + QString::number(rng.between(2, 8)) +
           rng.digits(areaCode.size() == 3 ? 7 : 6);
}

void writeCompany(Database& db)
{
    const QVariantList values{
        u("鸿达五金贸易有限公司"),
        u("Hongda Hardware Trading Co., Ltd."),
        u("刘志强"),
        u("广东省广州市白云区石井大道168号"),
        u("广州市越秀区解放北路五金市场A区12号"),
        u("020-86451234"),
        u("020-86451235"),
        u("13802251234"),
        u("800123456"),
        u("sales@hongda.example.com"),
        u("www.hongda.example.com"),
        u("中国工商银行广州石井支行"),
        u("3602001209200123456"),
        u("91440111MA59C8XK2D"),
    };
    const QString columns = QStringLiteral(
        "CPName = ?, CPEName = ?, Master = ?, CPAddr = ?, OTAddr = ?, CPTel = ?, CPFax = ?, MobilePhone = ?, "
        "QQNumber = ?, EmailAddr = ?, Homepage = ?, CPBank = ?, CPBankAccount = ?, CPTaxAccount = ?");
    // The UPDATE has no WHERE, so it rewrites any existing company row; only when it reports 0 is
    // a row inserted.
    if (db.exec(QStringLiteral("UPDATE Company SET ") + columns, values) == 0)
        db.exec(QStringLiteral("INSERT INTO Company (CPName, CPEName, Master, CPAddr, OTAddr, CPTel, CPFax, "
                               "MobilePhone, QQNumber, EmailAddr, Homepage, CPBank, CPBankAccount, CPTaxAccount) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
}

// The width of the numbers of `count` codes: four digits at least.
int codeDigits(int count)
{
    // 50 codes give 4 digits and 12345 codes give 5.
    return std::max(4, int(QString::number(count).size()));
}

// The seed catalogue, and past it as many variants of the seeds (another
// size, a slightly different price) as `count` asks for.
std::vector<Product> writeProducts(Database& db, Random& rng, int count)
{
    for (const CategorySeed& c : kCategories)
        db.exec(QStringLiteral("INSERT INTO tProductType (A_Name, A_Memo) VALUES (?, ?)"), {u(c.name), u(c.memo)});

    constexpr int kSeeds = int(std::size(kProducts));
    // A count below the seed count still writes the whole seed catalogue.
    const int total = std::max(count, kSeeds);
    const int digits = codeDigits(total);
    std::vector<Product> products;
    products.reserve(size_t(total));
    BatchInsert insert(db, QStringLiteral("ItemCode"),
                       {"code", "name", "spec", "unit", "color", "parent", "cbj", "tysj", "UnitWeight", "BarCode",
                        "Spell", "Flags"},
                       100);
    QHash<QString, QString> spells;
    for (int n = 0; n < total; ++n) {
        const ProductSeed& s = kProducts[n % kSeeds];
        // With 50 seed rows, n = 73 takes seed 23 as variant 1: spec gets "-1" and the code is
        // CP0074.
        const int variant = n / kSeeds;
        Product p;
        p.code = QStringLiteral("CP") + QString::number(n + 1).rightJustified(digits, QLatin1Char('0'));
        p.name = u(s.name);
        p.spec = variant == 0 ? u(s.spec) : u(s.spec) + QStringLiteral("-%1").arg(variant);
        p.unit = u(s.unit);
        p.color = u(s.color);
        p.type = u(kCategories[s.category].name);
        p.cbj = s.cbj;
        p.tysj = s.tysj;
        if (variant > 0) {
            // Cost and price share one scale factor from [0.8, 1.2), so a variant keeps roughly
            // its seed's margin before rounding to cents.
            const double scale = 0.8 + 0.4 * rng.unit();
            p.cbj = RoundMoneyToFormat(p.cbj * scale, QStringLiteral("0.00"));
            p.tysj = RoundMoneyToFormat(p.tysj * scale, QStringLiteral("0.00"));
        }
        p.unitWeight = s.unitWeight;
        // Variants repeat their seed's name, so the initials are computed once per distinct name.
        QString& spell = spells[p.name];
        if (spell.isEmpty())
            spell = PinyinInitials(p.name);
        insert.add({p.code, p.name, p.spec, p.unit, p.color, p.type, p.cbj, p.tysj, p.unitWeight, ean13(rng), spell,
                    -1});
        products.push_back(p);
    }
    // The last partial batch is flushed before the product list is handed on.
    insert.flush();
    return products;
}

// The seed customers, and past them as many further branches of theirs as
// `count` asks for.
std::vector<Customer> writeCustomers(Database& db, Random& rng, int count)
{
    // Four of the seven choices are empty, so about four customers in seven get no memo.
    static const char* const kMemos[] = {"老客户", "送货前电话联系", "开增值税专用发票", "", "", "", ""};
    std::vector<Customer> customers;
    BatchInsert insert(db, QStringLiteral("Client"),
                       {"code", "name", "simple", "tel", "fax", "mobilphone", "address", "postcode", "zipcode",
                        "contactman", "ywgd", "memo", "spell", "ctype", "QQNumber", "Email", "BankName",
                        "BankAccount", "TaxNumber", "zones", "City", "Citys", "Credit", "fBeginMoney", "Flags"},
                       100);
    constexpr int kSeeds = int(std::size(kCustomers));
    const int total = std::max(count, kSeeds);
    const int digits = codeDigits(total);
    customers.reserve(size_t(total));
    for (int n = 0; n < total; ++n) {
        const CustomerSeed& s = kCustomers[n % kSeeds];
        const int branch = n / kSeeds;
        Customer c;
        c.code = QStringLiteral("KH") + QString::number(n + 1).rightJustified(digits, QLatin1Char('0'));
        // With 20 seed rows, n = 25 is seed 5's branch 1, named with the suffix for shop 2; the
        // seed itself counts as the first shop.
        c.name = branch == 0 ? u(s.name) : u(s.name) + QStringLiteral("%1号店").arg(branch + 1);
        c.contact = u(s.contact);
        c.tel = landline(rng, QLatin1String(s.areaCode));
        const QString fax = rng.chance(0.5) ? landline(rng, QLatin1String(s.areaCode)) : QString();
        const QString mobilphone = mobile(rng);
        c.address = u(s.province) + u(s.city) + u(s.district) + u(s.street);
        c.payment = u(s.payment);
        c.carrier = u(s.carrier);
        c.salesman = u(s.salesman);
        // Three of the payment kinds mark a customer as paying on delivery; NoteWriter uses this
        // for the payment odds and the payment date.
        c.cashOnDelivery = c.payment == u("现金") || c.payment == u("微信") || c.payment == u("支付宝");
        // Only the individual type counts as a non-firm; such customers get no bank account or tax
        // number.
        const bool firm = QLatin1String(s.type) != QLatin1String("个人");
        const QString qq = rng.chance(0.6) ? QString::number(rng.between(10000000, 999999999)) : QString();
        // A mail address exists only when a QQ number was drawn.
        const QString email = qq.isEmpty() ? QString() : qq + QStringLiteral("@qq.com");
        const QString bank = firm && rng.chance(0.6)
            ? QStringList{u("中国农业银行"), u("中国建设银行"), u("招商银行"), u("中国银行")}.at(rng.between(0, 3)) + u(s.city).left(2) +
                  u("分行")
            : QString();
        const QString account = bank.isEmpty() ? QString() : QStringLiteral("62") + rng.digits(17);
        // The 18-character unified social credit code of a firm.
        const QString taxNumber = firm ? QStringLiteral("91") + rng.digits(6) + QStringLiteral("MA") + rng.digits(7) +
                                             QChar(u'A' + rng.between(0, 25))
                                       : QString();
        // Values are positional and must follow the column list given to the inserter above.
        insert.add({c.code, c.name, c.payment, c.tel, fax, mobilphone, c.address, c.carrier, u(s.zipcode), c.contact,
                    c.salesman, u(kMemos[rng.between(0, 6)]), PinyinInitials(c.name), u(s.type), qq, email, bank,
                    account, taxNumber, u(*s.province ? s.province : s.city), u(s.city), u(s.district),
                    double(s.credit), 0.0, -1});
        customers.push_back(c);
    }
    insert.flush();
    return customers;
}

// Agreed prices for about half the customers: a few percent under the list
// price, never under cost, dated before the notes that use them.
void writeQuotations(Database& db, Random& rng, std::vector<Customer>& customers, const std::vector<Product>& products,
                     const QDate& firstDay)
{
    BatchInsert insert(db, QStringLiteral("tQuotation"),
                       {"fCCode", "fCName", "fPCode", "fPName", "fSpec", "fColor", "fType", "fUnit", "fPrice",
                        "fQDate", "fMemo"},
                       100);
    const QString cents = QStringLiteral("0.00");
    for (size_t ci = 0; ci < customers.size(); ++ci) {
        Customer& c = customers[ci];
        // Only customers at index 0, 3, 6… get agreed prices, which is about a third of them.
        if (ci % 3 != 0)
            continue;
        // One quote date per customer, 10 to 200 days before the first planned day, so every
        // agreed price predates the notes that use it.
        const QDate quoted = firstDay.addDays(-rng.between(10, 200));
        const int count = rng.between(6, 12);
        for (int k = 0; k < count; ++k) {
            const int pi = rng.between(0, int(products.size()) - 1);
            // A product drawn twice is skipped rather than redrawn, so a customer may end up with
            // fewer prices than count.
            if (c.quotedPrice(pi) > 0)
                continue;
            const Product& p = products[size_t(pi)];
            // Starts at 90% to 98% of tysj; with tysj 1.00 and unit 0.5 this gives 0.94. It is
            // pushed one cent below tysj if rounding reaches it, and finally raised to cbj if it
            // falls below.
            double price = RoundMoneyToFormat(p.tysj * (0.90 + 0.08 * rng.unit()), cents);
            if (price >= p.tysj)
                price = RoundMoneyToFormat(p.tysj - 0.01, cents);
            price = std::max(price, p.cbj);
            c.quotedProducts.push_back(pi);
            c.quotedPrices.push_back(price);
            insert.add({c.code, c.name, p.code, p.name, p.spec, p.color, p.type, p.unit, price,
                        QDateTime(quoted, QTime(rng.between(9, 17), rng.between(0, 59))),
                        k == 0 ? QVariant(u("年度协议价")) : nullText()});
        }
    }
    insert.flush();
}

// ---------------------------------------------------------------------------
// Notes.

double quantityFor(Random& rng, const Product& p)
{
    // Cheap small parts go by the hundred, dear goods by the piece.
    if (p.tysj < 0.2)
        return 100.0 * rng.between(5, 100);
    // For example, tysj 0.08 gives 500 to 10,000 units in hundreds, while tysj 1.50 gives 100 to
    // 3,000 in fifties.
    if (p.tysj < 2)
        return 50.0 * rng.between(2, 60);
    if (p.tysj < 10)
        return 10.0 * rng.between(1, 50);
    if (p.tysj < 60)
        return double(rng.between(2, 100));
    return double(rng.between(1, 30));
}

QDateTime at(const QDate& day, int secondsOfDay)
{
    // QTime::addSecs wraps past midnight, so callers keep secondsOfDay within the day; the largest
    // value used here is 18:00.
    return QDateTime(day, QTime(0, 0).addSecs(secondsOfDay));
}

QDateTime daytime(Random& rng, const QDate& day)
{
    // A time between 08:30 and 17:30 on that day.
    return at(day, rng.between(8 * 3600 + 30 * 60, 17 * 3600 + 30 * 60));
}

// Turns the day plan into note and line rows. It owns the customers and products moved into it,
// shares the caller's generator, and picks customers and products by fixed weights drawn once in
// the constructor.
class NoteWriter {
public:
    NoteWriter(Database& db, const DemoDataOptions& options, std::vector<Customer> customers,
               std::vector<Product> products, Random& rng)
        : m_options(options), m_customers(std::move(customers)), m_products(std::move(products)), m_rng(rng),
          m_notes(db, QStringLiteral("Xsfh"),
                  {"code", "clientcode", "clientname", "tel", "address", "contactman", "orderdate", "payment",
                   "handman", "username", "makedate", "postname", "ExpressNo", "bz", "dy", "dyman", "dyrq", "sh",
                   "shman", "shrq", "SignClient", "sk", "skman", "skrq", "zf", "zfman", "zfrq", "Total", "cbtotal",
                   "lrtotal", "fYHMoney", "fYFMoney", "fYSMoney", "fWSMoney"},
                  kNotesPerStatement),
          m_lines(db, QStringLiteral("Xsfh_Content"),
                  {"mainform", "itemcode", "itemname", "spec", "color", "unit", "TypeName", "countt", "UnitWeight",
                   "Weight", "price", "zk", "money", "cbj", "cb", "lr"},
                  kLinesPerStatement)
    {
        // A few customers buy most of the goods, and some goods sell far
        // better than others.
        std::vector<double> weights;
        for (size_t i = 0; i < m_customers.size(); ++i)
            weights.push_back(1.0 / std::pow(double(i % 7) + 1.0, 0.8) * (0.4 + m_rng.unit()));
        m_customerPicker = std::make_unique<WeightedPicker>(weights);
        weights.clear();
        for (size_t i = 0; i < m_products.size(); ++i) {
            const double w = 0.15 + m_rng.unit();
            // Squaring widens the spread: w runs from 0.15 to 1.15, so the weights run from about
            // 0.02 to 1.32.
            weights.push_back(w * w);
        }
        m_productPicker = std::make_unique<WeightedPicker>(weights);
    }

    void write(const std::vector<DemoDay>& days)
    {
        // Only needed for the progress reports.
        const int total = std::accumulate(days.begin(), days.end(), 0,
                                          [](int sum, const DemoDay& d) { return sum + d.notes; });
        int done = 0;
        int reported = 0;
        int sequence = 0;
        QDate month;
        for (const DemoDay& day : days) {
            if (day.notes == 0)
                continue;
            const QDate first(day.day.year(), day.day.month(), 1);
            // The sequence restarts each calendar month, although the stem carries the full date;
            // after five notes on the 2nd, the first note of the 3rd is numbered 0006.
            if (first != month) {
                month = first;
                sequence = 0;
            }
            const QString stem = QStringLiteral("XSD-") + day.day.toString(QStringLiteral("yyyyMMdd")) +
                                 QLatin1Char('-');
            // Spread over the working day in order, so later sequence numbers
            // never carry earlier times.
            const int opening = 8 * 3600, working = 10 * 3600;
            for (int i = 0; i < day.notes; ++i) {
                // Note i of n falls inside its own n-th of the ten hours from 08:00. With n = 4, i
                // = 1 and unit 0.5, that is 8 h + 1.5 × 36000 / 4 s = 11:45.
                const int second = opening + int((i + m_rng.unit()) * working / day.notes);
                writeNote(stem + QString::number(++sequence).rightJustified(4, QLatin1Char('0')),
                          at(day.day, second));
                ++done;
                // Both batches are flushed before each report, so the count reported is already in
                // the tables.
                if (m_options.progress && done - reported >= kProgressEvery) {
                    m_notes.flush();
                    m_lines.flush();
                    reported = done;
                    m_options.progress(done, total);
                }
            }
        }
        m_notes.flush();
        m_lines.flush();
        // A last report when the final notes came after the previous one, or a single (0, 0)
        // report when nothing was planned.
        if (m_options.progress && (reported != done || total == 0))
            m_options.progress(done, total);
    }

private:
    static constexpr int kNotesPerStatement = 100;
    static constexpr int kLinesPerStatement = 200;
    static constexpr int kProgressEvery = 5000;

    int pickProduct(const Customer& c)
    {
        // Customers with agreed prices take one of those products half the time, so the agreed
        // prices do show up on notes.
        if (!c.quotedProducts.empty() && m_rng.chance(0.5))
            return m_rng.pick(c.quotedProducts);
        return m_productPicker->pick(m_rng);
    }

    void writeNote(const QString& code, const QDateTime& made)
    {
        const Customer& c = m_customers[size_t(m_customerPicker->pick(m_rng))];
        const QDate today = m_options.today;
        const QDate madeDay = made.date();
        const qint64 age = madeDay.daysTo(today);
        const QDate orderDate = m_rng.chance(0.7) ? madeDay : madeDay.addDays(1);

        // Lines: distinct products as far as the catalogue allows.
        const int lineCount = m_options.linesPerNote > 0 ? m_options.linesPerNote : m_rng.between(1, 8);
        m_chosen.clear();
        double total = 0, costTotal = 0, profitTotal = 0;
        for (int k = 0; k < lineCount; ++k) {
            int pi = pickProduct(c);
            // Up to eight redraws; a duplicate can remain, so lines are distinct only as far as
            // the catalogue and the draws allow.
            for (int tries = 0; tries < 8 && std::find(m_chosen.begin(), m_chosen.end(), pi) != m_chosen.end();
                 ++tries)
                pi = pickProduct(c);
            m_chosen.push_back(pi);
            const Product& p = m_products[size_t(pi)];
            const double quoted = c.quotedPrice(pi);
            const double price = quoted > 0 ? quoted : p.tysj;
            const double countt = quantityFor(m_rng, p);
            // zk is always 100, so a line's money is just count × price rounded to cents.
            const double zk = 100;
            const double money = RoundMoneyToFormat(countt * price * zk / 100, m_cents);
            const double cb = countt * p.cbj;
            const double lr = money - cb;
            // The note totals add up four-place roundings of each line and are rounded again
            // afterwards.
            total += RoundMoneyToFormat(money, m_fourPlaces);
            costTotal += RoundMoneyToFormat(cb, m_fourPlaces);
            profitTotal += RoundMoneyToFormat(lr, m_fourPlaces);
            m_lines.add({code, p.code, p.name, p.spec, p.color, p.unit, p.type, countt, p.unitWeight,
                         countt * p.unitWeight, price, zk, money, p.cbj, cb, lr});
        }
        total = RoundMoneyToFormat(total, m_fourPlaces);
        costTotal = RoundMoneyToFormat(costTotal, m_fourPlaces);
        profitTotal = RoundMoneyToFormat(profitTotal, m_fourPlaces);

        // Now and then the odd yuan is waived.
        double discount = 0;
        if (total > 10 && m_rng.chance(0.08))
            discount = RoundMoneyToFormat(std::fmod(total, total >= 1000 ? 10.0 : 1.0), m_cents);
        const double receivable = RoundMoneyToFormat(total - discount, m_fourPlaces);

        // Marks by age: older notes have been printed, signed back and paid,
        // the last few days' notes mostly not yet.
        const bool isVoid = m_rng.chance(0.02);
        // age counts days from the note's day to today; the plan ends today, so it is never
        // negative.
        const bool printed = m_rng.chance(age >= 7 ? 0.95 : age >= 3 ? 0.85 : age >= 1 ? 0.45 : 0.2);
        const qint64 signableDays = orderDate.daysTo(today);
        // Sign-back counts from the order date, which may be the day after making, so a note
        // ordered today cannot be signed back yet.
        const bool signedBack = !isVoid && printed && signableDays >= 1 &&
                                m_rng.chance(age >= 30 ? 0.85 : age >= 7 ? 0.55 : age >= 3 ? 0.15 : 0.0);
        // Pay-on-delivery customers have mostly paid once the note is a day old; the others pay
        // with odds that rise by age.
        const bool paid = !isVoid && m_rng.chance(c.cashOnDelivery ? (age >= 1 ? 0.85 : 0.3)
                                                  : age >= 90      ? 0.9
                                                  : age >= 45      ? 0.7
                                                  : age >= 20      ? 0.45
                                                  : age >= 7       ? 0.2
                                                                   : 0.03);

        QVariant printedAt = QVariant(QMetaType(QMetaType::QDateTime));
        QVariant signedAt = printedAt, paidAt = printedAt, voidAt = printedAt;
        if (printed)
            printedAt = made.addSecs(m_rng.between(60, 2 * 3600));
        if (signedBack) {
            // A delay of 1 to min(signableDays, 10) days keeps the sign-back date no later than
            // today.
            const int delay = m_rng.between(1, int(std::min<qint64>(signableDays, 10)));
            signedAt = daytime(m_rng, orderDate.addDays(delay));
        }
        if (paid) {
            // Pay-on-delivery notes, and a zero delay, are paid a few hours after making;
            // otherwise payment comes up to min(age, 45) days later, never after today.
            const int delay = c.cashOnDelivery ? 0 : m_rng.between(0, int(std::min<qint64>(age, 45)));
            paidAt = delay == 0 ? made.addSecs(m_rng.between(600, 3 * 3600)) : daytime(m_rng, madeDay.addDays(delay));
        }
        if (isVoid)
            voidAt = made.addSecs(m_rng.between(600, 4 * 3600));

        const QVariant none = nullText();
        const QString signer = m_rng.chance(0.7) ? c.contact : u(kReceivers[m_rng.between(0, 5)]);
        // A paid note receives its whole receivable; an unpaid one leaves all of it in the last,
        // outstanding column.
        const double received = paid ? receivable : 0.0;
        m_notes.add({code, c.code, c.name, c.tel, c.address, c.contact, orderDate, c.payment, c.salesman, kOperator,
                     made, c.carrier,
                     printed && m_rng.chance(0.4) ? QVariant(m_rng.digits(12)) : none,
                     m_rng.chance(0.05) ? QVariant(u(kNoteRemarks[m_rng.between(0, 5)])) : none,
                     printed ? -1 : 0, printed ? QVariant(kOperator) : none, printedAt,
                     signedBack ? -1 : 0, signedBack ? QVariant(kOperator) : none, signedAt,
                     signedBack ? QVariant(signer) : none,
                     paid ? -1 : 0, paid ? QVariant(kOperator) : none, paidAt,
                     isVoid ? -1 : 0, isVoid ? QVariant(kOperator) : none, voidAt,
                     total, costTotal, profitTotal, discount, received, receivable,
                     RoundMoneyToFormat(receivable - received, m_fourPlaces)});
    }

    // Held by reference, so the options must outlive the writer, as they do within generate.
    const DemoDataOptions& m_options;
    std::vector<Customer> m_customers;
    std::vector<Product> m_products;
    Random& m_rng;
    BatchInsert m_notes;
    BatchInsert m_lines;
    std::unique_ptr<WeightedPicker> m_customerPicker;
    std::unique_ptr<WeightedPicker> m_productPicker;
    // Reused for each note to hold the products already on it.
    std::vector<int> m_chosen;
    const QString m_cents = QStringLiteral("0.00");
    const QString m_fourPlaces = QStringLiteral("0.0000");
};

// Filling the note tables and indexing them afterwards costs far less than
// keeping every index up to date row by row. Only the plain indexes wait: the
// unique note number stays checked on every insert. The drop is part of the
// transaction, so a failed run leaves the indexes as they were.
class DeferredIndexes {
public:
    explicit DeferredIndexes(Database& db) : m_db(db)
    {
        // Only the two note tables are touched, and only their non-unique indexes.
        for (const TableDef& table : mainTables()) {
            const QLatin1String name(table.name);
            if (name != QLatin1String("Xsfh") && name != QLatin1String("Xsfh_Content"))
                continue;
            for (const IndexDef& index : table.indexes) {
                if (index.unique)
                    continue;
                m_db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name)));
                // rebuild reads these definitions through the stored pointers, so they must still
                // exist at that point.
                m_dropped.push_back({&table, &index});
            }
        }
    }

    void rebuild()
    {
        for (const auto& [table, index] : m_dropped)
            m_db.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(QLatin1String(index->name), QLatin1String(table->name), QLatin1String(index->columns)));
        m_dropped.clear();
    }

private:
    Database& m_db;
    std::vector<std::pair<const TableDef*, const IndexDef*>> m_dropped;
};

} // namespace

bool DemoData::isEmpty(Database& db)
{
    // One row in any of the three tables makes the database count as not empty; the Company table
    // is not checked.
    for (const char* table : {"Client", "ItemCode", "Xsfh"})
        if (db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(table))).isValid())
            return false;
    return true;
}

std::vector<DemoDay> DemoData::planDays(const DemoDataOptions& options)
{
    // A negative note count is treated as zero.
    const int notes = std::max(0, options.notes);
    // A stream of its own, so the plan does not depend on the master data.
    Random rng(options.seed ^ 0x5eedda75u);
    const QDate today = options.today;
    // One day per 250 notes, kept between 120 and 1095 days: 100,000 notes give 400 days and
    // 10,000 give 120.
    const int span = std::clamp(notes / 250, 120, 1095);
    QDate start = today.addDays(-(span - 1));

    // Each calendar month holds at most kMaxNotesPerMonth notes: reach back
    // further when the period's months cannot hold them all.
    auto monthsFrom = [&](const QDate& from) {
        // Counts both ends: March to May of the same year gives 3.
        return (today.year() - from.year()) * 12 + today.month() - from.month() + 1;
    };
    // Each step moves the start back to the first of the previous month until the months up to
    // today can hold all the notes at the cap.
    while (qint64(monthsFrom(start)) * kMaxNotesPerMonth < notes)
        start = QDate(start.year(), start.month(), 1).addMonths(-1);

    // Day weights: quiet weekends, a dip around the Spring Festival month,
    // some months busier than others and business slowly growing.
    const int months = monthsFrom(start);
    const auto monthCount = static_cast<size_t>(months);
    std::vector<double> monthMood(monthCount, 0.0);
    for (double& m : monthMood)
        m = 0.85 + 0.3 * rng.unit();
    const qint64 days = start.daysTo(today) + 1;
    std::vector<DemoDay> plan;
    std::vector<double> dayWeight;
    std::vector<std::vector<size_t>> daysOfMonth(monthCount);
    for (qint64 i = 0; i < days; ++i) {
        const QDate d = start.addDays(i);
        const int m = monthsFrom(d) - 1;
        // Index 0 is the earliest month and the last index is today's month.
        const size_t monthIndex = size_t(months - 1 - m);
        // Sundays weigh 0.2 and Saturdays 0.55.
        double w = d.dayOfWeek() == 7 ? 0.2 : d.dayOfWeek() == 6 ? 0.55 : 1.0;
        // Growth runs linearly from 0.75 on the first day to 1.25 today.
        w *= 0.75 + 0.5 * double(i) / double(std::max<qint64>(1, days - 1));
        w *= monthMood[monthIndex];
        if (d.month() == 2)
            w *= 0.6;
        plan.push_back({d, 0});
        dayWeight.push_back(w);
        daysOfMonth[monthIndex].push_back(size_t(i));
    }

    // Share the notes out among the months, filling any month that would
    // overflow to the brim and sharing the rest among the others.
    std::vector<double> monthWeight(monthCount, 0.0);
    for (size_t m = 0; m < monthCount; ++m)
        for (size_t i : daysOfMonth[m])
            monthWeight[m] += dayWeight[i];
    std::vector<int> monthNotes(monthCount, 0);
    std::vector<bool> full(monthCount, false);
    int remaining = notes;
    for (;;) {
        std::vector<double> open(monthCount, 0.0);
        double openWeight = 0;
        for (size_t m = 0; m < monthCount; ++m)
            if (!full[m])
                openWeight += open[m] = monthWeight[m];
        bool capped = false;
        for (size_t m = 0; m < monthCount; ++m) {
            // A month whose proportional share would pass the cap is filled to the cap and closed,
            // and the others' shares grow on the next round. With a cap of 100, weights {3, 1, 1}
            // and 250 notes, the first month is capped and the remaining 150 split 75 and 75. Each
            // round either caps a month or ends the loop.
            if (!full[m] && openWeight > 0 && remaining * open[m] / openWeight > kMaxNotesPerMonth) {
                full[m] = true;
                monthNotes[m] = kMaxNotesPerMonth;
                remaining -= kMaxNotesPerMonth;
                capped = true;
            }
        }
        if (!capped) {
            // Closed months have weight 0 in open, so apportion gives them nothing and they keep
            // their cap.
            const std::vector<int> shares = apportion(remaining, open);
            for (size_t m = 0; m < monthCount; ++m)
                if (!full[m])
                    monthNotes[m] = shares[m];
            break;
        }
    }

    for (size_t m = 0; m < monthCount; ++m) {
        std::vector<double> weights;
        for (size_t i : daysOfMonth[m])
            weights.push_back(dayWeight[i]);
        // Inside each month the notes are spread over its days by day weight, so weekends and
        // February stay quieter.
        const std::vector<int> shares = apportion(monthNotes[m], weights);
        for (size_t k = 0; k < shares.size(); ++k)
            plan[daysOfMonth[m][k]].notes = shares[k];
    }
    return plan;
}

void DemoData::generate(Database& db, const DemoDataOptions& options)
{
    // The master data and then the notes draw from this one generator in order, so reordering the
    // steps changes the data for the same seed.
    Random rng(options.seed);
    const std::vector<DemoDay> days = planDays(options);

    Transaction transaction(db);
    writeCompany(db);
    std::vector<Product> products = writeProducts(db, rng, options.products);
    std::vector<Customer> customers = writeCustomers(db, rng, options.customers);
    // Quotations are dated before the first planned day, or before today when the plan is empty.
    writeQuotations(db, rng, customers, products, days.empty() ? options.today : days.front().day);
    // The indexes are dropped only after the master data is written and just before the notes.
    DeferredIndexes indexes(db);
    {
        // The scope ends the writer, and its batch inserters with it, before the indexes are
        // rebuilt.
        NoteWriter writer(db, options, std::move(customers), std::move(products), rng);
        writer.write(days);
    }
    indexes.rebuild();
    transaction.commit();
}

} // namespace qm
