/*
 * Implements the shared services: db() and writeLog use the store's main database, each log line
 * builds a SysLog with the session settings snapshot, and HasRight asks the operator session.
 */
#include "security/Services.h"

#include "security/SysLog.h"
#include "store/DataStore.h"

namespace qm {

Services::Services(DataStore& store, Prompter& prompter) : m_store(store), m_prompter(prompter) {}

Database& Services::db()
{
    return m_store.main();
}

void Services::writeLog(const QString& act, const QString& description)
{
    SysLog(m_store.main(), &m_settings).WriteSysLog(m_operator, act, description);
}

bool Services::HasRight(Right right) const
{
    return m_operator.has(right);
}

} // namespace qm
