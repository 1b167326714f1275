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
    objects_.reserve(other.objects_.size());
    for (const auto& object : other.objects_)
        objects_.push_back(object->clone());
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
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

std::unique_ptr<ReportObject> ReportBand::takeObject(const ReportObject* object)
{
    auto it = std::find_if(objects_.begin(), objects_.end(),
                           [object](const auto& o) { return o.get() == object; });
    if (it == objects_.end())
        return nullptr;
    std::unique_ptr<ReportObject> taken = std::move(*it);
    objects_.erase(it);
    return taken;
}

} // namespace qm::report
