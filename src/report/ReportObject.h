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
    const QString& name() const { return m_name; }
    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    QRectF rect() const { return {m_left, m_top, m_width, m_height}; }
    bool isVisible() const { return m_visible; }

    void setGeometry(double left, double top, double width, double height);
    void setVisible(bool visible) { m_visible = visible; }

protected:
    explicit ReportObject(const QString& name = {}) : m_name(name) {}
    ReportObject(const ReportObject&) = default;

    // The properties every object has, first in every object's table.
    template <class T> static void addCommonProperties(PropertyTableBuilder<T>& b)
    {
        b.text("name", &ReportObject::m_name).always().readOnly();
        b.length("left", &ReportObject::m_left);
        b.length("top", &ReportObject::m_top);
        b.length("width", &ReportObject::m_width);
        b.length("height", &ReportObject::m_height);
        b.boolean("visible", &ReportObject::m_visible, true);
    }

private:
    friend class ReportTemplate;
    void setName(const QString& name) { m_name = name; }

    QString m_name;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_visible = true;
};

} // namespace qm::report
