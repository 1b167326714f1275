#include "statistics/ui/StatQueryRunner.h"

#include "statistics/StatQueries.h"
#include "store/Database.h"
#include "widgets/SafetyNet.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace qm {

namespace {
struct RunResult {
    QList<QVariantMap> rows;
    QString error;
};
} // namespace

StatQueryRunner::StatQueryRunner(ConnectionSettings settings, QString sqliteFile, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_sqliteFile(std::move(sqliteFile))
{
}

StatQueryRunner::~StatQueryRunner()
{
    for (QThread* thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
}

int StatQueryRunner::start(const QString& sql, const QVariantList& params)
{
    const int ticket = ++m_lastTicket;
    auto result = std::make_shared<RunResult>();
    QThread* thread = QThread::create([settings = m_settings, file = m_sqliteFile, sql, params, result] {
        try {
            // The connection lives and dies on this thread, as the drivers ask.
            std::unique_ptr<Database> db = Database::open(settings, file);
            QSqlQuery query = db->query(sql, params);
            result->rows = ReadRows(query);
        } catch (const std::exception& e) {
            result->error = SafetyNet::messageFor(e);
        }
    });
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread, ticket, result] {
        m_threads.removeOne(thread);
        thread->deleteLater();
        Q_EMIT finished(ticket, result->rows, result->error);
    });
    thread->start();
    return ticket;
}

void StatQueryRunner::waitForAll()
{
    while (!m_threads.isEmpty()) {
        m_threads.constFirst()->wait();
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::processEvents();
    }
}

} // namespace qm
