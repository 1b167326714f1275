#pragma once

#include "report/ReportObject.h"

#include <memory>
#include <vector>

namespace qm::report {

// A horizontal strip of a page. Bands of a page are laid out in their list
// order in the designer; fill decides how often each is printed.
class ReportBand : public ReportElement {
public:
    explicit ReportBand(BandKind kind = BandKind::MasterData, const QString& name = {});
    ReportBand(const ReportBand& other);
    ReportBand& operator=(const ReportBand&) = delete;

    static const PropertyTable& table();
    const PropertyTable& properties() const override { return table(); }

    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 10; // mm
    QString dataset;         // master and detail data: "owner.name" of the dataset it runs over
    QString groupExpression; // group header: a new group starts when its value changes
    bool keepTogether = false;
    bool startNewPage = false;
    bool reprintHeader = false; // headers: printed again on each new page
    int fillToRows = 0;         // data bands: blank rows added up to this count (fixed-line forms)
    bool visible = true;

    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }
    // Adds the object at the end (drawn last). Name uniqueness is the
    // template's business: see ReportTemplate::insertObject.
    ReportObject* addObject(std::unique_ptr<ReportObject> object);
    std::unique_ptr<ReportObject> takeObject(const ReportObject* object);

private:
    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

} // namespace qm::report
