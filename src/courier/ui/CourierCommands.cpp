#include "courier/ui/CourierCommands.h"

#include "courier/ui/TFrmExpressReport.h"
#include "printing/ui/NotePrinting.h"
#include "security/Services.h"
#include "store/Dialect.h"
#include "widgets/SafetyNet.h"

namespace qm {

CourierCommands::CourierCommands(NotePrinting& printing, QObject* parent) : QObject(parent), m_printing(printing) {}

CourierCommands::~CourierCommands() = default;

void CourierCommands::run(QWidget* window, Command command, const NotePrintRequest& request, MarkedHandler marked)
{
    switch (command) {
    case Command::CourierPrint:
        openReport(window, request);
        return;
    case Command::TrackShipment:
        openTracking(window, request);
        return;
    default:
        m_printing.run(window, command, request, std::move(marked));
        return;
    }
}

ShipmentInfo CourierCommands::shipmentOf(const NotePrintRequest& request)
{
    const NoteHeader& h = request.header;
    ShipmentInfo info;
    info.noteCode = h.text(QStringLiteral("code"));
    info.clientName = h.text(QStringLiteral("clientname"));
    info.carrier = h.text(QStringLiteral("postname"));
    info.billNumber = h.text(QStringLiteral("ExpressNo"));
    info.deliveryDate = Dialect::toDateTime(h.value(QStringLiteral("orderdate")));
    info.clientCode = h.text(QStringLiteral("clientcode"));
    info.contact = h.text(QStringLiteral("contactman"));
    return info;
}

void CourierCommands::openReport(QWidget* window, const NotePrintRequest& request)
{
    Services& services = m_printing.services();
    bool prepared = false;
    SafetyNet::run(services.prompter(), window, [&] {
        // The note first, as every print of it: a note without stored lines
        // ends the command with its message.
        if (!m_printing.prepareNote(window, request, nullptr))
            return;
        m_data.prepare(services.db(), request.header.text(QStringLiteral("code")),
                       request.header.text(QStringLiteral("clientcode")), m_printing.variables());
        prepared = true;
    });
    if (!prepared)
        return;
    TFrmExpressReport report(services, m_printing, m_data, window);
    if (m_reportRunner)
        m_reportRunner(report);
    else
        report.exec();
}

void CourierCommands::openTracking(QWidget* window, const NotePrintRequest& request)
{
    TFrmExpressTrack track(m_printing.services(), shipmentOf(request), window);
    track.setMessageHook(m_messageHook);
    if (m_trackRunner)
        m_trackRunner(track);
    else
        track.exec();
}

} // namespace qm
