#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

namespace qm {

// The program's version as four dotted numbers ("0.1.0.0").
QString GetFileVersion();

// The address of "Version.ini" on the update server: setting 1146 (or, when
// blank, the default server of setting 1200) + ":" + port 1147 (280 when
// blank) + "/Version.ini". `settings` maps IDs to their stored texts.
QUrl UpdateAddress(const QMap<int, QString>& settings);

// True when the text the server returns equals `localVersion` exactly.
// Throws std::runtime_error on network errors and after the time-outs.
bool IsLatestVersion(const QUrl& address, const QString& localVersion, int timeoutMs = 5000);

// Whether one of two well-known hosts answers on port 80.
bool InternetReachable(const QString& firstHost, const QString& secondHost, int timeoutMs = 3000);

} // namespace qm
