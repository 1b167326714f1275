#include "cli/Cli.h"
#include "core/CsvField.h"
#include "core/LunarCalendar.h"
#include "desk/IdCardCheck.h"
#include "desk/PostcodeLookup.h"
#include "exchange/MasterImport.h"
#include "exchange/SpreadsheetReader.h"

#include "core/MoneyToCapital.h"
#include "core/NumberFormat.h"
#include "cli/MasterJson.h"
#include "exchange/ListExports.h"
#include "masterdata/MasterRecordKind.h"
#include "messaging/SendLog.h"
#include "messaging/SmsGateway.h"
#include "messaging/SmsSender.h"
#include "messaging/SmsSettings.h"
#include "messaging/SmsTexts.h"
#include "store/DisplaySettings.h"
#include "cli/NoteJson.h"
#include "notes/NoteImport.h"
#include "notes/NoteSettings.h"
#include "printing/BatchNotePrint.h"
#include "printing/BatchStatementPrint.h"
#include "printing/CupsPrintJob.h"
#include "printing/PrinterCalibration.h"
#include "printing/PrinterCalibrationPage.h"
#include "printing/DeveloperWords.h"
#include "printing/NotePrintData.h"
#include "printing/TemplateAdjust.h"
#include "printing/NotePrintedMark.h"
#include "printing/NoteTemplateStore.h"
#include "security/OperatorSession.h"
#include "statistics/StatQueries.h"
#include "statistics/StatView.h"
#include "security/SysLog.h"
#include "report/PageRenderers.h"
#include "report/ReportTemplate.h"
#include "report/ReportEngine.h"
#include "security/Services.h"
#include "core/Prompter.h"
#include "core/PinyinInitials.h"
#include "maintenance/Backup.h"
#include "maintenance/CompanyInfo.h"
#include "maintenance/Upkeep.h"
#include "maintenance/DemoData.h"
#include "store/BillNumbering.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "store/Dialect.h"
#include "store/SessionSettings.h"
#include "store/SettingDefinitions.h"
#include "store/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <optional>
#include <cmath>

namespace qm {

namespace {

const char* const kUsage =
    "用法: quillmark-cli [--data-dir DIR] COMMAND [ARGS]\n"
    "\n"
    "  init [--demo] [--notes N] [--products N] [--customers N]\n"
    "                              建立数据文件夹及其数据库；--demo 加入演示数据，--notes N 生成 N 张送货单，\n"
    "                              --products/--customers N 演示的产品、客户数量\n"
    "  capital AMOUNT              金额大写（壹佰元伍角整）\n"
    "  digits AMOUNT               数字逐位大写（叁零伍）\n"
    "  pinyin TEXT                 拼音首字母助记码\n"
    "  next-code A|B|C             下一个送货单/产品/客户编号（不占用）\n"
    "  settings get ID             读取系统参数\n"
    "  settings set ID VALUE       修改系统参数\n"
    "  log [--last N]              系统日志（最近 N 条）\n"
    "  note add [FILE] [--user CODE]  按 JSON 新增一张送货单（FILE 省略或为 - 时读标准输入），输出单据编号\n"
    "  note show CODE              以 JSON 显示一张送货单（表头和明细的所有字段）\n"
  "  product list                以 JSON 列出所有产品（按产品编号）\n"
  "  product show CODE           以 JSON 显示一个产品的所有字段\n"
  "  customer list               以 JSON 列出所有客户（按客户编号）\n"
  "  customer show CODE          以 JSON 显示一个客户的所有字段\n"
    "  print CODE… --pdf FILE [--template NAME或文件]  按默认（或指定名称、指定文件的）送货单打印样式把单据输出为 PDF；几张单据依次进同一个文件，每张从新的一页开始\n"
    "  print --from CODE --to CODE --pdf FILE  单号范围内（按文字比较，作废单也在内）的单据输出到同一个 PDF\n"
    "  print CODE… --printer NAME [--copies N] [--template NAME或文件] [--user CODE]  打印到打印机（几张单据为一个打印任务），等待打印任务结束；未完成时退出码为 1\n"
    "  statement [--customer CODE…] --from DATE --to DATE [--printed|--signed|--paid] --pdf FILE [--template NAME] [--user CODE]\n"
    "                              按默认（或指定名称的）对账单打印样式，把所有（或指定）客户在日期范围内的对账单输出到一个 PDF；\n"
    "                              不指定状态时不含作废单，指定状态时只含该状态的单据（作废单也在内）\n"
    "  backup [FILE]               备份数据库（默认存入数据文件夹的 Backup 文件夹），输出备份文件\n"
    "  restore FILE [--yes]        检查并恢复备份文件；恢复前当前数据自动备份；--yes 不再询问\n"
    "  compact                     压缩整理数据库（其他电脑或程序正在使用数据时拒绝）\n"
    "  company show                以 JSON 显示公司信息（图片只给出字节数）\n"
    "  company set FIELD VALUE     修改公司信息的一项文字（如 CPName、CPTel）；改公司全称时打印样式随之保留\n"
    "  developer-word design|add|replace|delete  从标准输入读入打印样式维护口令并保存其散列（空行清除）\n"
    "  export notes [--from DATE] [--to DATE] [--customer TEXT] [--with-void] --xlsx FILE\n"
    "                              按送货单列表（送货日期从 DATE 到 DATE，客户名称含 TEXT）导出电子表格；\n"
    "                              作废单不在内，--with-void 时也导出作废单\n"
    "  export products|customers --xlsx FILE  导出全部产品或客户资料\n"
    "  calibrate --printer NAME [--left MM] [--top MM] [--page]  本机打印机的校准（毫米，一位小数，正数向右、向下）：\n"
    "                              只给打印机时显示，--left/--top 保存，--page 按校准打印校准页\n"
    "  lunar [DATE]                农历日期（yyyy-MM-dd，默认今天）：干支年(生肖) 月日，及当天的节气和节日\n"
    "  idcard NUMBER               身份证号码校验：户籍地、出生年月、性别、校验码\n"
    "  postcode TEXT               按省市县名称（或邮政编码）查询长途区号和邮政编码\n"
    "  stats customer|product|salesman|vehicle|day|month --from DATE --to DATE [--printed|--signed|--paid] [--csv]\n"
    "                              送货报表统计（按客户、产品、业务员、送货车号、日、月），每行一条，栏目以制表符分隔；\n"
    "                              --printed/--signed/--paid 只统计已打印/已签回/已收款的单据（含作废单），否则不含作废单；\n"
    "                              --csv 输出带标题行的逗号分隔文本\n"
    "  sms send --to NUMBERS [--user CODE] TEXT  发送短信（多个号码用逗号分隔；按短信设置加签名），写入短信发送记录；\n"
    "                              输出结果提示，未发送成功时退出码为 1\n"
    "  sms balance                 查询短信账户余额\n"
    "  sms log [--last N]          短信发送记录（最近 N 条）\n"
    "  import products|customers FILE [--sheet NAME] [--auto-number]  从 .xlsx/.xls/.csv 导入产品或客户资料：\n"
    "                              按第一行的标准标题（产品编号、产品名称、规格…）对应字段，输出导入条数和失败的行\n"
    "\n"
    "数据文件夹：--data-dir，否则 $QUILLMARK_HOME，否则用户数据目录下的 quillmark。\n"
    "PostgreSQL：数据文件夹中的 Database.ini 或 $QUILLMARK_DB 指定服务器。\n";

// A command's refusal: printed as it stands, exit code 1.
struct CliError {
    QString message;
};

struct Context {
    QString dataDir;
    QStringList args; // the command and its arguments, without --data-dir
    QTextStream& out;
    QTextStream& err;

