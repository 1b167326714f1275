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
    m_bands.reserve(other.m_bands.size());
    for (const auto& band : other.m_bands)
        m_bands.push_back(std::make_unique<ReportBand>(*band));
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
    m_bands.push_back(std::move(band));
    return m_bands.back().get();
}

ReportBand* ReportPage::addBand(BandKind kind, const QString& name)
{
    return addBand(std::make_unique<ReportBand>(kind, name));
}

std::unique_ptr<ReportBand> ReportPage::takeBand(const ReportBand* band)
{
    auto it = std::find_if(m_bands.begin(), m_bands.end(),
                           [band](const auto& b) { return b.get() == band; });
    if (it == m_bands.end())
        return nullptr;
    std::unique_ptr<ReportBand> taken = std::move(*it);
    m_bands.erase(it);
    return taken;
}

ReportBand* ReportPage::findBand(const QString& bandName) const
{
    for (const auto& band : m_bands)
        if (band->name == bandName)
            return band.get();
    return nullptr;
}

} // namespace qm::report
