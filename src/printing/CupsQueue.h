#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

namespace qm {

// Where a job stands in the printing system, as IPP names it.
enum class CupsJobState {
    Unknown,    // the queue no longer knows the job (no job history kept)
    Pending,
    Held,
    Processing,
    Stopped,
    Cancelled,
    Aborted,
    Completed,
};

struct CupsJobStatus {
    CupsJobState state = CupsJobState::Unknown;
    QString reason;         // job-state-message, else job-printer-state-message, else job-state-reasons
    bool printerStopped = false;
    QString printerMessage; // printer-state-message while stopped
};

// One print queue of the printing system, spoken to through libcups (never a
// shell: a queue name is only ever an argument of the library's calls). The
// server is libcups's own choice: CUPS_SERVER, client.conf, else the local
// scheduler.
class CupsQueue {
public:
    // An empty name: the system's default destination.
    explicit CupsQueue(const QString& name);

    // The queue's name (the default's own name for an empty one); empty when
    // there is no such queue.
    QString name() const { return m_name; }
    bool exists() const { return !m_name.isEmpty(); }

    // Whether the printer lists a medium of that size (mm, within the
    // printing system's tolerance) or accepts custom sizes that cover it.
    bool listsSize(const QSizeF& mm) const;

    struct Submission {
        int jobId = 0;  // 0: refused
        QString reason; // the printing system's text when refused
    };
    // Sends a PDF as one job with these IPP options (name → value).
    Submission submit(const QString& pdfPath, const QString& title, const QList<QPair<QByteArray, QByteArray>>& options) const;
    CupsJobStatus status(int jobId) const;
    bool cancel(int jobId) const;

    // "Custom.241x139.7mm": the media a page of that size asks for, upright.
    static QString mediaName(const QSizeF& mm);
    // The queues the printing system offers.
    static QStringList names();

private:
    QString m_name;
};

} // namespace qm
