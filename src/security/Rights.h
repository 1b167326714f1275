#pragma once

#include <QString>

namespace qm {

// The operator's rights strings, one per module, numbered as the rows of
// table Modules: A_XTWH (system maintenance), A_JCSJ (master data) and
// A_XSGL (delivery management).
enum class RightsModule { System = 1, Master = 2, Sales = 3 };

// One right: a character of one module's rights string, counted from 1 as
// the nodes of the module's rights tree. A right always names its module, so
// a position cannot be tested against another module's string.
struct Right {
    RightsModule module;
    int position;

    friend constexpr bool operator==(const Right&, const Right&) = default;
};

// What an operator is told when a right is not his.
inline const QString kNoRightMessage = QStringLiteral("您没有该操作权限！");

// True when character `position` (from 1) of a rights string is "1"; a
// position outside the string grants nothing.
bool RightsStringGrants(const QString& rights, int position);

// The rights the program tests, named after their node of the rights tree
// (group, then right).
namespace Rights {

// System maintenance, A_XTWH.
inline constexpr Right CompanyInfo{RightsModule::System, 3};       // 公司信息 只读
inline constexpr Right CompanyInfoEdit{RightsModule::System, 4};   // 公司信息 编辑
inline constexpr Right SystemParameters{RightsModule::System, 6};  // 系统参数设置 执行
inline constexpr Right PrintStyles{RightsModule::System, 8};       // 打印样式设计 只读
inline constexpr Right PrintStyleAdd{RightsModule::System, 9};     // 打印样式设计 新增
inline constexpr Right PrintStyleEdit{RightsModule::System, 10};   // 打印样式设计 编辑
inline constexpr Right PrintStyleDelete{RightsModule::System, 11}; // 打印样式设计 删除
inline constexpr Right SysLogView{RightsModule::System, 13};       // 系统日志查询 只读
inline constexpr Right SysLogDelete{RightsModule::System, 14};     // 系统日志查询 删除
inline constexpr Right SysLogPrint{RightsModule::System, 15};      // 系统日志查询 打印
inline constexpr Right ChangePassword{RightsModule::System, 17};   // 更改密码 执行
inline constexpr Right UsersView{RightsModule::System, 19};        // 用户管理 只读
inline constexpr Right UserAdd{RightsModule::System, 20};          // 用户管理 新增
inline constexpr Right UserEdit{RightsModule::System, 21};         // 用户管理 编辑
inline constexpr Right UserDelete{RightsModule::System, 22};       // 用户管理 删除
inline constexpr Right UserRights{RightsModule::System, 24};       // 用户权限 执行
inline constexpr Right DataBackup{RightsModule::System, 26};       // 数据备份 执行
inline constexpr Right DataRecovery{RightsModule::System, 28};     // 数据恢复 执行
inline constexpr Right SystemInit{RightsModule::System, 30};       // 系统初始化 执行
inline constexpr Right CompactDatabase{RightsModule::System, 32};  // 压缩整理数据库 执行

// Master data, A_JCSJ.
inline constexpr Right ProductClassesView{RightsModule::Master, 3}; // 产品类别 只读
inline constexpr Right ProductClassAdd{RightsModule::Master, 4};    // 产品类别 新增
inline constexpr Right ProductClassEdit{RightsModule::Master, 5};   // 产品类别 编辑
inline constexpr Right ProductClassDelete{RightsModule::Master, 6}; // 产品类别 删除
inline constexpr Right ProductsView{RightsModule::Master, 8};       // 产品资料 只读
inline constexpr Right ProductAdd{RightsModule::Master, 9};         // 产品资料 新增
inline constexpr Right ProductEdit{RightsModule::Master, 10};       // 产品资料 编辑
inline constexpr Right ProductDelete{RightsModule::Master, 11};     // 产品资料 删除
inline constexpr Right ProductPrint{RightsModule::Master, 12};      // 产品资料 打印
inline constexpr Right ProductDesign{RightsModule::Master, 13};     // 产品资料 设计
inline constexpr Right CustomersView{RightsModule::Master, 15};     // 客户资料 只读
inline constexpr Right CustomerAdd{RightsModule::Master, 16};       // 客户资料 新增
inline constexpr Right CustomerEdit{RightsModule::Master, 17};      // 客户资料 编辑
inline constexpr Right CustomerDelete{RightsModule::Master, 18};    // 客户资料 删除
inline constexpr Right CustomerPrint{RightsModule::Master, 19};     // 客户资料 打印
inline constexpr Right CustomerDesign{RightsModule::Master, 20};    // 客户资料 设计
inline constexpr Right OtherDataView{RightsModule::Master, 22};     // 其他资料 只读
inline constexpr Right OtherDataAdd{RightsModule::Master, 23};      // 其他资料 新增
inline constexpr Right OtherDataEdit{RightsModule::Master, 24};     // 其他资料 编辑
inline constexpr Right OtherDataDelete{RightsModule::Master, 25};   // 其他资料 删除
inline constexpr Right SmsPhrasesView{RightsModule::Master, 27};    // 短信常用短语 只读
inline constexpr Right SmsPhraseAdd{RightsModule::Master, 28};      // 短信常用短语 新增
inline constexpr Right SmsPhraseEdit{RightsModule::Master, 29};     // 短信常用短语 编辑
inline constexpr Right SmsPhraseDelete{RightsModule::Master, 30};   // 短信常用短语 删除
inline constexpr Right SmsPhrasePrint{RightsModule::Master, 31};    // 短信常用短语 打印
inline constexpr Right SmsPhraseDesign{RightsModule::Master, 32};   // 短信常用短语 设计

// Delivery management, A_XSGL.
inline constexpr Right NotesView{RightsModule::Sales, 3};       // 送货开单 只读
inline constexpr Right NoteNew{RightsModule::Sales, 4};         // 送货开单 新增
inline constexpr Right NoteEdit{RightsModule::Sales, 5};        // 送货开单 编辑
inline constexpr Right NoteDelete{RightsModule::Sales, 6};      // 送货开单 删除
inline constexpr Right NotePrint{RightsModule::Sales, 7};       // 送货开单 打印
inline constexpr Right NoteSignBack{RightsModule::Sales, 8};    // 送货开单 签回
inline constexpr Right NotePaid{RightsModule::Sales, 9};        // 送货开单 收款
inline constexpr Right NoteVoid{RightsModule::Sales, 10};       // 送货开单 作废
inline constexpr Right NoteBatch{RightsModule::Sales, 11};      // 送货开单 批处理
inline constexpr Right NoteParameters{RightsModule::Sales, 13}; // 送货单参数设置 执行
inline constexpr Right SmsSend{RightsModule::Sales, 15};        // 短信发送 执行
inline constexpr Right SmsSettings{RightsModule::Sales, 17};    // 短信功能设置 执行
inline constexpr Right SmsSendLogView{RightsModule::Sales, 19}; // 短信发送查询 只读
inline constexpr Right SmsSendLogClear{RightsModule::Sales, 20};  // 短信发送查询 删除
inline constexpr Right SmsSendLogPrint{RightsModule::Sales, 21};  // 短信发送查询 打印
inline constexpr Right SmsSendLogDesign{RightsModule::Sales, 22}; // 短信发送查询 设计
inline constexpr Right SalesReports{RightsModule::Sales, 24};   // 送货报表统计 执行

} // namespace Rights

} // namespace qm
