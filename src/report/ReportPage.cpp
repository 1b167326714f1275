#include "report/ReportPage.h"

#include <algorithm>

namespace qm::report {

ReportPage::ReportPage(const ReportPage& other)
    : ReportElement(other),
      name(other.name),
      paperWidth(other.paperWidth),
      paperHeight(other.paperHeight),
      orientation(other.orientation),
      marginLeft(other.marginLeft),
      marginTop(other.marginTop),
      marginRight(other.marginRight),
      marginBottom(other.marginBottom),
      backgroundFile(other.backgroundFile),
      backgroundData(other.backgroundData),
      printBackground(other.printBackground),
      printerOffsetX(other.printerOffsetX),
      printerOffsetY(other.printerOffsetY)
{
    bands_.reserve(other.bands_.size());
    for (const auto& band : other.bands_)
        bands_.push_back(std::make_unique<ReportBand>(*band));
}

const PropertyTable& ReportPage::table()
{
    static const PropertyTable t = [] {
        using T = ReportPage;
        PropertyTableBuilder<T> b;
        b.text("name", &T::name)
            .always()
            .length("paperWidth", &T::paperWidth, 210)
            .length("paperHeight", &T::paperHeight, 297)
            .enumeration("orientation", &T::orientation, Orientation::Portrait)
            .length("marginLeft", &T::marginLeft, 10)
            .length("marginTop", &T::marginTop, 10)
            .length("marginRight", &T::marginRight, 10)
            .length("marginBottom", &T::marginBottom, 10)
            .text("backgroundFile", &T::backgroundFile)
            .bytes("backgroundData", &T::backgroundData)
            .boolean("printBackground", &T::printBackground)
            .length("printerOffsetX", &T::printerOffsetX)
            .length("printerOffsetY", &T::printerOffsetY);
        return b.build();
    }();
    return t;
}

QSizeF ReportPage::pageSize() const
{
    return orientation == Orientation::Landscape ? QSizeF(paperHeight, paperWidth)
                                                 : QSizeF(paperWidth, paperHeight);
}

ReportBand* ReportPage::addBand(std::unique_ptr<ReportBand> band)
{
    bands_.push_back(std::move(band));
    return bands_.back().get();
}

ReportBand* ReportPage::addBand(BandKind kind, const QString& name)
{
    return addBand(std::make_unique<ReportBand>(kind, name));
}

std::unique_ptr<ReportBand> ReportPage::takeBand(const ReportBand* band)
{
    auto it = std::find_if(bands_.begin(), bands_.end(),
                           [band](const auto& b) { return b.get() == band; });
    if (it == bands_.end())
        return nullptr;
    std::unique_ptr<ReportBand> taken = std::move(*it);
    bands_.erase(it);
    return taken;
}

ReportBand* ReportPage::findBand(const QString& bandName) const
{
    for (const auto& band : bands_)
        if (band->name == bandName)
            return band.get();
    return nullptr;
}

} // namespace qm::report