    std::unique_ptr<DataStore> openStore() const { return DataStore::open(DataFolder::resolve(dataDir)); }
};

QString arg(const Context& c, int i, const char* what)
{
    if (i >= c.args.size())
        throw CliError{QStringLiteral("缺少参数：%1").arg(QString::fromUtf8(what))};
    return c.args.at(i);
}

double amountArg(const Context& c)
{
    const QString text = arg(c, 1, "金额");
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        throw CliError{QStringLiteral("“%1”不是有效的金额").arg(text)};
    return value;
}

int intArg(const QString& text, const char* what)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw CliError{QStringLiteral("“%1”不是有效的%2").arg(text, QString::fromUtf8(what))};
    return value;
}

int cmdInit(const Context& c)
{
    bool demo = false;
    std::optional<int> notes;
    DemoDataOptions options;
    for (int i = 1; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("--notes"))
            notes = intArg(arg(c, ++i, "送货单数量"), "送货单数量");
        else if (a == QLatin1String("--products"))
            options.products = intArg(arg(c, ++i, "产品数量"), "产品数量");
        else if (a == QLatin1String("--customers"))
            options.customers = intArg(arg(c, ++i, "客户数量"), "客户数量");
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    if ((notes && *notes < 0) || options.products < 0 || options.customers < 0)
        throw CliError{QStringLiteral("演示数据的数量不能为负数")};
    demo = demo || options.products > 0 || options.customers > 0;

    // The only command that creates a data folder or a database.
    auto store = DataStore::create(DataFolder::resolve(c.dataDir));
    DataStore::openTemplateDatabase(store->referenceDatabasePath());
    if (demo || notes) {
        if (!DemoData::isEmpty(store->main()))
            throw CliError{QStringLiteral("数据库中已有客户、产品或送货单，未加入演示数据")};
        if (notes) {
            options.notes = *notes;
            options.linesPerNote = 10;
        }
        QTextStream& err = c.err;
        options.progress = [&err](int done, int total) {
            err << QStringLiteral("已生成送货单 %1/%2").arg(done).arg(total) << Qt::endl;
        };
        DemoData::generate(store->main(), options);
        store->readCompanyName();
    }
    DataStore::openTemplateDatabase(store->templateDatabasePath());
    c.out << store->folder().root() << Qt::endl;
    return 0;
}

int cmdNextCode(const Context& c)
{
    const QString cls = arg(c, 1, "单据类别 A|B|C").toUpper();
    const QString table = numberedTableOf(cls);
    if (table.isEmpty())
        throw CliError{QStringLiteral("单据类别应为 A（送货单）、B（产品）或 C（客户）")};
    auto store = c.openStore();
    c.out << NextBillCode(store->main(), NumberingRestartSetting(), cls, table) << Qt::endl;
    return 0;
}

int cmdSettings(const Context& c)
{
    const QString verb = arg(c, 1, "get 或 set");
    const int id = intArg(arg(c, 2, "参数编号"), "参数编号");
    if (verb == QLatin1String("get")) {
        // The messaging account's password is kept for the provider only and never shown.
        if (id == 1035)
            throw CliError{QStringLiteral("系统参数 1035（短信账号密码）不能显示。")};
        auto store = c.openStore();
        c.out << Settings(store->main()).text(id) << Qt::endl;
        return 0;
    }
    if (verb == QLatin1String("set")) {
        const QString value = arg(c, 3, "参数值");
        // Held to the forms the parameter windows write ("Y", not "y").
        if (const auto refusal = SettingDefinitions::refusal(id, value))
            throw CliError{*refusal};
        auto store = c.openStore();
        if (!Settings(store->main()).set(id, value))
            throw CliError{QStringLiteral("系统参数 %1 不存在").arg(id)};
        return 0;
    }
    throw CliError{QStringLiteral("未知的 settings 命令：%1").arg(verb)};
}

int cmdLog(const Context& c)
{
    int last = -1;
    for (int i = 1; i < c.args.size(); ++i) {
        if (c.args.at(i) == QLatin1String("--last"))
            last = intArg(arg(c, ++i, "条数"), "条数");
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(c.args.at(i))};
    }
    auto store = c.openStore();
    Database& db = store->main();
    QString sql = QStringLiteral("SELECT A_ID, A_ActDateTime, A_Code, A_Name, A_HostName, A_HostIP, A_Act, A_ActLog "
                                 "FROM SysLog ORDER BY A_ID DESC");
    QVariantList params;
    if (last >= 0) {
        sql += QStringLiteral(" LIMIT ?");
        params << last;
    }
    QStringList lines;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        QStringList fields;
        fields << q.value(0).toString() << Dialect::dateTimeText(Dialect::toDateTime(q.value(1)));
        for (int i = 2; i < 8; ++i)
            fields << q.value(i).toString();
        lines.prepend(fields.join(QLatin1Char('\t')));
    }
    for (const QString& line : lines)
        c.out << line << Qt::endl;
    return 0;
}

// Prompts nobody: the command line cannot answer questions.
class SilentPrompter : public Prompter {
public:
    Answer ask(QWidget*, const Message& m) override
    {
        return (m.buttons == Buttons::YesNo || m.buttons == Buttons::YesNoCancel) ? Answer::No : Answer::Cancel;
    }
};

