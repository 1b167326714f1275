/*
 * Plain calculations behind a note's lines: a specification text read as a number, the line amount
 * by total mode, weight and quantity candidates by weight and quantity mode, rounding of stored
 * values, the footer sums, and the checks before a line is inserted or posted. Nothing here
 * touches the database. Each function reads only a NoteLine or plain numbers and the NoteSettings
 * passed in.
 */
#include "notes/NoteArithmetic.h"

#include "core/MoneyToCapital.h"
#include "core/NumberFormat.h"

#include <cmath>

namespace qm {

namespace {

const QString kCountt = QStringLiteral("countt");
const QString kCountt2 = QStringLiteral("Countt2");
const QString kUnitWeight = QStringLiteral("UnitWeight");
const QString kWeight = QStringLiteral("Weight");
const QString kSpec = QStringLiteral("spec");
const QString kFourPlaces = QStringLiteral("0.0000");

// A tiny recursive-descent reader for sums of products of decimal numbers.
// It accepts what a script engine would for these characters: a number may
// carry one unary '+' in front, "5." and ".5" are numbers, and "++" is never
// an operator.
class SpecParser {
public:
    // Only a reference to the text is held, so the parser must not outlive the string;
    // SpecExpressionValue keeps kept alive for the whole parse.
    explicit SpecParser(const QString& text) : m_text(text) {}

    std::optional<double> parse()
    {
        // This is rejected up front because operand allows one unary '+', so "1++2" would
        // otherwise read as 1 + (+2) = 3.
        if (m_text.contains(QLatin1String("++")))
            return std::nullopt;
        std::optional<double> value = sum();
        // Any text left after a complete sum makes the whole expression invalid.
        if (!value || m_pos != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    std::optional<double> sum()
    {
        std::optional<double> left = product();
        // '*' is resolved inside product before '+' is seen here, so "1.5*2+3" reads as (1.5*2)+3
        // = 6.
        while (left && peek() == u'+') {
            ++m_pos;
            const std::optional<double> right = product();
            if (!right)
                return std::nullopt;
            *left += *right;
        }
        return left;
    }

    std::optional<double> product()
    {
        std::optional<double> left = operand();
        while (left && peek() == u'*') {
            ++m_pos;
            const std::optional<double> right = operand();
            if (!right)
                return std::nullopt;
            *left *= *right;
        }
        return left;
    }

    std::optional<double> operand()
    {
        // One sign is allowed per number, so "+5*2" gives 10.
        if (peek() == u'+')
            ++m_pos; // unary plus
        const int start = m_pos;
        int digits = 0;
        int points = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c.isDigit())
                ++digits;
            else if (c == u'.')
                ++points;
            else
                break;
            ++m_pos;
        }
        // "5." and ".5" pass with one point and at least one digit; "." alone or "1.2.3" is
        // malformed.
        if (digits == 0 || points > 1)
            return std::nullopt;
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return value;
    }

    QChar peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : QChar(); }

    const QString& m_text;
    int m_pos = 0;
};

} // namespace

double SpecExpressionValue(const QString& spec)
{
    QString kept;
    kept.reserve(spec.size());
    // Every other character is dropped, so units and spaces vanish: "10 x 20 mm" becomes "10*20" =
    // 200, while "20×30" with the full-width sign becomes "2030".
    for (const QChar c : spec) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'*')
            kept.append(c);
        else if (u == u'x' || u == u'X')
            kept.append(u'*');
    }
    if (kept.isEmpty())
        return 0;
    const std::optional<double> value = SpecParser(kept).parse();
    // A malformed or non-finite result reads as 0, the same as an empty text.
    return value && std::isfinite(*value) ? *value : 0;
}

std::optional<double> LineAmount(int totalMode, double c, double g, double p, double u, double d)
{
    // d is a factor in modes 1 to 4 and an added or subtracted amount in 5 to 12. With c 3, p 10
    // and d 2, mode 5 gives 32; with d 0.9, mode 1 gives 27.
    switch (totalMode) {
    case 1: return c * p * d;
    case 2: return g * p * d;
    case 3: return g * p * d * u;
    case 4: return c * g * p * d;
    case 5: return c * p + d;
    case 6: return c * p - d;
    case 7: return g * p + d;
    case 8: return g * p - d;
    case 9: return g * p * u + d;
    case 10: return g * p * u - d;
    case 11: return c * g * p + d;
    case 12: return c * g * p - d;
    default: return std::nullopt;
    }
}

// Modes 2 and 4 use the unit weight and 3 and 4 the specification; e.g. countt 5, spec "10x20",
// mode 3 gives 5 × 200 = 1000. Any other mode keeps the line's Weight.
double RecalcWeightCandidate(const NoteLine& line, int weightMode)
{
    const double c = line.number(kCountt);
    const double u = line.number(kUnitWeight);
    switch (weightMode) {
    case 2: return c * u;
    case 3: return c * SpecExpressionValue(line.text(kSpec));
    case 4: return u * c * SpecExpressionValue(line.text(kSpec));
    default: return line.number(kWeight);
    }
}

double SpecWeight(const NoteLine& line, int weightMode)
{
    const double c = line.number(kCountt);
    const double u = line.number(kUnitWeight);
    switch (weightMode) {
    // Unlike the other two candidates, mode 1 here takes the specification alone, without
    // quantity, and mode 2 keeps the stored weight.
    case 1: return SpecExpressionValue(line.text(kSpec));
    case 3: return SpecExpressionValue(line.text(kSpec)) * c;
    case 4: return c * SpecExpressionValue(line.text(kSpec)) * u;
    default: return line.number(kWeight);
    }
}

