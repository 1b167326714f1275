#pragma once

#include <QString>
#include <optional>

namespace qm {

class DataFolder;

enum class Engine { SQLite, PostgreSQL };

// Where a PostgreSQL server is. Never a password: libpq finds that itself
// (~/.pgpass, PGPASSWORD, peer authentication).
struct ServerAddress {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString options; // further libpq keywords, "sslmode=require"

    bool operator==(const ServerAddress&) const = default;
};

// Which engine an installation uses: SQLite files in the data folder unless
// $QUILLMARK_DB or Database.ini (section [Server]) names a PostgreSQL server.
struct ConnectionSettings {
    Engine engine = Engine::SQLite;
    ServerAddress server;

    // Throws DbError when $QUILLMARK_DB is set to something that names no
    // server (nor "sqlite").
    static ConnectionSettings forFolder(const DataFolder& folder);

    // Reads "postgresql://user@host:port/db?sslmode=…" or libpq's
    // "host=… port=… dbname=… user=…"; nothing when the text names no server.
    static std::optional<ServerAddress> parseServer(const QString& text);
};

} // namespace qm