int cmdNoteAdd(const Context& c)
{
    QString file;
    QString user = QStringLiteral("admin");
    for (int i = 2; i < c.args.size(); ++i) {
        if (c.args.at(i) == QLatin1String("--user"))
            user = arg(c, ++i, "操作员编号");
        else
            file = c.args.at(i);
    }
    QFile input;
    const bool fromStdin = file.isEmpty() || file == QLatin1String("-");
    if (fromStdin ? !input.open(stdin, QIODevice::ReadOnly) : (input.setFileName(file), !input.open(QIODevice::ReadOnly)))
        throw CliError{QStringLiteral("无法读取文件“%1”").arg(file)};

    auto store = c.openStore();
    SilentPrompter prompter;
    Services services(*store, prompter);
    services.settings().load(Settings(store->main()));
    services.words().load(store->main());
    {
        QSqlQuery op = store->main().query(
            QStringLiteral("SELECT A_Code, A_Name, A_LookSell, A_Flag FROM Employee WHERE A_Code = ?"), {user});
        if (!op.next())
            throw CliError{QStringLiteral("没有该用户帐号！")};
        services.operatorSession().code = op.value(0).toString();
        services.operatorSession().name = op.value(1).toString();
        services.operatorSession().lookSell = op.value(2).toInt() != 0;
        services.operatorSession().superUser = op.value(3).toInt() != 0;
        // A statement left on its row keeps an old snapshot of an SQLite
        // file open, and the save's write transaction would then fail at
        // once instead of waiting for the other writers.
    }

    // The line limit bounds how much of the input is read at all.
    Settings noteSettings(store->main());
    const NoteJsonText json = ReadNoteJson(input, NoteSettings::load(noteSettings, services.settings()).maxLines);
    if (!json.refusal.isEmpty())
        throw CliError{json.refusal};
    const NoteImportResult result = AddNoteFromJson(services, json.note);
    if (!result.saved)
        throw CliError{result.message};
    for (const QString& warning : result.warnings)
        c.err << QStringLiteral("警告：") << warning << Qt::endl;
    c.out << result.code << Qt::endl;
    return 0;
}

int cmdNote(const Context& c)
{
    const QString verb = arg(c, 1, "add 或 show");
    if (verb == QLatin1String("add"))
        return cmdNoteAdd(c);
    if (verb != QLatin1String("show"))
        throw CliError{QStringLiteral("未知的 note 命令：%1").arg(verb)};
    const QString code = arg(c, 2, "单据编号");
    auto store = c.openStore();
    const auto note = NoteToJson(store->main(), code);
    if (!note)
        throw CliError{QStringLiteral("单据编号“%1”不存在").arg(code)};
    c.out << QString::fromUtf8(QJsonDocument(*note).toJson(QJsonDocument::Indented));
    return 0;
}

// "product" and "customer": the rows of ItemCode and Client for integrators.
int cmdMasterRecord(const Context& c, const MasterRecordKind& kind)
{
    const QString verb = arg(c, 1, "list 或 show");
    if (verb == QLatin1String("list")) {
        auto store = c.openStore();
        WriteMasterRecordList(store->main(), kind, c.out);
        return 0;
    }
    if (verb != QLatin1String("show"))
        throw CliError{QStringLiteral("未知的 %1 命令：%2").arg(c.args.at(0), verb)};
    const QString code = arg(c, 2, kind.table == u"Client" ? "客户编号" : "产品编号");
    auto store = c.openStore();
    const auto record = MasterRecordToJson(store->main(), kind, code);
    if (!record)
        throw CliError{QStringLiteral("%1编号“%2”不存在").arg(kind.noun, code)};
    c.out << QString::fromUtf8(QJsonDocument(*record).toJson(QJsonDocument::Indented));
    return 0;
}

int cmdDeveloperWord(const Context& c)
{
    const std::optional<DeveloperWord> which = DeveloperWordByName(arg(c, 1, "design、add、replace 或 delete"));
    if (!which)
        throw CliError{QStringLiteral("口令名称应为 design、add、replace 或 delete")};
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw CliError{QStringLiteral("无法读取标准输入")};
    QString word = QString::fromUtf8(input.readLine());
    while (word.endsWith(u'\n') || word.endsWith(u'\r'))
        word.chop(1);
    auto store = c.openStore();
    SetDeveloperWord(store->main(), *which, word);
    return 0;
}

// The note to a printer as the note window prints it: the job's end is the
// result, and only a printed job writes the log line and the printed mark.
// One print job for the notes: `fill` adds their pages. The log line names
// `subject`; the printed notes get their mark.
int printNoteJob(const Context& c, const std::function<bool(CupsPrintJob&, QString*)>& fill,
                 const QStringList& warnings, const QString& subject, const QStringList& codes, Database& db,
                 const SessionSettings& settings, const DataFolder& seat, const QString& printer, int copies,
                 const QString& user, const QString& title)
{
    OperatorSession op;
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT A_Code, A_Name FROM Employee WHERE A_Code = ?"), {user});
        if (!q.next())
            throw CliError{QStringLiteral("没有该用户帐号！")};
        op.code = q.value(0).toString();
        op.name = q.value(1).toString();
    }
    CupsPrintJob job(printer, title, seat);
    if (!job.queue().exists())
        throw CliError{QStringLiteral("没有名为“%1”的打印机").arg(printer)};
    job.setCopies(copies);
    QString error;
    if (!fill(job, &error) || !job.finishPages(&error))
        throw CliError{QStringLiteral("打印失败：%1").arg(error)};
    for (const QString& w : warnings)
        c.err << w << Qt::endl;
    const QString warning = job.unlistedSizeWarning();
    if (!warning.isEmpty())
        c.err << warning << Qt::endl;
    const PrintOutcome outcome = job.submit();
    if (!outcome.printed())
        throw CliError{outcome.message};
    const QDateTime now = QDateTime::currentDateTime();
    SysLog(db, &settings).WriteSysLog(op, QStringLiteral("打印"), subject + QStringLiteral(" 打印成功！") + outcome.logNote(),
                                      now);
    MarkBatchPrinted(db, settings, codes, op.name, now);
    c.out << (outcome.kind == PrintOutcome::Kind::Completed
                  ? QStringLiteral("打印任务 %1 已完成").arg(outcome.jobId)
                  : QStringLiteral("打印任务 %1 已被打印队列接受，打印机没有报告是否完成").arg(outcome.jobId))
          << Qt::endl;
    return 0;
}

// Several notes, listed or by a range of numbers, through the batch path:
// one PDF or one print job, each note from a page of its own.
int printBatch(const Context& c, Database& db, const SessionSettings& settings, DataStore& store,
               const NoteTemplateRow& row, const QStringList& listed, const QString& from, const QString& to,
               const QString& pdf, const std::optional<QString>& printer, int copies, const QString& user)
{
    BatchNoteSelection selection;
    if (listed.isEmpty()) {
        selection.from = from;
        selection.to = to;
    } else {
        selection.mode = BatchNoteSelection::Mode::List;
        selection.list = listed.join(QLatin1Char(','));
    }
    const QStringList codes = SelectBatchNotes(db, selection);
    for (const QString& code : listed)
        if (!codes.contains(code, Qt::CaseInsensitive))
            throw CliError{QStringLiteral("单据编号“%1”不存在").arg(code)};
    if (codes.isEmpty())
        throw CliError{QStringLiteral("“%1”到“%2”之间没有单据").arg(from, to)};

    report::ReportVariables variables;
    const QString company = NotePrintData::setSessionVariables(variables, db);
    report::ReportEngine engine;
    engine.setVariables(&variables);
    QString error;
    if (!LoadNoteTemplate(engine, row, settings, company, {}, &error))
        throw CliError{error};
    // As a single note prints here: with its prices.
    const bool hidePrices = false;
    if (printer) {
        report::PageCollector pages;
        if (!AppendBatchNotes(db, engine, variables, codes, hidePrices, pages, &error))
            throw CliError{error};
        return printNoteJob(
            c, [&pages](CupsPrintJob& job, QString* e) { return job.addPages(pages.pages, e); }, engine.warnings(),
            BatchPrintLogSubject(codes), codes, db, settings, store.folder(), *printer, copies, user,
            NotesJobTitle(codes));
    }
    report::PdfPageSink sink(pdf);
    sink.setTitle(row.name);
    if (!sink.begin())
        throw CliError{sink.errorText()};
    const bool filled = AppendBatchNotes(db, engine, variables, codes, hidePrices, sink, &error);
    if (!sink.finish() && filled)
        throw CliError{sink.errorText()};
    if (!filled)
        throw CliError{error};
    for (const QString& w : engine.warnings())
        c.err << w << Qt::endl;
    return 0;
}

