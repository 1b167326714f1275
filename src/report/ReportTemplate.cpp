#include "report/ReportTemplate.h"

#include "report/TemplateJson.h"
#include "report/TemplateLimits.h"

#include <QSet>

#include <algorithm>

namespace qm::report {

ReportTemplate::ReportTemplate(const ReportTemplate& other)
    : ReportElement(other), title(other.title), copies(other.copies)
{
    m_pages.reserve(other.m_pages.size());
    for (const auto& page : other.m_pages)
        m_pages.push_back(std::make_unique<ReportPage>(*page));
}

const PropertyTable& ReportTemplate::table()
{
    static const PropertyTable t = [] {
        PropertyTableBuilder<ReportTemplate> b;
        b.text("title", &ReportTemplate::title).stringList("copies", &ReportTemplate::copies);
        return b.build();
    }();
    return t;
}

ReportPage* ReportTemplate::addPage(std::unique_ptr<ReportPage> page)
{
    m_pages.push_back(std::move(page));
    return m_pages.back().get();
}

ReportPage* ReportTemplate::addPage(const QString& name)
{
    return addPage(std::make_unique<ReportPage>(name));
}

std::unique_ptr<ReportPage> ReportTemplate::takePage(const ReportPage* page)
{
    auto it = std::find_if(m_pages.begin(), m_pages.end(),
                           [page](const auto& p) { return p.get() == page; });
    if (it == m_pages.end())
        return nullptr;
    std::unique_ptr<ReportPage> taken = std::move(*it);
    m_pages.erase(it);
    return taken;
}

ReportPage* ReportTemplate::findPage(const QString& name) const
{
    for (const auto& page : m_pages)
        if (page->name == name)
            return page.get();
    return nullptr;
}

ReportObject* ReportTemplate::findObject(const QString& name) const
{
    for (const auto& page : m_pages)
        for (const auto& band : page->bands())
            for (const auto& object : band->objects())
                if (object->name() == name)
                    return object.get();
    return nullptr;
}

ReportBand* ReportTemplate::bandOf(const ReportObject* object) const
{
    for (const auto& page : m_pages)
        for (const auto& band : page->bands())
            for (const auto& o : band->objects())
                if (o.get() == object)
                    return band.get();
    return nullptr;
}

void ReportTemplate::forEachObject(const std::function<void(ReportObject&)>& f) const
{
    for (const auto& page : m_pages)
        for (const auto& band : page->bands())
            for (const auto& object : band->objects())
                f(*object);
}

ReportObject* ReportTemplate::insertObject(ReportBand& band, std::unique_ptr<ReportObject> object)
{
    if (object->name().isEmpty() || findObject(object->name()))
        object->setName(uniqueObjectName(object->kindWord()));
    return band.addObject(std::move(object));
}

bool ReportTemplate::renameObject(ReportObject& object, const QString& name)
{
    if (name.isEmpty())
        return false;
    const ReportObject* holder = findObject(name);
    if (holder && holder != &object)
        return false;
    object.setName(name);
    return true;
}

QString ReportTemplate::uniqueObjectName(const QString& prefix) const
{
    QSet<QString> taken;
    forEachObject([&taken](ReportObject& o) { taken.insert(o.name()); });
    for (int n = 1;; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QStringList ReportTemplate::duplicateObjectNames() const
{
    QSet<QString> seen;
    QStringList duplicates;
    forEachObject([&](ReportObject& o) {
        if (seen.contains(o.name()) && !duplicates.contains(o.name()))
            duplicates.append(o.name());
        seen.insert(o.name());
    });
    return duplicates;
}

QByteArray ReportTemplate::save() const
{
    return TemplateJson::write(*this);
}

bool ReportTemplate::save(QIODevice& device) const
{
    const QByteArray data = save();
    return device.write(data) == data.size();
}

std::unique_ptr<ReportTemplate> ReportTemplate::load(const QByteArray& data, QString* error)
{
    std::unique_ptr<ReportTemplate> report = TemplateJson::read(data, error);
    if (!report)
        return nullptr;
    if (const std::optional<QString> refusal = CheckTemplateLimits(*report)) {
        if (error)
            *error = *refusal;
        return nullptr;
    }
    return report;
}

std::unique_ptr<ReportTemplate> ReportTemplate::load(QIODevice& device, QString* error)
{
    return load(device.readAll(), error);
}

} // namespace qm::report
