#pragma once

#include "security/Rights.h"

namespace qm::Rights {

// The messaging commands' rights beyond opening their windows.
inline constexpr Right SmsPhraseAdd{RightsModule::Master, 28};      // 短信常用短语 新增
inline constexpr Right SmsPhraseEdit{RightsModule::Master, 29};     // 短信常用短语 编辑
inline constexpr Right SmsPhraseDelete{RightsModule::Master, 30};   // 短信常用短语 删除
inline constexpr Right SmsPhrasePrint{RightsModule::Master, 31};    // 短信常用短语 打印
inline constexpr Right SmsPhraseDesign{RightsModule::Master, 32};   // 短信常用短语 设计
inline constexpr Right SmsSendLogClear{RightsModule::Sales, 20};    // 短信发送查询 删除
inline constexpr Right SmsSendLogPrint{RightsModule::Sales, 21};    // 短信发送查询 打印
inline constexpr Right SmsSendLogDesign{RightsModule::Sales, 22};   // 短信发送查询 设计

} // namespace qm::Rights