QDate dateArg(const QString& text);

// The statements of all or chosen customers for a period into one PDF,
// through the same steps as the statements window.
// The program writes the company's template file at its first start; a
// data folder that only ever met the command line gets it here.
void EnsureTemplateFile(const NoteTemplateStore& templates)
{
    if (templates.exists())
        return;
    QDir().mkpath(QFileInfo(templates.path()).absolutePath());
    DataStore::openTemplateDatabase(templates.path());
}

int cmdStatement(const Context& c)
{
    BatchStatementRequest request;
    QStringList customers;
    QString pdf;
    QString templateName;
    QString user = QStringLiteral("admin");
    int statuses = 0;
    for (int i = 1; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--customer")) {
            customers << arg(c, ++i, "客户编号");
            // Several codes may follow one --customer.
            while (i + 1 < c.args.size() && !c.args.at(i + 1).startsWith(QLatin1String("--")))
                customers << c.args.at(++i);
        } else if (a == QLatin1String("--from")) {
            request.condition.from = dateArg(arg(c, ++i, "日期"));
        } else if (a == QLatin1String("--to")) {
            request.condition.to = dateArg(arg(c, ++i, "日期"));
        } else if (a == QLatin1String("--printed") || a == QLatin1String("--signed") || a == QLatin1String("--paid")) {
            ++statuses;
            request.condition.status = a == QLatin1String("--printed") ? ReportStatus::Printed
                                       : a == QLatin1String("--signed") ? ReportStatus::Signed
                                                                        : ReportStatus::Paid;
        } else if (a == QLatin1String("--pdf")) {
            pdf = arg(c, ++i, "PDF 文件");
        } else if (a == QLatin1String("--template")) {
            templateName = arg(c, ++i, "打印样式名称");
        } else if (a == QLatin1String("--user")) {
            user = arg(c, ++i, "操作员编号");
        } else {
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
        }
    }
    if (!request.condition.from.isValid() || !request.condition.to.isValid())
        throw CliError{QStringLiteral("缺少参数：--from 和 --to 的日期")};
    if (pdf.isEmpty())
        throw CliError{QStringLiteral("缺少参数：--pdf 的文件")};
    if (statuses > 1)
        throw CliError{QStringLiteral("--printed、--signed、--paid 只能选一个")};
    request.chosenCustomers = !customers.isEmpty();
    for (const QString& code : customers)
        request.customerBox += (request.customerBox.isEmpty() ? QString() : QStringLiteral(",")) + code;

    auto store = c.openStore();
    Database& db = store->main();
    SessionSettings settings;
    settings.load(Settings(db));
    QString maker;
    bool ownOnly = false;
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT A_Name, A_LookSelf FROM Employee WHERE A_Code = ?"), {user});
        if (!q.next())
            throw CliError{QStringLiteral("没有该用户帐号！")};
        maker = q.value(0).toString();
        ownOnly = q.value(1).toInt() != 0;
    }
    // As in the window: who may see only his own notes gets only their statements.
    if (ownOnly)
        request.condition.ownNotesOf = maker;
    for (const QString& code : request.customerCodes())
        if (!db.scalar(QStringLiteral("SELECT 1 FROM Client WHERE code = ?"), {code}).isValid())
            throw CliError{QStringLiteral("客户编号“%1”不存在").arg(code)};

    NoteTemplateStore templates(store->templateDatabasePath());
    EnsureTemplateFile(templates);
    std::optional<NoteTemplateRow> row;
    if (templateName.isEmpty()) {
        row = templates.defaultRow(QStringLiteral("B"));
    } else {
        for (const NoteTemplateRow& r : templates.rows(QStringLiteral("B")))
            if (r.name == templateName)
                row = r;
        if (!row)
            throw CliError{QStringLiteral("打印样式“%1”不存在").arg(templateName)};
    }
    if (!row)
        throw CliError{kNoTemplateMessage};

    report::ReportVariables variables;
    const QString company = NotePrintData::setSessionVariables(variables, db);
    SetStatementVariables(variables, request.condition, maker);
    report::ReportEngine engine;
    engine.setVariables(&variables);
    QString error;
    if (!engine.loadTemplate(row->content, &error))
        throw CliError{error};
    engine.reportTemplate()->title = row->name;
    PrepareStatementTemplate(*engine.reportTemplate(), company,
                             NotePrintSettings::fromSession(settings).legendAlignment, request.hidePrices);
    report::PdfPageSink sink(pdf);
    sink.setTitle(row->name);
    if (!sink.begin())
        throw CliError{sink.errorText()};
    const bool filled = AppendStatements(db, engine, request, sink, &error);
    if (!sink.finish() && filled)
        throw CliError{sink.errorText()};
    if (!filled)
        throw CliError{error};
    for (const QString& w : engine.warnings())
        c.err << w << Qt::endl;
    return 0;
}

