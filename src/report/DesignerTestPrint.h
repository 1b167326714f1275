#pragma once

#include "report/PreparedPage.h"

namespace qm::report {

class ReportPage;

// The calibration sheet: one designed page with a millimetre grid over it
// (a line every 10 mm, a stronger one every 50 mm, numbered along the top and
// left edges). Printed on the pre-printed form, it shows how far the printer
// puts things from where the designer placed them; on paper the page's
// printer offset is applied, so a sheet printed after correcting the offset
// shows the result. The PDF, like every file, is drawn without it.
namespace DesignerTestPrint {

PreparedPage calibrationPage(const ReportPage& page);
// The same sheet as a one-page PDF, for a computer without a printer.
bool toPdf(const ReportPage& page, const QString& path, QString* error = nullptr);

} // namespace DesignerTestPrint
} // namespace qm::report
