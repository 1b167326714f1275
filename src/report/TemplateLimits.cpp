#include "report/TemplateLimits.h"

#include "report/Expression.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "report/TextTemplate.h"

#include <cmath>

namespace qm::report {

namespace {

std::optional<QString> checkNumbers(const ReportElement& element, const QString& who)
{
    for (const PropertySpec& spec : element.properties().specs()) {
        if (spec.type != PropertyType::Length && spec.type != PropertyType::Number &&
            spec.type != PropertyType::Integer)
            continue;
        const double v = spec.getRaw(element).toDouble();
        if (!std::isfinite(v) || std::abs(v) > TemplateLimits::kLength)
            return QStringLiteral("%1：属性 %2 的值 %3 超出范围").arg(who, spec.name).arg(v, 0, 'g', 12);
    }
    return std::nullopt;
}

// A text with [expressions], or a bare expression: too long, or nested too deep.
std::optional<QString> checkExpression(const QString& source, const QString& who, bool textTemplate)
{
    if (source.size() > TemplateLimits::kExpressionLength)
        return QStringLiteral("%1：表达式超过 %2 个字符").arg(who).arg(TemplateLimits::kExpressionLength);
    ExpressionError error;
    if (textTemplate && source.contains(u'['))
        TextTemplate::parse(source, &error);
    else if (!textTemplate && !source.trimmed().isEmpty())
        Expression::parse(source, &error);
    if (error.beyondLimit)
        return QStringLiteral("%1：%2").arg(who, error.message);
    return std::nullopt;
}

std::optional<QString> checkObject(const ReportObject& object)
{
    const QString who = object.name().isEmpty() ? QStringLiteral("（未命名对象）") : object.name();
    if (auto bad = checkNumbers(object, who))
        return bad;
    if (object.width() < 0 || object.height() < 0)
        return QStringLiteral("%1：宽度和高度不能为负").arg(who);
    if (auto* text = dynamic_cast<const TextObject*>(&object)) {
        if (!(text->fontSize > 0 && text->fontSize <= TemplateLimits::kFontSize))
            return QStringLiteral("%1：字号 %2 超出范围").arg(who).arg(text->fontSize);
        if (!(text->minFontSize > 0 && text->minFontSize <= TemplateLimits::kFontSize))
            return QStringLiteral("%1：最小字号 %2 超出范围").arg(who).arg(text->minFontSize);
        if (text->plainText) {
            if (text->text.size() > TemplateLimits::kExpressionLength)
                return QStringLiteral("%1：文字超过 %2 个字符").arg(who).arg(TemplateLimits::kExpressionLength);
            return std::nullopt;
        }
        return checkExpression(text->text, who, true);
    }
    if (auto* barcode = dynamic_cast<const BarcodeObject*>(&object))
        return checkExpression(barcode->expression, who, true);
    if (auto* check = dynamic_cast<const CheckBoxObject*>(&object))
        return checkExpression(check->expression, who, true);
    if (auto* picture = dynamic_cast<const PictureObject*>(&object))
        return checkExpression(picture->field, who, true);
    return std::nullopt;
}

} // namespace

std::optional<QString> CheckTemplateLimits(const ReportTemplate& report)
{
    if (report.pages().size() > size_t(TemplateLimits::kPages))
        return QStringLiteral("打印样式的页数超过 %1").arg(TemplateLimits::kPages);
    if (report.copies.size() > TemplateLimits::kCopies)
        return QStringLiteral("打印样式的联数超过 %1").arg(TemplateLimits::kCopies);
    int objects = 0;
    for (const auto& page : report.pages()) {
        const QString pageName = page->name.isEmpty() ? QStringLiteral("（未命名页）") : page->name;
        if (auto bad = checkNumbers(*page, pageName))
            return bad;
        if (page->paperWidth < TemplateLimits::kMinPaper || page->paperHeight < TemplateLimits::kMinPaper)
            return QStringLiteral("%1：纸张小于 %2 毫米").arg(pageName).arg(TemplateLimits::kMinPaper);
        if (page->bands().size() > size_t(TemplateLimits::kBandsPerPage))
            return QStringLiteral("%1：区域数超过 %2").arg(pageName).arg(TemplateLimits::kBandsPerPage);
        for (const auto& band : page->bands()) {
            const QString bandName = band->name.isEmpty() ? QStringLiteral("（未命名区域）") : band->name;
            if (auto bad = checkNumbers(*band, bandName))
                return bad;
            // An overlay is drawn over the page and takes no room; every
            // other band takes its height from the page it fills.
            if (band->kind == BandKind::Overlay ? band->height < 0 : !(band->height > 0))
                return QStringLiteral("%1：区域高度必须大于 0").arg(bandName);
            if (band->fillToRows < 0 || band->fillToRows > TemplateLimits::kFillToRows)
                return QStringLiteral("%1：补足行数应在 0 到 %2 之间").arg(bandName).arg(TemplateLimits::kFillToRows);
            if (auto bad = checkExpression(band->groupExpression, bandName, false))
                return bad;
            objects += int(band->objects().size());
            if (objects > TemplateLimits::kObjects)
                return QStringLiteral("打印样式的对象数超过 %1").arg(TemplateLimits::kObjects);
            for (const auto& object : band->objects())
                if (auto bad = checkObject(*object))
                    return bad;
        }
    }
    return std::nullopt;
}

QString TooManyPagesMessage()
{
    return QStringLiteral("打印页数超过 %1 页，已停止。").arg(TemplateLimits::kJobPages);
}

} // namespace qm::report
