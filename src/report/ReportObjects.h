#pragma once

#include "report/ReportObject.h"

#include <QJsonObject>

namespace qm::report {

// The object kinds. Their own properties are plain fields (no invariants
// beyond their types); every one is also reachable by name through get/set.

// Text with [expressions] inside, e.g. "合计：[SUM([FSaleXSD.XSReport."Money"])]".
class TextObject : public ReportObject {
public:
    explicit TextObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Text); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<TextObject>(*this); }

    QString text;
    QString fontFamily; // empty: the engine's CJK font
    double fontSize = 10; // points
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    QColor fontColor = Qt::black;
    HAlign horizontalAlignment = HAlign::Left;
    VAlign verticalAlignment = VAlign::Top;
    bool wordWrap = true;
    int rotation = 0; // degrees, counter-clockwise
    bool borderLeft = false;
    bool borderTop = false;
    bool borderRight = false;
    bool borderBottom = false;
    double borderWidth = 0.2; // mm
    QColor borderColor = Qt::black;
    LineStyle borderStyle = LineStyle::Solid;
    QColor fillColor = Qt::transparent;
    QString displayFormat; // number mask ("#,##0.00") or date pattern ("yyyy-MM-dd")
    // Printed as typed: brackets are characters, never expressions (a company
    // name such as "深圳[华南]贸易" must not be evaluated).
    bool plainText = false;
    // A text longer than its box is drawn smaller, down to minFontSize, so a
    // long product name keeps its second line on a fixed form.
    bool shrinkToFit = false;
    double minFontSize = 6; // points
};

// A picture from a dataset blob field (`[DM1.Rmd_CpInfo."CPLogo"]`), a file, or embedded bytes.
class PictureObject : public ReportObject {
public:
    explicit PictureObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Picture); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<PictureObject>(*this); }

    PictureSource source = PictureSource::Embedded;
    QString field; // an expression naming the blob field, for PictureSource::Field
    QString file;
    QByteArray data;
    PictureScaling scaling = PictureScaling::KeepAspect;
};

// A straight line from the top-left corner to the bottom-right corner of its
// rectangle (zero height: horizontal, zero width: vertical).
class LineObject : public ReportObject {
public:
    explicit LineObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Line); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<LineObject>(*this); }

    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    LineStyle lineStyle = LineStyle::Solid;
};

class RectangleObject : public ReportObject {
public:
    explicit RectangleObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Rectangle); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<RectangleObject>(*this); }

    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    LineStyle lineStyle = LineStyle::Solid;
    QColor fillColor = Qt::transparent;
    double cornerRadius = 0;
};

class BarcodeObject : public ReportObject {
public:
    explicit BarcodeObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Barcode); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<BarcodeObject>(*this); }

    BarcodeKind barcodeKind = BarcodeKind::Code128;
    QString expression; // the data, as text with [expressions]
    bool showText = true;
    QColor color = Qt::black;
};

// Ticked when its expression is true (a non-zero number, a non-empty text other than "0").
class CheckBoxObject : public ReportObject {
public:
    explicit CheckBoxObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::CheckBox); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<CheckBoxObject>(*this); }

    QString expression;
    CheckStyle checkStyle = CheckStyle::Tick;
    bool showFrame = true;
    QColor lineColor = Qt::black;
};

// A chart over a dataset: one category field, one value field.
class ChartObject : public ReportObject {
public:
    explicit ChartObject(const QString& name = {}) : ReportObject(name) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return toWord(ObjectKind::Chart); }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ChartObject>(*this); }

    ChartKind chartKind = ChartKind::Bar;
    QString dataset;
    QString categoryField;
    QString valueField;
    QString title;
    bool showLegend = false;
};

// An object of a kind this version does not know (from a newer program): kept
// with all its keys and written back unchanged; it is never drawn.
class UnknownObject : public ReportObject {
public:
    UnknownObject(const QString& kind, const QString& name) : ReportObject(name), m_kind(kind) {}
    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }
    QString kindWord() const override { return m_kind; }
    std::unique_ptr<ReportObject> clone() const override { return std::make_unique<UnknownObject>(*this); }

private:
    QString m_kind;
};

// A new object of the kind named by its word; nullptr for unknown words.
std::unique_ptr<ReportObject> CreateObject(const QString& kindWord, const QString& name = {});
std::unique_ptr<ReportObject> CreateObject(ObjectKind kind, const QString& name = {});

} // namespace qm::report
