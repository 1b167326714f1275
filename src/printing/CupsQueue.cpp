#include "printing/CupsQueue.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace qm {

namespace {

struct DestsDeleter {
    int count;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

QString Number(double mm)
{
    QString text = QString::number(mm, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString AttributeText(ipp_t* response, const char* name)
{
    ipp_attribute_t* attr = ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attr)
        return {};
    QStringList values;
    for (int i = 0; i < ippGetCount(attr); ++i)
        if (const char* v = ippGetString(attr, i, nullptr))
            values.append(QString::fromUtf8(v));
    return values.join(QStringLiteral(", "));
}

CupsJobState StateOf(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING:
        return CupsJobState::Pending;
    case IPP_JSTATE_HELD:
        return CupsJobState::Held;
    case IPP_JSTATE_PROCESSING:
        return CupsJobState::Processing;
    case IPP_JSTATE_STOPPED:
        return CupsJobState::Stopped;
    case IPP_JSTATE_CANCELED:
        return CupsJobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return CupsJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return CupsJobState::Completed;
    default:
        return CupsJobState::Unknown;
    }
}

} // namespace

CupsQueue::CupsQueue(const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.isEmpty() ? nullptr : wanted.constData(), nullptr);
    if (dest) {
        m_name = QString::fromUtf8(dest->name);
        cupsFreeDests(1, dest);
    }
}

QString CupsQueue::mediaName(const QSizeF& mm)
{
    return QStringLiteral("Custom.%1x%2mm").arg(Number(mm.width()), Number(mm.height()));
}

QStringList CupsQueue::names()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::unique_ptr<cups_dest_t, DestsDeleter> keep(dests, DestsDeleter{count});
    QStringList result;
    for (int i = 0; i < count; ++i)
        if (!dests[i].instance)
            result.append(QString::fromUtf8(dests[i].name));
    return result;
}

bool CupsQueue::listsSize(const QSizeF& mm) const
{
    if (!exists())
        return false;
    const QByteArray name = m_name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return false;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    bool listed = false;
    if (info) {
        // Compared here rather than with cupsGetDestMediaBySize, which in
        // this libcups answers a size with the one it matched the call
        // before. Within 0.1 mm: a PPD holds sizes in points (241 mm is
        // 240.95), but a 140 mm sheet is no 139.7 mm form.
        const int width = int(mm.width() * 100 + 0.5);
        const int length = int(mm.height() * 100 + 0.5);
        const auto close = [](int a, int b) { return std::abs(a - b) <= 10; };
        const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
        for (int i = 0; i < count && !listed; ++i) {
            cups_size_t size;
            if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
                listed = close(size.width, width) && close(size.length, length);
        }
        // A printer that takes custom sizes lists their range.
        if (ipp_attribute_t* media = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media")) {
            pwg_media_t low{};
            pwg_media_t high{};
            for (int i = 0; i < ippGetCount(media); ++i) {
                const char* name = ippGetString(media, i, nullptr);
                const pwg_media_t* found = name ? pwgMediaForPWG(name) : nullptr;
                if (found && !strncmp(name, "custom_min_", 11))
                    low = *found;
                else if (found && !strncmp(name, "custom_max_", 11))
                    high = *found;
            }
            if (high.width > 0 && width >= low.width && width <= high.width && length >= low.length
                && length <= high.length)
                listed = true;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return listed;
}

CupsQueue::Submission CupsQueue::submit(const QString& pdfPath, const QString& title,
                                        const QList<QPair<QByteArray, QByteArray>>& options) const
{
    Submission result;
    if (!exists()) {
        result.reason = QStringLiteral("没有这台打印机");
        return result;
    }
    int count = 0;
    cups_option_t* list = nullptr;
    for (const auto& [key, value] : options)
        count = cupsAddOption(key.constData(), value.constData(), count, &list);
    const QByteArray name = m_name.toUtf8();
    const QByteArray file = pdfPath.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    result.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), jobTitle.constData(), count, list);
    cupsFreeOptions(count, list);
    if (result.jobId == 0)
        result.reason = QString::fromUtf8(cupsLastErrorString());
    return result;
}

CupsJobStatus CupsQueue::status(int jobId) const
{
    CupsJobStatus result;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    Ipp response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (response && ippGetStatusCode(response.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM))
            result.state = StateOf(ippGetInteger(state, 0));
        for (const char* attr : {"job-state-message", "job-printer-state-message", "job-state-reasons"}) {
            const QString text = AttributeText(response.get(), attr);
            if (!text.isEmpty() && text != QLatin1String("none")) {
                result.reason = text;
                break;
            }
        }
    }
    // A job waits on a stopped (disabled) printer as "pending" for good.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     m_name.toUtf8().constData());
    request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    Ipp printer(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (printer && ippGetStatusCode(printer.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* state = ippFindAttribute(printer.get(), "printer-state", IPP_TAG_ENUM))
            result.printerStopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
        result.printerMessage = AttributeText(printer.get(), "printer-state-message");
    }
    return result;
}

bool CupsQueue::cancel(int jobId) const
{
    const QByteArray name = m_name.toUtf8();
    return cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), jobId, 0) == IPP_STATUS_OK;
}

} // namespace qm
