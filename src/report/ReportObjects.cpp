#include "report/ReportObjects.h"

namespace qm::report {

const PropertyTable& TextObject::table()
{
    static const PropertyTable t = [] {
        using T = TextObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.text("text", &T::text)
            .text("fontFamily", &T::fontFamily)
            .number("fontSize", &T::fontSize, 10)
            .boolean("fontBold", &T::fontBold)
            .boolean("fontItalic", &T::fontItalic)
            .boolean("fontUnderline", &T::fontUnderline)
            .color("fontColor", &T::fontColor, Qt::black)
            .enumeration("horizontalAlignment", &T::horizontalAlignment, HAlign::Left)
            .enumeration("verticalAlignment", &T::verticalAlignment, VAlign::Top)
            .boolean("wordWrap", &T::wordWrap, true)
            .integer("rotation", &T::rotation)
            .boolean("borderLeft", &T::borderLeft)
            .boolean("borderTop", &T::borderTop)
            .boolean("borderRight", &T::borderRight)
            .boolean("borderBottom", &T::borderBottom)
            .length("borderWidth", &T::borderWidth, 0.2)
            .color("borderColor", &T::borderColor, Qt::black)
            .enumeration("borderStyle", &T::borderStyle, LineStyle::Solid)
            .color("fillColor", &T::fillColor, Qt::transparent)
            .text("displayFormat", &T::displayFormat)
            .boolean("plainText", &T::plainText)
            .boolean("shrinkToFit", &T::shrinkToFit)
            .number("minFontSize", &T::minFontSize, 6);
        return b.build();
    }();
    return t;
}

const PropertyTable& PictureObject::table()
{
    static const PropertyTable t = [] {
        using T = PictureObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.enumeration("source", &T::source, PictureSource::Embedded)
            .text("field", &T::field)
            .text("file", &T::file)
            .bytes("data", &T::data)
            .enumeration("scaling", &T::scaling, PictureScaling::KeepAspect);
        return b.build();
    }();
    return t;
}

const PropertyTable& LineObject::table()
{
    static const PropertyTable t = [] {
        using T = LineObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.length("lineWidth", &T::lineWidth, 0.2)
            .color("lineColor", &T::lineColor, Qt::black)
            .enumeration("lineStyle", &T::lineStyle, LineStyle::Solid);
        return b.build();
    }();
    return t;
}

const PropertyTable& RectangleObject::table()
{
    static const PropertyTable t = [] {
        using T = RectangleObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.length("lineWidth", &T::lineWidth, 0.2)
            .color("lineColor", &T::lineColor, Qt::black)
            .enumeration("lineStyle", &T::lineStyle, LineStyle::Solid)
            .color("fillColor", &T::fillColor, Qt::transparent)
            .length("cornerRadius", &T::cornerRadius);
        return b.build();
    }();
    return t;
}

const PropertyTable& BarcodeObject::table()
{
    static const PropertyTable t = [] {
        using T = BarcodeObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.enumeration("barcodeKind", &T::barcodeKind, BarcodeKind::Code128)
            .text("expression", &T::expression)
            .boolean("showText", &T::showText, true)
            .color("color", &T::color, Qt::black);
        return b.build();
    }();
    return t;
}

const PropertyTable& CheckBoxObject::table()
{
    static const PropertyTable t = [] {
        using T = CheckBoxObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.text("expression", &T::expression)
            .enumeration("checkStyle", &T::checkStyle, CheckStyle::Tick)
            .boolean("showFrame", &T::showFrame, true)
            .color("lineColor", &T::lineColor, Qt::black);
        return b.build();
    }();
    return t;
}

const PropertyTable& ChartObject::table()
{
    static const PropertyTable t = [] {
        using T = ChartObject;
        PropertyTableBuilder<T> b;
        addCommonProperties(b);
        b.enumeration("chartKind", &T::chartKind, ChartKind::Bar)
            .text("dataset", &T::dataset)
            .text("categoryField", &T::categoryField)
            .text("valueField", &T::valueField)
            .text("title", &T::title)
            .boolean("showLegend", &T::showLegend);
        return b.build();
    }();
    return t;
}

const PropertyTable& UnknownObject::table()
{
    // Name and place are common to every kind; all other keys stay unknown.
    static const PropertyTable t = [] {
        PropertyTableBuilder<UnknownObject> b;
        addCommonProperties(b);
        return b.build();
    }();
    return t;
}

std::unique_ptr<ReportObject> CreateObject(ObjectKind kind, const QString& name)
{
    switch (kind) {
    case ObjectKind::Text: return std::make_unique<TextObject>(name);
    case ObjectKind::Picture: return std::make_unique<PictureObject>(name);
    case ObjectKind::Line: return std::make_unique<LineObject>(name);
    case ObjectKind::Rectangle: return std::make_unique<RectangleObject>(name);
    case ObjectKind::Barcode: return std::make_unique<BarcodeObject>(name);
    case ObjectKind::CheckBox: return std::make_unique<CheckBoxObject>(name);
    case ObjectKind::Chart: return std::make_unique<ChartObject>(name);
    }
    return nullptr;
}

std::unique_ptr<ReportObject> CreateObject(const QString& kindWord, const QString& name)
{
    ObjectKind kind;
    return fromWord(kindWord, &kind) ? CreateObject(kind, name) : nullptr;
}

} // namespace qm::report