// The note as printing would put it on paper, into a PDF file (no log line
// and no printed mark, since nothing reached a printer), or to a printer.
int cmdPrint(const Context& c)
{
    QStringList codes;
    int i = 1;
    for (; i < c.args.size() && !c.args.at(i).startsWith(QLatin1String("--")); ++i)
        codes << c.args.at(i);
    QString from;
    QString to;
    QString pdf;
    QString templateName;
    std::optional<QString> printer;
    int copies = 1;
    QString user = QStringLiteral("admin");
    for (; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--from"))
            from = arg(c, ++i, "起始编号");
        else if (a == QLatin1String("--to"))
            to = arg(c, ++i, "结束编号");
        else if (a == QLatin1String("--pdf"))
            pdf = arg(c, ++i, "PDF 文件");
        else if (a == QLatin1String("--printer"))
            printer = arg(c, ++i, "打印机名称");
        else if (a == QLatin1String("--copies"))
            copies = intArg(arg(c, ++i, "份数"), "份数");
        else if (a == QLatin1String("--user"))
            user = arg(c, ++i, "操作员编号");
        else if (a == QLatin1String("--template"))
            templateName = arg(c, ++i, "打印样式名称");
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    const bool range = !from.isEmpty() || !to.isEmpty();
    if (range && (from.isEmpty() || to.isEmpty()))
        throw CliError{QStringLiteral("--from 和 --to 要一起给出")};
    if (range && !codes.isEmpty())
        throw CliError{QStringLiteral("单据编号和 --from/--to 只能选一种")};
    if (!range && codes.isEmpty())
        throw CliError{QStringLiteral("缺少参数：单据编号")};
    if (pdf.isEmpty() && !printer)
        throw CliError{QStringLiteral("缺少参数：--pdf 的文件或 --printer 的打印机")};
    if (!pdf.isEmpty() && printer)
        throw CliError{QStringLiteral("--pdf 和 --printer 只能选一个")};
    if (copies < 1 || copies > 999)
        throw CliError{QStringLiteral("份数应在 1 到 999 之间")};

    auto store = c.openStore();
    Database& db = store->main();
    SessionSettings settings;
    settings.load(Settings(db));
    NoteTemplateStore templates(store->templateDatabasePath());
    EnsureTemplateFile(templates);
    std::optional<NoteTemplateRow> row;
    if (templateName.isEmpty()) {
        row = templates.defaultRow(QStringLiteral("A"));
        if (!row)
            throw CliError{kNoTemplateMessage};
    } else {
        for (const NoteTemplateRow& r : templates.rows(QStringLiteral("A")))
            if (r.name == templateName) {
                row = r;
                break;
            }
        // A template file not yet stored (an .rmf to try before importing it).
        if (!row && QFileInfo(templateName).isFile()) {
            QFile file(templateName);
            if (!file.open(QIODevice::ReadOnly))
                throw CliError{file.errorString()};
            row = NoteTemplateRow{0, QStringLiteral("A"), NoteTemplateStore::nameFromFile(templateName), {}, false,
                                  file.readAll()};
        }
        if (!row)
            throw CliError{QStringLiteral("打印样式“%1”不存在").arg(templateName)};
    }

    if (range || codes.size() > 1)
        return printBatch(c, db, settings, *store, *row, codes, from, to, pdf, printer, copies, user);
    const QString code = codes.first();
    const std::optional<NotePrintRequest> request =
        NotePrintData::requestForStoredNote(db, code, QStringLiteral("送货开单"));
    if (!request)
        throw CliError{QStringLiteral("单据编号“%1”不存在").arg(code)};
    report::ReportVariables variables;
    const QString company = NotePrintData::setSessionVariables(variables, db);
    NotePrintData data(db);
    if (const auto refusal = data.prepare(*request, variables))
        throw CliError{*refusal};

    report::ReportEngine engine;
    engine.setVariables(&variables);
    QString error;
    if (!LoadNoteTemplate(engine, *row, settings, company, {}, &error))
        throw CliError{error};
    data.attachTo(engine);
    if (printer)
        return printNoteJob(
            c, [&engine](CupsPrintJob& job, QString* error) { return job.addPages(engine, error); }, engine.warnings(),
            data.logSubject(), {data.noteCode()}, db, settings, store->folder(), *printer, copies, user,
            NotesJobTitle({data.noteCode()}));
    if (!engine.exportPdf(pdf, &error))
        throw CliError{error};
    for (const QString& w : engine.warnings())
        c.err << w << Qt::endl;
    return 0;
}

int cmdBackup(const Context& c)
{
    const DataFolder folder = DataFolder::resolve(c.dataDir);
    const QString file = c.args.size() > 1 ? QFileInfo(c.args.at(1)).absoluteFilePath()
                                           : QDir(folder.backupFolder()).filePath(BackupFileName(QDateTime::currentDateTime()));
    auto store = c.openStore();
    const MaintenanceOutcome outcome = BackUpDatabase(*store, file);
    if (!outcome.done)
        throw CliError{outcome.detail.isEmpty() ? outcome.message : outcome.message + QLatin1Char('\n') + outcome.detail};
    c.out << file << Qt::endl;
    return 0;
}

int cmdRestore(const Context& c)
{
    const QString file = QFileInfo(arg(c, 1, "备份文件")).absoluteFilePath();
    const bool yes = c.args.mid(2).contains(QStringLiteral("--yes"));
    const DataFolder folder = DataFolder::resolve(c.dataDir);
    if (!folder.exists() || !QFileInfo::exists(folder.salesDb()))
        DataStore::open(folder); // says what is missing
    BackupRestore restore(folder);
    if (!yes) {
        // Asked only about a file that can be restored; the restore checks
        // it again, as it copies it, either way.
        const BackupCheck check = restore.check(file);
        if (!check.usable)
            throw CliError{check.refusal};
        c.out << QStringLiteral("当前数据将会删除且不可恢复，是否继续恢复数据？(y/N) ") << Qt::flush;
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QLatin1String("y") && answer != QLatin1String("yes"))
            throw CliError{QStringLiteral("没有恢复数据。")};
    }
    const MaintenanceOutcome outcome = restore.restore(file);
    if (!outcome.done)
        throw CliError{outcome.detail.isEmpty() ? outcome.message : outcome.message + QLatin1Char('\n') + outcome.detail};
    c.out << outcome.message << Qt::endl;
    if (!outcome.detail.isEmpty())
        c.out << outcome.detail << Qt::endl;
    if (!outcome.safetyBackup.isEmpty())
        c.out << QStringLiteral("恢复前的数据已备份为：") << outcome.safetyBackup << Qt::endl;
    return 0;
}

int cmdLunar(const Context& c)
{
    const QString text = c.args.value(1);
    const QDate date = text.isEmpty() ? QDate::currentDate() : QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        throw CliError{QStringLiteral("“%1”不是有效的日期（应为 yyyy-MM-dd）").arg(text)};
    c.out << Lunar::describe(date) << Qt::endl;
    return 0;
}

int cmdIdCard(const Context& c)
{
    auto store = c.openStore();
    const IdCardReport report = IdCard::check(*store->openReferenceDatabase(), arg(c, 1, "身份证号码"));
    if (report.refusal)
        throw CliError{*report.refusal};
    for (const QString& line : report.lines)
        c.out << line << Qt::endl;
    return 0;
}

int cmdPostcode(const Context& c)
{
    auto store = c.openStore();
    const QString text = c.args.mid(1).join(QLatin1Char(' '));
    const bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
    const QList<PostcodeRow> rows = PostcodeLookup::find(
        *store->openReferenceDatabase(), digits ? PostcodeLookup::By::Postcode : PostcodeLookup::By::Area, text);
    for (const PostcodeRow& r : rows)
        c.out << r.areaNo << '\t' << r.province << '\t' << r.county << '\t' << r.postcode << Qt::endl;
    return rows.isEmpty() ? 1 : 0;
}

