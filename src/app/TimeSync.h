#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// RFC 868 Time protocol: the server sends the seconds since 1900-01-01 UTC
// as four bytes and closes. Nothing when the server cannot be reached.
std::optional<QDateTime> FetchNetworkTime(const QString& host, quint16 port = 37, int timeoutMs = 5000);

// Sets the computer's clock; false when the system refuses (it needs the
// privilege to change the time).
bool SetSystemClock(const QDateTime& utc);

// Starts a thread that sets the clock from `host` and ends by itself; every
// failure is silent.
void StartClockSync(const QString& host);

} // namespace qm
