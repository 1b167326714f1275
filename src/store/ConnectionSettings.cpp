#include "store/ConnectionSettings.h"

#include "store/DataFolder.h"
#include "store/DbError.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace qm {

namespace {

std::optional<ServerAddress> parseUrl(const QString& text)
{
    const QUrl url(text);
    if (!url.isValid())
        return std::nullopt;
    ServerAddress a;
    a.host = url.host();
    a.port = url.port(5432);
    a.user = url.userName();
    a.database = url.path().mid(1);
    if ((a.host.isEmpty() && a.database.isEmpty()) || a.port <= 0 || a.port > 65535)
        return std::nullopt;
    QStringList options;
    for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options << item.first + QLatin1Char('=') + item.second;
    a.options = options.join(QLatin1Char(';'));
    return a;
}

std::optional<ServerAddress> parseKeywords(const QString& text)
{
    ServerAddress a;
    QStringList options;
    bool named = false;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return std::nullopt;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) {
            a.host = value;
            named = true;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            a.port = value.toInt(&ok);
            if (!ok || a.port <= 0 || a.port > 65535)
                return std::nullopt;
        } else if (key == QLatin1String("dbname")) {
            a.database = value;
            named = true;
        } else if (key == QLatin1String("user")) {
            a.user = value;
        } else if (key == QLatin1String("password")) {
            continue; // never kept: libpq reads PGPASSWORD or ~/.pgpass
        } else {
            options << key + QLatin1Char('=') + value;
        }
    }
    if (!named)
        return std::nullopt;
    a.options = options.join(QLatin1Char(';'));
    return a;
}

} // namespace

std::optional<ServerAddress> ConnectionSettings::parseServer(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    if (t.startsWith(QLatin1String("postgresql://")) || t.startsWith(QLatin1String("postgres://")))
        return parseUrl(t);
    return parseKeywords(t);
}

ConnectionSettings ConnectionSettings::forFolder(const DataFolder& folder)
{
    ConnectionSettings result;
    const QString env = qEnvironmentVariable("QUILLMARK_DB").trimmed();
    if (!env.isEmpty()) {
        if (env.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
            return result;
        // A text that names no server is a mistake, never a wish for the
        // folder's own files: notes written there would be lost to the firm.
        const std::optional<ServerAddress> server = parseServer(env);
        if (!server)
            throw DbError(QStringLiteral("环境变量 QUILLMARK_DB 不是可用的数据库连接设置。请写成 "
                                         "postgresql://用户@主机:端口/数据库，或 host=主机 dbname=数据库 user=用户，"
                                         "或写 sqlite 使用数据文件夹中的数据库。"));
        result.engine = Engine::PostgreSQL;
        result.server = *server;
        return result;
    }
    if (!QFileInfo::exists(folder.databaseIni()))
        return result;
    QSettings ini(folder.databaseIni(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Server"));
    ServerAddress a;
    a.host = ini.value(QStringLiteral("Host")).toString();
    a.port = ini.value(QStringLiteral("Port"), 5432).toInt();
    a.database = ini.value(QStringLiteral("Database")).toString();
    a.user = ini.value(QStringLiteral("User")).toString();
    a.options = ini.value(QStringLiteral("Options")).toString();
    if (!a.host.isEmpty() || !a.database.isEmpty()) {
        result.engine = Engine::PostgreSQL;
        result.server = a;
    }
    return result;
}

} // namespace qm
