#pragma once

#include "store/ConnectionSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

class QThread;

namespace qm {

// Runs one summary statement away from the window: each run on a thread of
// its own with a connection of its own, so a long summary over a large
// database leaves the window free to be used, switched or closed. The rows
// come back whole through finished(), marked with the ticket start() gave.
class StatQueryRunner : public QObject {
    Q_OBJECT
public:
    StatQueryRunner(ConnectionSettings settings, QString sqliteFile, QObject* parent = nullptr);
    // Waits for the runs still going: their connections close on their threads.
    ~StatQueryRunner() override;

    int start(const QString& sql, const QVariantList& params);
    bool busy() const { return !m_threads.isEmpty(); }
    // Waits until every run has ended and told its rows.
    void waitForAll();

Q_SIGNALS:
    // `error` is the engine's text; empty when the rows are there.
    void finished(int ticket, const QList<QVariantMap>& rows, const QString& error);

private:
    ConnectionSettings m_settings;
    QString m_sqliteFile;
    int m_lastTicket = 0;
    QList<QThread*> m_threads;
};

} // namespace qm
