#pragma once

#include "report/ReportPage.h"

#include <QIODevice>

#include <functional>
#include <memory>
#include <vector>

namespace qm::report {

// A whole print template: its pages, and the named copies printed from one
// fill (存根联/客户联/回单联 …). Object names are unique over all pages, so
// callers find "Memo1" or "Price" wherever the designer put it.
class ReportTemplate : public ReportElement {
public:
    ReportTemplate() = default;
    ReportTemplate(const ReportTemplate& other);
    ReportTemplate& operator=(const ReportTemplate&) = delete;

    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }

    QString title;       // the report title; callers usually set it before printing
    QStringList copies;  // copy names; empty: one unnamed copy

    const std::vector<std::unique_ptr<ReportPage>>& pages() const { return m_pages; }
    ReportPage* addPage(std::unique_ptr<ReportPage> page);
    ReportPage* addPage(const QString& name);
    std::unique_ptr<ReportPage> takePage(const ReportPage* page);
    ReportPage* findPage(const QString& name) const;

    // The object of that name on any page, nullptr when there is none.
    ReportObject* findObject(const QString& name) const;
    template <class T> T* findObjectAs(const QString& name) const
    {
        return dynamic_cast<T*>(findObject(name));
    }
    // The band that holds the object, nullptr when it is not in this template.
    ReportBand* bandOf(const ReportObject* object) const;
    // Calls f for every object, page by page, band by band.
    void forEachObject(const std::function<void(ReportObject&)>& f) const;

    // Puts the object into the band; an empty or taken name is replaced by a
    // free one made from the kind ("text1", "text2", …).
    ReportObject* insertObject(ReportBand& band, std::unique_ptr<ReportObject> object);
    // False when the name is empty or another object has it.
    bool renameObject(ReportObject& object, const QString& name);
    QString uniqueObjectName(const QString& prefix) const;
    // Names held by more than one object (empty for a sound template).
    QStringList duplicateObjectNames() const;

    // The file format (see TemplateJson). Loading returns nullptr and sets the
    // error text when the data is not a template this program can read.
    QByteArray save() const;
    bool save(QIODevice& device) const;
    static std::unique_ptr<ReportTemplate> load(const QByteArray& data, QString* error = nullptr);
    static std::unique_ptr<ReportTemplate> load(QIODevice& device, QString* error = nullptr);

private:
    std::vector<std::unique_ptr<ReportPage>> m_pages;
};

} // namespace qm::report
