#include "app/Greeting.h"

namespace qm {

QString GreetingText(int hour)
{
    if (hour <= 6)
        return QStringLiteral("淩晨好，尊敬的");
    if (hour <= 11)
        return QStringLiteral("上午好，尊敬的");
    if (hour <= 17)
        return QStringLiteral("下午好，尊敬的");
    return QStringLiteral("晚上好，尊敬的");
}

QString Greeting(int hour, const QString& operatorName)
{
    return GreetingText(hour) + operatorName + QStringLiteral("！");
}

} // namespace qm