int cmdImport(const Context& c)
{
    const QString what = arg(c, 1, "products 或 customers");
    ImportTarget target;
    if (what == QLatin1String("products"))
        target = ImportTarget::Products;
    else if (what == QLatin1String("customers"))
        target = ImportTarget::Customers;
    else
        throw CliError{QStringLiteral("只能导入 products 或 customers：%1").arg(what)};
    const QString file = arg(c, 2, "表格文件");
    QString sheetName;
    bool numbered = false;
    for (int i = 3; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--sheet"))
            sheetName = arg(c, ++i, "工作表名称");
        else if (a == QLatin1String("--auto-number"))
            numbered = true;
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    QString error;
    const auto reader = SpreadsheetReader::open(file, &error);
    if (!reader)
        throw CliError{error};
    const int sheet = sheetName.isEmpty() ? 0 : int(reader->sheetNames().indexOf(sheetName));
    if (sheet < 0)
        throw CliError{QStringLiteral("工作表“%1”不存在；文件中的工作表：%2")
                           .arg(sheetName, reader->sheetNames().join(QStringLiteral("、")))};
    const std::optional<QList<QStringList>> sheetRows = reader->rows(sheet, &error);
    if (!sheetRows)
        throw CliError{error};
    const QStringList titles = sheetRows->value(0);
    const QList<MasterImport::SheetRow> rows = MasterImport::DataRows(*sheetRows);
    MasterImport::ColumnMap map = MasterImport::autoMatch(target, titles);
    if (numbered)
        map.insert(QStringLiteral("code"), MasterImport::autoNumberColumn);
    if (const auto refusal = MasterImport::checkMap(target, map); !refusal.text.isEmpty())
        throw CliError{refusal.text + QStringLiteral("（表格第一行应有标题“%1”）")
                                          .arg(MasterImport::fields(target).at(refusal.column == QLatin1String("code") ? 0 : 1)
                                                   .standardTitle)};
    auto store = c.openStore();
    const MasterImport::Outcome outcome = MasterImport::run(store->main(), target, map, rows);
    c.out << QStringLiteral("已导入 %1 条，失败 %2 条").arg(outcome.imported).arg(outcome.failures.size()) << Qt::endl;
    for (const QString& line : outcome.failures)
        c.out << line << Qt::endl;
    return 0;
}

int cmdCompact(const Context& c)
{
    auto store = c.openStore();
    const MaintenanceOutcome outcome = CompactDatabasesAlone(*store);
    if (!outcome.done)
        throw CliError{outcome.message};
    c.out << outcome.message << Qt::endl;
    return 0;
}

// The firm's own record: every text column, the pictures as their size in
// bytes (left out when there is none).
int cmdCompany(const Context& c)
{
    const QString verb = arg(c, 1, "show 或 set");
    if (verb == QLatin1String("show")) {
        auto store = c.openStore();
        const CompanyRecord record = CompanyInfo(*store).load();
        QJsonObject json;
        for (const CompanyField& f : CompanyTextFields())
            json.insert(f.column, record.text(f.column));
        if (!record.logo.isEmpty())
            json.insert(QStringLiteral("CPLogo"), record.logo.size());
        if (!record.seal.isEmpty())
            json.insert(QStringLiteral("CPSeal"), record.seal.size());
        c.out << QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented));
        return 0;
    }
    if (verb != QLatin1String("set"))
        throw CliError{QStringLiteral("未知的 company 命令：%1").arg(verb)};
    const QString name = arg(c, 2, "字段名");
    const std::optional<CompanyField> field = FindCompanyTextField(name);
    if (!field) {
        QStringList known;
        for (const CompanyField& f : CompanyTextFields())
            known << f.column;
        throw CliError{QStringLiteral("公司信息中没有“%1”这一项，可以修改的有：%2").arg(name, known.join(QStringLiteral("、")))};
    }
    const QString value = arg(c, 3, "内容");
    auto store = c.openStore();
    const CompanySaved saved = CompanyInfo(*store).setText(field->column, value);
    if (!saved.setAside.isEmpty())
        c.out << QStringLiteral("打印样式库已随公司名称改名，原有的同名打印样式库保留为：") << saved.setAside << Qt::endl;
    return 0;
}

double millimetresArg(const QString& text)
{
    const std::optional<double> mm = PrinterCalibration::parseMillimetres(text);
    if (!mm)
        throw CliError{QStringLiteral("“%1”不是有效的毫米数（最多一位小数）").arg(text)};
    return *mm;
}

// The calibration page on the printer, with the printer's stored calibration.
int printCalibrationPage(const Context& c, const QString& printer)
{
    auto store = c.openStore();
    QSizeF paper = PrinterCalibrationPage::kFormSize;
    NoteTemplateStore templates(store->templateDatabasePath());
    if (templates.exists()) {
        if (const std::optional<NoteTemplateRow> row = templates.defaultRow(QStringLiteral("A")))
            paper = PrinterCalibrationPage::paperOf(row->content);
    }
    CupsPrintJob job(printer, PrinterCalibrationPage::kTitle, store->folder());
    if (!job.queue().exists())
        throw CliError{QStringLiteral("没有名为“%1”的打印机").arg(printer)};
    QString error;
    if (!job.addPages({PrinterCalibrationPage::make(paper, job.queue().name(), job.offset())}, &error)
        || !job.finishPages(&error))
        throw CliError{QStringLiteral("打印失败：%1").arg(error)};
    const QString warning = job.unlistedSizeWarning();
    if (!warning.isEmpty())
        c.err << warning << Qt::endl;
    const PrintOutcome outcome = job.submit();
    if (!outcome.printed())
        throw CliError{outcome.message};
    c.out << (outcome.kind == PrintOutcome::Kind::Completed
                  ? QStringLiteral("打印任务 %1 已完成").arg(outcome.jobId)
                  : QStringLiteral("打印任务 %1 已被打印队列接受，打印机没有报告是否完成").arg(outcome.jobId))
          << Qt::endl;
    return 0;
}

