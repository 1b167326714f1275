#pragma once

#include "store/StartSettings.h"

#include <QString>
#include <QUrl>

namespace qm {

// The program's version as four dotted numbers ("0.1.0.0").
QString GetFileVersion();

// The address of "Version.ini" on the update server: the update address (or,
// when blank, the default server) + ":" + the port (280 when blank) +
// "/Version.ini".
QUrl UpdateAddress(const UpdateCheckSettings& settings);

// True when the text the server returns equals `localVersion` exactly.
// Throws std::runtime_error on network errors and after the time-outs.
bool IsLatestVersion(const QUrl& address, const QString& localVersion, int timeoutMs = 5000);

// Whether one of two well-known hosts answers on port 80.
bool InternetReachable(const QString& firstHost, const QString& secondHost, int timeoutMs = 3000);

} // namespace qm