double UnitWeightCandidate(const NoteLine& line, int weightMode)
{
    const double c = line.number(kCountt);
    const double u = line.number(kUnitWeight);
    switch (weightMode) {
    // Mode 3 falls to the default here, returning the line's own Weight.
    case 2: return c * u;
    case 4: return u * c * SpecExpressionValue(line.text(kSpec));
    default: return line.number(kWeight);
    }
}

std::optional<double> QuantityFromWeight(const NoteLine& line, double w, const NoteSettings& settings)
{
    const double u = line.number(kUnitWeight);
    // Either being 0 gives none, which also keeps mode 1 from dividing by zero.
    if (u == 0 || w == 0)
        return std::nullopt;
    double q;
    // Mode 1: w 10 and u 2 give 5. Mode 2 adds u × w to Countt2: Countt2 1, u 2 and w 10 give 21.
    if (settings.quantityMode == 1)
        q = w / u;
    else if (settings.quantityMode == 2)
        q = line.number(kCountt2) + u * w;
    else
        return std::nullopt;
    return RoundBinaryToFormat(q, settings.quantityFormat);
}

double StoredWeight(double value, const NoteSettings& settings)
{
    return settings.roundWeight ? RoundBinaryToFormat(value, settings.weightFormat) : value;
}

double StoredMoney(double value, const NoteSettings& settings)
{
    return settings.roundMoney ? RoundMoneyToFormat(value, settings.moneyFormat) : value;
}

double FourPlaces(double value)
{
    // This is the same money rounding as StoredMoney, but with a fixed four-place format,
    // independent of the settings.
    return RoundMoneyToFormat(value, kFourPlaces);
}

NoteSums SumLines(const std::vector<NoteLine>& lines)
{
    NoteSums s;
    s.lines = static_cast<int>(lines.size());
    for (const NoteLine& line : lines) {
        // Each value is rounded before it is added, so a sum equals the sum of the four-place
        // figures.
        s.money += FourPlaces(line.number(QStringLiteral("money")));
        s.cost += FourPlaces(line.number(QStringLiteral("cb")));
        s.profit += FourPlaces(line.number(QStringLiteral("lr")));
        s.quantity += FourPlaces(line.number(kCountt));
        s.unitWeight += FourPlaces(line.number(kUnitWeight));
        s.weight += FourPlaces(line.number(kWeight));
    }
    // Binary addition of four-place values drifts in the last bits; the sums
    // are four-place amounts again.
    s.money = FourPlaces(s.money);
    s.cost = FourPlaces(s.cost);
    s.profit = FourPlaces(s.profit);
    s.quantity = FourPlaces(s.quantity);
    s.unitWeight = FourPlaces(s.unitWeight);
    s.weight = FourPlaces(s.weight);
    return s;
}

NoteFooter MakeFooter(const std::vector<NoteLine>& lines, const NoteSettings& settings)
{
    const NoteSums s = SumLines(lines);
    NoteFooter f;
    // The line count is always shown; the other columns stay "" unless their sum option is on.
    f.itemcode = QStringLiteral("合计：") + QString::number(s.lines);
    if (settings.sumMoney)
        f.money = FormatNumber(s.money, settings.moneyFormat);
    if (settings.sumQuantity)
        f.countt = FormatNumber(s.quantity, settings.quantityFormat);
    if (settings.sumCost)
        f.cb = FormatNumber(s.cost, settings.moneyFormat);
    if (settings.sumProfit)
        f.lr = FormatNumber(s.profit, settings.moneyFormat);
    if (settings.sumUnitWeight)
        f.unitWeight = FormatNumber(s.unitWeight, settings.unitWeightFormat);
    if (settings.sumWeight)
        f.weight = FormatNumber(s.weight, settings.weightFormat);
    // The amount in words is filled even when sumMoney leaves the money column empty.
    f.amountInWords = MoneyToCapital(s.money);
    return f;
}

std::optional<NoteRefusal> CheckLineInsert(int lineCount, const NoteSettings& settings)
{
    // A maxLines of 0 or less means no limit. With 50, an insert is refused once the note has 50
    // lines.
    if (settings.maxLines > 0 && lineCount >= settings.maxLines) {
        return NoteRefusal{QStringLiteral("已达到最大行数限制，请在系统参数中设置最大行数。"),
                           QStringLiteral("提示"), QString()};
    }
    return std::nullopt;
}

QString ColumnBeforeInsert(const QString& currentColumn, int lineCount)
{
    // The comparison ignores case; a note without lines never moves the focus.
    if (lineCount > 0 && currentColumn.compare(QLatin1String("itemcode"), Qt::CaseInsensitive) != 0
        && currentColumn.compare(QLatin1String("itemname"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("itemcode");
    return QString();
}

std::optional<NoteRefusal> CheckLinePost(const NoteLine& line, const NoteSettings& settings)
{
    if (!settings.allowEmptyItemName && line.isEmpty(QStringLiteral("itemname")))
        return NoteRefusal{QStringLiteral("产品名称不能为空！"), QStringLiteral("提示"), QStringLiteral("itemname")};
    // A quantity of 0 is a quantity; only an empty cell is refused.
    if (!settings.allowEmptyQuantity && line.isEmpty(kCountt))
        return NoteRefusal{QStringLiteral("数量不能为空！"), QStringLiteral("提示"), kCountt};
    // Unlike quantity, a price of 0 counts as empty and is refused.
    if (!settings.allowEmptyPrice
        && (line.isEmpty(QStringLiteral("price")) || line.number(QStringLiteral("price")) == 0))
        return NoteRefusal{QStringLiteral("单价不能为空！"), QStringLiteral("提示"), QStringLiteral("price")};
    return std::nullopt;
}

} // namespace qm