// The calibration of one printer of this seat: shown, stored, or tried on
// its calibration page.
int cmdCalibrate(const Context& c)
{
    QString printer;
    std::optional<double> left;
    std::optional<double> top;
    bool page = false;
    for (int i = 1; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--printer"))
            printer = arg(c, ++i, "打印机名称");
        else if (a == QLatin1String("--left"))
            left = millimetresArg(arg(c, ++i, "右移毫米数"));
        else if (a == QLatin1String("--top"))
            top = millimetresArg(arg(c, ++i, "下移毫米数"));
        else if (a == QLatin1String("--page"))
            page = true;
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    if (printer.isEmpty())
        throw CliError{QStringLiteral("缺少参数：--printer 的打印机")};
    const DataFolder folder = DataFolder::resolve(c.dataDir);
    if (!folder.exists())
        throw CliError{QStringLiteral("数据文件夹“%1”不存在，新的数据文件夹请用 quillmark-cli init 建立。").arg(folder.root())};
    const PrinterCalibration calibration(folder);
    QPointF offset = calibration.load(printer);
    if (left || top) {
        // One of the two given: the other keeps its stored value.
        offset = QPointF(left.value_or(offset.x()), top.value_or(offset.y()));
        if (const auto refused = calibration.save(printer, offset))
            throw CliError{*refused};
        if (!CupsQueue(printer).exists())
            c.err << QStringLiteral("注意：打印系统中没有名为“%1”的打印机，校准值已保存。").arg(printer) << Qt::endl;
    }
    c.out << QStringLiteral("右移(毫米)\t") << PrinterCalibration::text(offset.x()) << Qt::endl
          << QStringLiteral("下移(毫米)\t") << PrinterCalibration::text(offset.y()) << Qt::endl;
    if (page)
        return printCalibrationPage(c, printer);
    return 0;
}

// ------------------------------------------------------------------ export

QDate dateArg(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        throw CliError{QStringLiteral("“%1”不是有效的日期（YYYY-MM-DD）").arg(text)};
    return date;
}

int cmdExport(const Context& c)
{
    const QString what = arg(c, 1, "notes、products 或 customers");
    const bool notes = what == QLatin1String("notes");
    if (!notes && what != QLatin1String("products") && what != QLatin1String("customers"))
        throw CliError{QStringLiteral("未知的 export 对象：%1").arg(what)};
    QString file;
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString customer;
    bool withVoid = false;
    for (int i = 2; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--xlsx"))
            file = arg(c, ++i, "文件");
        else if (notes && a == QLatin1String("--from"))
            from = dateArg(arg(c, ++i, "日期"));
        else if (notes && a == QLatin1String("--to"))
            to = dateArg(arg(c, ++i, "日期"));
        else if (notes && a == QLatin1String("--customer"))
            customer = arg(c, ++i, "客户名称");
        else if (notes && a == QLatin1String("--with-void"))
            withVoid = true;
        else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    if (file.isEmpty())
        throw CliError{QStringLiteral("缺少参数：--xlsx 文件")};

    auto store = c.openStore();
    Database& db = store->main();
    QString error;
    bool written = false;
    if (notes) {
        NoteListConditions conditions;
        if (from || to) {
            // Any period but "全  部" puts the dates in force.
            conditions.orderPeriod = NotePeriod::Today;
            conditions.orderFrom = from.value_or(QDate(1900, 1, 1));
            conditions.orderTo = to.value_or(QDate(9999, 12, 31));
        }
        conditions.clientName = customer;
        conditions.withVoid = withVoid;
        SessionSettings settings;
        settings.load(Settings(db));
        written = ExportNoteList(db, conditions, DisplayFormats::fromSession(settings).money, file, &error);
    } else {
        const MasterRecordKind kind =
            what == QLatin1String("products") ? MasterRecordKind::products() : MasterRecordKind::customers();
        SessionSettings settings;
        settings.load(Settings(db));
        written = ExportMasterRecords(db, kind, DisplayFormats::fromSession(settings), file, &error);
    }
    if (!written)
        throw CliError{error};
    c.out << QFileInfo(file).absoluteFilePath() << Qt::endl;
    return 0;
}

// One cell of a statistics row as plain text: numbers with two decimals or their mask
// (counts whole), dates as yyyy-MM-dd, empty for no value.
QString statCell(const QVariant& value, const GridColumn& column)
{
    if (value.isNull())
        return {};
    switch (column.kind) {
    case ColumnKind::Number:
        // A rate keeps its own form ("2%"); amounts two decimals.
        if (!column.displayMask.isEmpty())
            return FormatNumber(value.toDouble(), column.displayMask);
        return QString::number(value.toDouble(), 'f', 2);
    case ColumnKind::Integer:
        return QString::number(value.toLongLong());
    case ColumnKind::Date:
    case ColumnKind::DateTime: {
        const QDateTime dt = Dialect::toDateTime(value);
        return dt.isValid() ? dt.date().toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    default:
        return value.toString();
    }
}

int cmdStats(const Context& c)
{
    const QList<std::pair<QString, StatView>> views = {
        {QStringLiteral("customer"), StatView::Customer}, {QStringLiteral("product"), StatView::Product},
        {QStringLiteral("salesman"), StatView::Salesman}, {QStringLiteral("vehicle"), StatView::Vehicle},
        {QStringLiteral("day"), StatView::Day},           {QStringLiteral("month"), StatView::Month},
    };
    const QString name = arg(c, 1, "customer、product、salesman、vehicle、day 或 month");
    std::optional<StatView> view;
    for (const auto& [word, v] : views)
        if (word == name)
            view = v;
    if (!view)
        throw CliError{QStringLiteral("未知的统计方式：%1（customer、product、salesman、vehicle、day 或 month）").arg(name)};

    ReportCondition condition;
    bool csv = false;
    int boxes = 0;
    for (int i = 2; i < c.args.size(); ++i) {
        const QString a = c.args.at(i);
        if (a == QLatin1String("--from"))
            condition.from = dateArg(arg(c, ++i, "日期"));
        else if (a == QLatin1String("--to"))
            condition.to = dateArg(arg(c, ++i, "日期"));
        else if (a == QLatin1String("--csv"))
            csv = true;
        else if (a == QLatin1String("--printed") || a == QLatin1String("--signed") || a == QLatin1String("--paid")) {
            ++boxes;
            condition.status = a == QLatin1String("--printed") ? ReportStatus::Printed
                               : a == QLatin1String("--signed") ? ReportStatus::Signed
                                                                : ReportStatus::Paid;
        } else
            throw CliError{QStringLiteral("未知的选项：%1").arg(a)};
    }
    if (!condition.from.isValid())
        throw CliError{QStringLiteral("缺少参数：--from 日期")};
    if (!condition.to.isValid())
        throw CliError{QStringLiteral("缺少参数：--to 日期")};
    if (boxes > 1)
        throw CliError{QStringLiteral("--printed、--signed、--paid 只能选一个")};

    auto store = c.openStore();
    Database& db = store->main();
    // The figures the note parameters keep out of the statistics stay out here too.
    const CostVisibility visibility = CostVisibility::fromSettings(Settings(db));
    QList<GridColumn> columns;
    for (const StatColumn& column : SummaryColumns(*view))
        if (visibility.shows(column.cost))
            columns << column.column;

    const StatQuery statQuery = SummaryQuery(db.dialect(), *view, condition);
    QSqlQuery query = db.query(statQuery.sql, statQuery.params);
    const QString separator = csv ? QStringLiteral(",") : QStringLiteral("\t");
    auto field = [&](const QString& text) {
        return csv ? CsvField(text) : QString(text).replace(QLatin1Char('\t'), QLatin1Char(' '));
    };
    if (csv) {
        QStringList titles;
        for (const GridColumn& column : columns)
            titles << field(column.shownTitle());
        c.out << titles.join(separator) << Qt::endl;
    }
    for (const QVariantMap& row : ReadRows(query)) {
        QStringList cells;
        for (const GridColumn& column : columns)
            cells << field(statCell(row.value(column.field), column));
        c.out << cells.join(separator) << Qt::endl;
    }
    return 0;
}

// Operator `code` as the session of a command that writes in his name.
void logInAs(Services& services, Database& db, const QString& code)
{
    QSqlQuery op = db.query(QStringLiteral("SELECT A_Code, A_Name, A_LookSell, A_Flag FROM Employee WHERE A_Code = ?"),
                            {code});
    if (!op.next())
        throw CliError{QStringLiteral("没有该用户帐号！")};
    services.operatorSession().code = op.value(0).toString();
    services.operatorSession().name = op.value(1).toString();
    services.operatorSession().lookSell = op.value(2).toInt() != 0;
    services.operatorSession().superUser = op.value(3).toInt() != 0;
}

// Messages are Chinese texts over several lines; the command line shows them as they are.
int printSmsMessage(const Context& c, const Prompter::Message& message, bool success)
{
    (success ? c.out : c.err) << message.text << Qt::endl;
    return success ? 0 : 1;
}

int cmdSms(const Context& c)
{
    const QString verb = arg(c, 1, "send、balance 或 log");
    if (verb == QLatin1String("log")) {
        int last = -1;
        for (int i = 2; i < c.args.size(); ++i) {
            if (c.args.at(i) == QLatin1String("--last"))
                last = intArg(arg(c, ++i, "条数"), "条数");
            else
                throw CliError{QStringLiteral("未知的选项：%1").arg(c.args.at(i))};
        }
        auto store = c.openStore();
        for (const SendLogEntry& e : SendLog(store->sendLog()).last(last)) {
            QString text = e.text;
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            c.out << QStringList{QString::number(e.id), Dialect::dateTimeText(e.time), e.userCode, e.user, e.mobiles,
                                 text, e.pcName, e.pcIp}
                         .join(QLatin1Char('\t'))
                  << Qt::endl;
        }
        return 0;
    }
    auto store = c.openStore();
    const SmsSettings settings = SmsSettings::read(store->main());
    SmsGateway gateway(settings.gatewayAddress);
    if (verb == QLatin1String("balance")) {
        if (c.args.size() > 2)
            throw CliError{QStringLiteral("未知的选项：%1").arg(c.args.at(2))};
        if (settings.account.trimmed().isEmpty())
            throw CliError{QStringLiteral("短信账号不能为空！")};
        const GatewayReply reply = gateway.Remoney(settings.account, settings.password);
        if (reply.status == GatewayReply::Status::Refused)
            throw CliError{reply.text};
        const AccountAnswer answer = ReadBalanceAnswer(reply);
        return printSmsMessage(c, AccountAnswerMessage(answer), answer.kind == AccountAnswer::Kind::Balance);
    }
    if (verb != QLatin1String("send"))
        throw CliError{QStringLiteral("未知的 sms 命令：%1").arg(verb)};
    QString to;
    QString user = QStringLiteral("admin");
    QStringList words;
    for (int i = 2; i < c.args.size(); ++i) {
        if (c.args.at(i) == QLatin1String("--to"))
            to = arg(c, ++i, "接收号码");
        else if (c.args.at(i) == QLatin1String("--user"))
            user = arg(c, ++i, "操作员编号");
        else
            words << c.args.at(i);
    }
    const QString content = words.join(QLatin1Char(' '));
    if (to.trimmed().isEmpty())
        throw CliError{QStringLiteral("手机号码不能为空！")};
    if (content.trimmed().isEmpty())
        throw CliError{QStringLiteral("短信内容不能为空！")};
    SilentPrompter prompter;
    Services services(*store, prompter);
    logInAs(services, store->main(), user);
    // Signed as the bulk window signs, with its own auto-sign choice.
    const QString text = SignMessage(content, settings.signature, settings.bulkAutoSign, settings.signAtHead);
    SmsSender sender(services, store->sendLog(), gateway);
    const SendOutcome outcome = sender.send(settings.account, settings.password, to, text);
    return printSmsMessage(c, outcome.message, outcome.sent());
}

int dispatch(const Context& c)
{
    const QString command = c.args.value(0);
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("help")) {
        c.out << QString::fromUtf8(kUsage);
        return command.isEmpty() ? 1 : 0;
    }
    if (command == QLatin1String("init"))
        return cmdInit(c);
    if (command == QLatin1String("capital")) {
        c.out << MoneyToCapital(amountArg(c)) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("digits")) {
        c.out << DigitsToCapital(amountArg(c)) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("pinyin")) {
        c.out << PinyinInitials(c.args.mid(1).join(QLatin1Char(' '))) << Qt::endl;
        return 0;
    }
    if (command == QLatin1String("next-code"))
        return cmdNextCode(c);
    if (command == QLatin1String("settings"))
        return cmdSettings(c);
    if (command == QLatin1String("log"))
        return cmdLog(c);
    if (command == QLatin1String("note"))
        return cmdNote(c);
    if (command == QLatin1String("product"))
        return cmdMasterRecord(c, MasterRecordKind::products());
    if (command == QLatin1String("customer"))
        return cmdMasterRecord(c, MasterRecordKind::customers());
    if (command == QLatin1String("backup"))
        return cmdBackup(c);
    if (command == QLatin1String("restore"))
        return cmdRestore(c);
    if (command == QLatin1String("compact"))
        return cmdCompact(c);
    if (command == QLatin1String("company"))
        return cmdCompany(c);
    if (command == QLatin1String("developer-word"))
        return cmdDeveloperWord(c);
    if (command == QLatin1String("print"))
        return cmdPrint(c);
    if (command == QLatin1String("statement"))
        return cmdStatement(c);
    if (command == QLatin1String("calibrate"))
        return cmdCalibrate(c);
    if (command == QLatin1String("import"))
        return cmdImport(c);
    if (command == QLatin1String("lunar"))
        return cmdLunar(c);
    if (command == QLatin1String("idcard"))
        return cmdIdCard(c);
    if (command == QLatin1String("postcode"))
        return cmdPostcode(c);
    if (command == QLatin1String("export"))
        return cmdExport(c);
    if (command == QLatin1String("stats"))
        return cmdStats(c);
    if (command == QLatin1String("sms"))
        return cmdSms(c);
    throw CliError{QStringLiteral("未知的命令：%1（quillmark-cli --help 列出所有命令）").arg(command)};
}

} // namespace

int runCli(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString dataDir;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        if (a == QLatin1String("--data-dir")) {
            if (i + 1 >= args.size()) {
                err << QStringLiteral("缺少参数：--data-dir 的文件夹") << Qt::endl;
                return 1;
            }
            dataDir = args.at(++i);
        } else if (a.startsWith(QLatin1String("--data-dir="))) {
            dataDir = a.mid(11);
        } else {
            rest << a;
        }
    }
    Context c{dataDir, rest, out, err};
    try {
        return dispatch(c);
    } catch (const CliError& e) {
        err << e.message << Qt::endl;
    } catch (const NoDatabaseError& e) {
        err << e.message() << QStringLiteral("新的数据文件夹请用 quillmark-cli init 建立。") << Qt::endl;
    } catch (const DbError& e) {
        err << e.message() << Qt::endl;
    } catch (const ConversionError& e) {
        err << e.message() << Qt::endl;
    }
    return 1;
}

int runCli(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int rc = runCli(args, out, err);
    out.flush();
    err.flush();
    return rc;
}

} // namespace qm
