#include "report/ReportBand.h"

#include <algorithm>

namespace qm::report {

ReportBand::ReportBand(BandKind kind, const QString& name) : kind(kind), name(name) {}

ReportBand::ReportBand(const ReportBand& other)
    : ReportElement(other),
      kind(other.kind),
      name(other.name),
      height(other.height),
      dataset(other.dataset),
      groupExpression(other.groupExpression),
      keepTogether(other.keepTogether),
      startNewPage(other.startNewPage),
      reprintHeader(other.reprintHeader),
      fillToRows(other.fillToRows),
      visible(other.visible)
{
    m_objects.reserve(other.m_objects.size());
    for (const auto& object : other.m_objects)
        m_objects.push_back(object->clone());
}

const PropertyTable& ReportBand::table()
{
    static const PropertyTable t = [] {
        using T = ReportBand;
        PropertyTableBuilder<T> b;
        b.enumeration("kind", &T::kind, BandKind::MasterData)
            .always()
            .text("name", &T::name)
            .always()
            .length("height", &T::height, 10)
            .always()
            .text("dataset", &T::dataset)
            .text("groupExpression", &T::groupExpression)
            .boolean("keepTogether", &T::keepTogether)
            .boolean("startNewPage", &T::startNewPage)
            .boolean("reprintHeader", &T::reprintHeader)
            .integer("fillToRows", &T::fillToRows)
            .boolean("visible", &T::visible, true);
        return b.build();
    }();
    return t;
}

ReportObject* ReportBand::addObject(std::unique_ptr<ReportObject> object)
{
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
}

std::unique_ptr<ReportObject> ReportBand::takeObject(const ReportObject* object)
{
    auto it = std::find_if(m_objects.begin(), m_objects.end(),
                           [object](const auto& o) { return o.get() == object; });
    if (it == m_objects.end())
        return nullptr;
    std::unique_ptr<ReportObject> taken = std::move(*it);
    m_objects.erase(it);
    return taken;
}

} // namespace qm::report
