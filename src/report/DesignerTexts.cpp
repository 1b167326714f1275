/*
 * Maps the designer's internal words (action keys, property names, object kinds, band kinds and
 * enum values) to Chinese labels for display. Each table is a function-local static hash built on
 * first use. A word missing from its table comes back unchanged, so an unknown key shows as itself
 * rather than as blank text. enumLabel also looks in the band table first, so one call covers band
 * kinds as well.
 */
#include "report/DesignerTexts.h"

#include <QHash>

namespace qm::report::DesignerTexts {

namespace {

QString Lookup(const QHash<QString, QString>& table, const QString& key)
{
    // The key doubles as the default value, so lookups never fail. Every listed label is
    // non-empty, so a non-empty key never yields an empty string.
    return table.value(key, key);
}

} // namespace

// Returns the label for a user action, keyed by a short word such as "move", "alignLeft" or
// "recover".
QString action(const QString& key)
{
    // A function-local static is initialised once, safely even across threads, and later calls
    // reuse the same hash.
    static const QHash<QString, QString> t{
        {QStringLiteral("move"), QStringLiteral("移动")},
        {QStringLiteral("resize"), QStringLiteral("调整大小")},
        {QStringLiteral("delete"), QStringLiteral("删除")},
        {QStringLiteral("paste"), QStringLiteral("粘贴")},
        {QStringLiteral("cut"), QStringLiteral("剪切")},
        {QStringLiteral("insert"), QStringLiteral("插入")},
        {QStringLiteral("insertField"), QStringLiteral("插入字段")},
        {QStringLiteral("property"), QStringLiteral("修改属性")},
        {QStringLiteral("alignLeft"), QStringLiteral("左对齐")},
        {QStringLiteral("alignRight"), QStringLiteral("右对齐")},
        {QStringLiteral("alignTop"), QStringLiteral("顶端对齐")},
        {QStringLiteral("alignBottom"), QStringLiteral("底端对齐")},
        {QStringLiteral("alignHCenter"), QStringLiteral("水平居中")},
        {QStringLiteral("alignVCenter"), QStringLiteral("垂直居中")},
        {QStringLiteral("spreadH"), QStringLiteral("横向均分")},
        {QStringLiteral("spreadV"), QStringLiteral("纵向均分")},
        {QStringLiteral("sameWidth"), QStringLiteral("同宽")},
        {QStringLiteral("sameHeight"), QStringLiteral("同高")},
        {QStringLiteral("sameSize"), QStringLiteral("同大小")},
        {QStringLiteral("front"), QStringLiteral("置于顶层")},
        {QStringLiteral("back"), QStringLiteral("置于底层")},
        {QStringLiteral("addBand"), QStringLiteral("插入带区")},
        {QStringLiteral("removeBand"), QStringLiteral("删除带区")},
        {QStringLiteral("addPage"), QStringLiteral("新增页")},
        {QStringLiteral("background"), QStringLiteral("背景图")},
        {QStringLiteral("recover"), QStringLiteral("恢复未保存的设计")},
    };
    return Lookup(t, key);
}

// Returns the label for an element property, keyed by property name. The names cover text,
// picture, line, rectangle, bar code, check box, chart, band and page settings.
QString propertyLabel(const QString& name)
{
    // Any property name not listed here shows as its raw name. "data" and "backgroundData" are
    // separate keys with separate labels, one for a picture object's bytes and one for a page
    // background.
    static const QHash<QString, QString> t{
        {QStringLiteral("name"), QStringLiteral("名称")},
        {QStringLiteral("left"), QStringLiteral("左边距")},
        {QStringLiteral("top"), QStringLiteral("上边距")},
        {QStringLiteral("width"), QStringLiteral("宽度")},
        {QStringLiteral("height"), QStringLiteral("高度")},
        {QStringLiteral("visible"), QStringLiteral("可见")},
        {QStringLiteral("text"), QStringLiteral("内容")},
        {QStringLiteral("fontFamily"), QStringLiteral("字体")},
        {QStringLiteral("fontSize"), QStringLiteral("字号")},
        {QStringLiteral("fontBold"), QStringLiteral("粗体")},
        {QStringLiteral("fontItalic"), QStringLiteral("斜体")},
        {QStringLiteral("fontUnderline"), QStringLiteral("下划线")},
        {QStringLiteral("fontColor"), QStringLiteral("字体颜色")},
        {QStringLiteral("horizontalAlignment"), QStringLiteral("水平对齐")},
        {QStringLiteral("verticalAlignment"), QStringLiteral("垂直对齐")},
        {QStringLiteral("wordWrap"), QStringLiteral("自动换行")},
        {QStringLiteral("rotation"), QStringLiteral("旋转角度")},
        {QStringLiteral("borderLeft"), QStringLiteral("左边框")},
        {QStringLiteral("borderTop"), QStringLiteral("上边框")},
        {QStringLiteral("borderRight"), QStringLiteral("右边框")},
        {QStringLiteral("borderBottom"), QStringLiteral("下边框")},
        {QStringLiteral("borderWidth"), QStringLiteral("边框粗细")},
        {QStringLiteral("borderColor"), QStringLiteral("边框颜色")},
        {QStringLiteral("borderStyle"), QStringLiteral("边框线型")},
        {QStringLiteral("fillColor"), QStringLiteral("填充颜色")},
        {QStringLiteral("displayFormat"), QStringLiteral("显示格式")},
        {QStringLiteral("plainText"), QStringLiteral("按原文打印")},
        {QStringLiteral("shrinkToFit"), QStringLiteral("缩小字体以适应")},
        {QStringLiteral("minFontSize"), QStringLiteral("最小字号")},
        {QStringLiteral("source"), QStringLiteral("图片来源")},
        {QStringLiteral("field"), QStringLiteral("数据字段")},
        {QStringLiteral("file"), QStringLiteral("文件")},
        {QStringLiteral("data"), QStringLiteral("图片数据")},
        {QStringLiteral("scaling"), QStringLiteral("缩放方式")},
        {QStringLiteral("lineWidth"), QStringLiteral("线宽")},
        {QStringLiteral("lineColor"), QStringLiteral("线条颜色")},
        {QStringLiteral("lineStyle"), QStringLiteral("线型")},
        {QStringLiteral("cornerRadius"), QStringLiteral("圆角半径")},
        {QStringLiteral("barcodeKind"), QStringLiteral("条码类型")},
        {QStringLiteral("expression"), QStringLiteral("表达式")},
        {QStringLiteral("showText"), QStringLiteral("显示文字")},
        {QStringLiteral("color"), QStringLiteral("颜色")},
        {QStringLiteral("checkStyle"), QStringLiteral("勾选样式")},
        {QStringLiteral("showFrame"), QStringLiteral("显示边框")},
        {QStringLiteral("chartKind"), QStringLiteral("图表类型")},
        {QStringLiteral("dataset"), QStringLiteral("数据集")},
        {QStringLiteral("categoryField"), QStringLiteral("分类字段")},
        {QStringLiteral("valueField"), QStringLiteral("数值字段")},
        {QStringLiteral("title"), QStringLiteral("标题")},
        {QStringLiteral("showLegend"), QStringLiteral("显示图例")},
        {QStringLiteral("kind"), QStringLiteral("类型")},
        {QStringLiteral("groupExpression"), QStringLiteral("分组条件")},
        {QStringLiteral("keepTogether"), QStringLiteral("保持在同一页")},
        {QStringLiteral("startNewPage"), QStringLiteral("另起新页")},
        {QStringLiteral("reprintHeader"), QStringLiteral("每页重复打印")},
        {QStringLiteral("fillToRows"), QStringLiteral("补足行数")},
        {QStringLiteral("paperWidth"), QStringLiteral("纸张宽度")},
        {QStringLiteral("paperHeight"), QStringLiteral("纸张高度")},
        {QStringLiteral("orientation"), QStringLiteral("纸张方向")},
        {QStringLiteral("marginLeft"), QStringLiteral("左页边距")},
        {QStringLiteral("marginTop"), QStringLiteral("上页边距")},
        {QStringLiteral("marginRight"), QStringLiteral("右页边距")},
        {QStringLiteral("marginBottom"), QStringLiteral("下页边距")},
        {QStringLiteral("backgroundFile"), QStringLiteral("背景图文件")},
        {QStringLiteral("backgroundData"), QStringLiteral("背景图")},
        {QStringLiteral("printBackground"), QStringLiteral("打印背景图")},
        {QStringLiteral("printerOffsetX"), QStringLiteral("打印水平偏移")},
        {QStringLiteral("printerOffsetY"), QStringLiteral("打印垂直偏移")},
        {QStringLiteral("copies"), QStringLiteral("联次名称")},
    };
    return Lookup(t, name);
}

// DesignerPainter uses this for placeholder captions, passing the word from an object's
// kindWord().
QString kindLabel(const QString& kindWord)
{
    // Holds one entry for each of the seven object kinds.
    static const QHash<QString, QString> t{
        {QStringLiteral("text"), QStringLiteral("文本")},
        {QStringLiteral("picture"), QStringLiteral("图片")},
        {QStringLiteral("line"), QStringLiteral("直线")},
        {QStringLiteral("rectangle"), QStringLiteral("矩形")},
        {QStringLiteral("barcode"), QStringLiteral("条码")},
        {QStringLiteral("checkBox"), QStringLiteral("复选框")},
        {QStringLiteral("chart"), QStringLiteral("图表")},
    };
    return Lookup(t, kindWord);
}

// Returns the label for a band kind word.
QString bandLabel(const QString& bandWord)
{
    // Holds the ten band kinds. enumLabel consults this table before its own, so these labels also
    // apply to band kind values shown as enums.
    static const QHash<QString, QString> t{
        {QStringLiteral("reportTitle"), QStringLiteral("报表标题")},
        {QStringLiteral("reportSummary"), QStringLiteral("报表合计")},
        {QStringLiteral("pageHeader"), QStringLiteral("页眉")},
        {QStringLiteral("pageFooter"), QStringLiteral("页脚")},
        {QStringLiteral("columnHeader"), QStringLiteral("栏头")},
        {QStringLiteral("masterData"), QStringLiteral("主数据")},
        {QStringLiteral("detailData"), QStringLiteral("明细数据")},
        {QStringLiteral("groupHeader"), QStringLiteral("分组头")},
        {QStringLiteral("groupFooter"), QStringLiteral("分组尾")},
        {QStringLiteral("overlay"), QStringLiteral("叠加层")},
    };
    return Lookup(t, bandWord);
}

// Returns the label for an enum value: alignment, orientation, line style, bar code kind, picture
// source, scaling, check style or chart kind.
QString enumLabel(const QString& word)
{
    // Some words also appear in other tables with other labels. "line" is a chart kind here but an
    // object kind in kindLabel, and "left" and "top" have longer labels as property names in
    // propertyLabel. The label a word gets depends on which function the caller uses.
    static const QHash<QString, QString> t{
        {QStringLiteral("left"), QStringLiteral("左")},
        {QStringLiteral("center"), QStringLiteral("居中")},
        {QStringLiteral("right"), QStringLiteral("右")},
        {QStringLiteral("spread"), QStringLiteral("分散")},
        {QStringLiteral("top"), QStringLiteral("上")},
        {QStringLiteral("bottom"), QStringLiteral("下")},
        {QStringLiteral("portrait"), QStringLiteral("纵向")},
        {QStringLiteral("landscape"), QStringLiteral("横向")},
        {QStringLiteral("solid"), QStringLiteral("实线")},
        {QStringLiteral("dash"), QStringLiteral("虚线")},
        {QStringLiteral("dot"), QStringLiteral("点线")},
        {QStringLiteral("dashDot"), QStringLiteral("点划线")},
        {QStringLiteral("double"), QStringLiteral("双线")},
        {QStringLiteral("code128"), QStringLiteral("Code 128")},
        {QStringLiteral("ean13"), QStringLiteral("EAN-13")},
        {QStringLiteral("qrCode"), QStringLiteral("二维码")},
        {QStringLiteral("embedded"), QStringLiteral("内嵌")},
        {QStringLiteral("file"), QStringLiteral("文件")},
        {QStringLiteral("field"), QStringLiteral("数据字段")},
        {QStringLiteral("keepAspect"), QStringLiteral("保持比例")},
        {QStringLiteral("stretch"), QStringLiteral("拉伸")},
        {QStringLiteral("tick"), QStringLiteral("勾")},
        {QStringLiteral("cross"), QStringLiteral("叉")},
        {QStringLiteral("bar"), QStringLiteral("柱形图")},
        {QStringLiteral("line"), QStringLiteral("折线图")},
        {QStringLiteral("pie"), QStringLiteral("饼图")},
    };
    const QString band = bandLabel(word);
    // A band word is recognised by its label differing from the input. Since no word appears in
    // both tables, the order of the two lookups does not change any result.
    if (band != word)
        return band;
    // Otherwise falls back to the enum table, where an unknown word again comes back unchanged.
    return Lookup(t, word);
}

} // namespace qm::report::DesignerTexts
