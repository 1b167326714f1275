#pragma once

#include "report/ReportElement.h"

#include <QRectF>

#include <memory>

namespace qm::report {

// An object placed in a band. Its place is in millimetres from the band's
// top-left corner (the band's left edge is the page's left margin).
class ReportObject : public ReportElement {
public:
    // The kind's word in files ("text", "picture", …); unknown kinds keep theirs.
    virtual QString kindWord() const = 0;
    virtual std::unique_ptr<ReportObject> clone() const = 0;

    // Renaming goes through ReportTemplate::renameObject, which keeps names unique.
    const QString& name() const { return name_; }
    double left() const { return left_; }
    double top() const { return top_; }
    double width() const { return width_; }
    double height() const { return height_; }
    QRectF rect() const { return {left_, top_, width_, height_}; }
    bool isVisible() const { return visible_; }

    void setGeometry(double left, double top, double width, double height);
    void setVisible(bool visible) { visible_ = visible; }

protected:
    explicit ReportObject(const QString& name = {}) : name_(name) {}
    ReportObject(const ReportObject&) = default;

    // The properties every object has, first in every object's table.
    template <class T> static void addCommonProperties(PropertyTableBuilder<T>& b)
    {
        b.text("name", &ReportObject::name_).always().readOnly();
        b.length("left", &ReportObject::left_);
        b.length("top", &ReportObject::top_);
        b.length("width", &ReportObject::width_);
        b.length("height", &ReportObject::height_);
        b.boolean("visible", &ReportObject::visible_, true);
    }

private:
    friend class ReportTemplate;
    void setName(const QString& name) { name_ = name; }

    QString name_;
    double left_ = 0;
    double top_ = 0;
    double width_ = 0;
    double height_ = 0;
    bool visible_ = true;
};

} // namespace qm::report
