#include "security/Services.h"

#include "security/SysLog.h"
#include "store/DataStore.h"
#include "core/Prompter.h"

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

bool Services::HasRight(int position, const QString& rights, bool showMessage, QWidget* parent)
{
    if (m_operator.superUser)
        return true;
    if (position >= 1 && position <= rights.size() && rights.at(position - 1) == QLatin1Char('1'))
        return true;
    if (showMessage)
        m_prompter.inform(parent, QStringLiteral("您没有该操作权限！"), QStringLiteral("提示"));
    return false;
}

} // namespace qm
