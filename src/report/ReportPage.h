#pragma once

#include "report/ReportBand.h"

#include <QSizeF>

#include <memory>
#include <vector>

namespace qm::report {

// One page of a template: the sheet, its margins, an optional scanned form
// behind it and its bands.
class ReportPage : public ReportElement {
public:
    explicit ReportPage(const QString& name = {}) : name(name) {}
    ReportPage(const ReportPage& other);
    ReportPage& operator=(const ReportPage&) = delete;

    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }

    QString name;
    // The sheet as the printer takes it, in millimetres (A4 unless set):
    // pre-printed continuous forms are custom sizes such as 241 × 140.
    double paperWidth = 210;
    double paperHeight = 297;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10;
    double marginTop = 10;
    double marginRight = 10;
    double marginBottom = 10;
    // The scanned form shown behind the page in the designer and preview;
    // printed only when printBackground is set (the paper already carries it).
    QString backgroundFile;
    QByteArray backgroundData;
    bool printBackground = false;
    // Calibration: everything printed moves by this much on paper (not on screen).
    double printerOffsetX = 0;
    double printerOffsetY = 0;

    // The page as laid out: the paper turned when the orientation is landscape.
    QSizeF pageSize() const;
    bool hasBackground() const { return !backgroundData.isEmpty() || !backgroundFile.isEmpty(); }

    const std::vector<std::unique_ptr<ReportBand>>& bands() const { return m_bands; }
    ReportBand* addBand(std::unique_ptr<ReportBand> band);
    ReportBand* addBand(BandKind kind, const QString& name);
    std::unique_ptr<ReportBand> takeBand(const ReportBand* band);
    ReportBand* findBand(const QString& name) const;

private:
    std::vector<std::unique_ptr<ReportBand>> m_bands;
};

} // namespace qm::report
