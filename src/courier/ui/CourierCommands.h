#pragma once

#include "courier/CourierPrintData.h"
#include "courier/ui/TFrmExpressTrack.h"
#include "notes/NotePrintCommands.h"

#include <QObject>

#include <functional>

class QDialog;

namespace qm {

class NotePrinting;
class TFrmExpressReport;

// The note window's print commands with the courier bills added: "快递单打印"
// prepares the note as every print does, then the courier data, and opens
// the courier-bill window; "跟踪物流情况" opens the tracking window on the
// note shown. Every other command goes on to the note printing.
class CourierCommands : public QObject, public NotePrintCommands {
    Q_OBJECT
public:
    explicit CourierCommands(NotePrinting& printing, QObject* parent = nullptr);
    ~CourierCommands() override;

    void run(QWidget* window, Command command, const NotePrintRequest& request, MarkedHandler marked) override;

    NotePrinting& printing() { return m_printing; }
    // The courier datasets of the last preparation; they keep their values
    // after the window closes, until the next one.
    const CourierPrintData& data() const { return m_data; }

    // How the two windows run (exec() unless replaced; tests drive them).
    void setReportRunner(std::function<void(TFrmExpressReport&)> runner) { m_reportRunner = std::move(runner); }
    void setTrackRunner(std::function<void(TFrmExpressTrack&)> runner) { m_trackRunner = std::move(runner); }
    // Handed to every tracking window ("发送短信").
    void setMessageHook(TFrmExpressTrack::MessageHook hook) { m_messageHook = std::move(hook); }

    // What the tracking window shows for a note.
    static ShipmentInfo shipmentOf(const NotePrintRequest& request);

private:
    void openReport(QWidget* window, const NotePrintRequest& request);
    void openTracking(QWidget* window, const NotePrintRequest& request);

    NotePrinting& m_printing;
    CourierPrintData m_data;
    std::function<void(TFrmExpressReport&)> m_reportRunner;
    std::function<void(TFrmExpressTrack&)> m_trackRunner;
    TFrmExpressTrack::MessageHook m_messageHook;
};

} // namespace qm
