#pragma once

#include <QString>

namespace qm {

// The greeting pane's words for an hour of the day (0–23), before the
// operator's name: "淩晨好，尊敬的" until 6, "上午好，尊敬的" until 11,
// "下午好，尊敬的" until 17, then "晚上好，尊敬的".
QString GreetingText(int hour);

// The whole greeting: GreetingText(hour) + name + "！".
QString Greeting(int hour, const QString& operatorName);

} // namespace qm
