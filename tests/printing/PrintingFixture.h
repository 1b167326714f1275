#pragma once

#include "printing/NotePrintData.h"
#include "printing/ui/NotePrinting.h"
#include "report/ReportEngine.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "store/Database.h"
#include "store/DataStore.h"
#include "store/Settings.h"
#include "support/WindowTest.h"

#include <QDir>
#include <QProcess>

namespace qm::test {

// A note template small enough to read in a test: the title, the number,
// the maker, the copy-colour text, and per line the name with its remark,
// quantity, price and amount.
inline QByteArray NoteTemplateJson(const QString& title = QStringLiteral("[公司名称]"),
                                   const QString& titleGeometry = QStringLiteral("\"left\": 0, \"top\": 0, \"width\": 60, \"height\": 8"),
                                   bool background = false)
{
    const QString json = QStringLiteral(R"({
  "format": "quillmark-report", "version": 1, "title": "t",
  "pages": [{
    "name": "Page1", "paperWidth": 150, "paperHeight": 100 %3,
    "bands": [
      {"kind": "pageHeader", "name": "PageHeader1", "height": 20, "objects": [
        {"kind": "text", "name": "Memo1", %2, "text": "%1", "fontSize": 6, "fontColor": "#ff0000", "visible": false},
        {"kind": "text", "name": "FBillNo", "left": 0, "top": 10, "width": 60, "height": 5,
         "text": "NO:[FSaleXSD.XSReport.\"code\"]"},
        {"kind": "text", "name": "UserName", "left": 70, "top": 10, "width": 30, "height": 5,
         "text": "[FSaleXSD.XSReport.\"username\"]"},
        {"kind": "text", "name": "Overlay", "left": 110, "top": 0, "width": 5, "height": 20, "text": "[联色说明]",
         "horizontalAlignment": "right"}
      ]},
      {"kind": "masterData", "name": "MasterData1", "height": 6, "dataset": "FSaleXSD.XSReport", "objects": [
        {"kind": "text", "name": "LineName", "left": 0, "top": 0, "width": 50, "height": 6,
         "text": "[FSaleXSD.XSReport.\"itemname\"]/[FSaleXSD.XSReport.\"B.Bz\"]"},
        {"kind": "text", "name": "Qty", "left": 50, "top": 0, "width": 20, "height": 6, "text": "[FSaleXSD.XSReport.\"countt\"]"},
        {"kind": "text", "name": "Price", "left": 70, "top": 0, "width": 20, "height": 6, "text": "[FSaleXSD.XSReport.\"price\"]"},
        {"kind": "text", "name": "Money", "left": 90, "top": 0, "width": 20, "height": 6, "text": "[FSaleXSD.XSReport.\"money\"]"}
      ]},
      {"kind": "pageFooter", "name": "PageFooter1", "height": 8, "objects": [
        {"kind": "text", "name": "SumMoneyN", "left": 0, "top": 0, "width": 40, "height": 6, "text": "[SUM([FSaleXSD.XSReport.\"money\"])]"},
        {"kind": "text", "name": "TheHK", "left": 40, "top": 0, "width": 40, "height": 6, "text": "[上次欠款]"}
      ]}
    ]
  }]
})")
                             .arg(QString(title).replace(QLatin1Char('"'), QStringLiteral("\\\"")), titleGeometry,
                                  background ? QStringLiteral(", \"backgroundFile\": \"form.jpg\"") : QString());
    return json.toUtf8();
}

// A store and services on one engine with a template database of its own
// templates (the shipped rows removed) and a printing service whose
// printer, previews and chooser the test drives.
class PrintingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(store->folder().configFolder());
        templateDb = DataStore::openTemplateDatabase(store->templateDatabasePath());
        templateDb->exec(QStringLiteral("DELETE FROM ReportInfo"));
        db().exec(QStringLiteral("INSERT INTO Client (code, name, flags, Zones, City, Citys, MobilPhone) VALUES "
                                 "('KH0001', '华联五金', -1, '浙江', '杭州', '西湖区', '13800000000')"));
        printing = std::make_unique<NotePrinting>(*services);
        printing->setPrintTarget([this](QWidget*, report::ReportEngine& engine, const PrinterSetup& setup) {
            ++printed;
            lastSetup = setup;
            lastTemplate.reset(new report::ReportTemplate(*engine.reportTemplate()));
            for (const char* v : {"件数", "现金", "月结", "上次欠款", "累计欠款", "公司名称"})
                lastVariables.insert(QString::fromUtf8(v), engine.variables().value(QString::fromUtf8(v)));
            return printerAccepts;
        });
    }
    void TearDown() override
    {
        printing.reset();
        templateDb.reset();
        WindowTest::TearDown();
    }

    Database& db() { return services->db(); }

    int addTemplate(const QString& className, const QString& name, bool isDefault,
                    const QByteArray& content = NoteTemplateJson())
    {
        templateDb->exec(QStringLiteral("INSERT INTO ReportInfo (A_ClassName, A_ReportName, A_ReportContent, A_Default, "
                                        "A_Memo) VALUES (?, ?, ?, ?, ?)"),
                         {className, name, content, isDefault ? QStringLiteral("1") : QString(), QStringLiteral("〖2等分〗")});
        return templateDb->scalar(QStringLiteral("SELECT MAX(A_ID) FROM ReportInfo")).toInt();
    }
    QString defaultOf(const QString& className)
    {
        return templateDb->scalar(QStringLiteral("SELECT A_ReportName FROM ReportInfo WHERE A_ClassName = ? AND "
                                                 "A_Default = '1'"),
                                  {className})
            .toString();
    }

    // A stored note of KH0001 with lines (item code, name, remark).
    void storeNote(const QString& code, const QList<QStringList>& lines, const QString& payment = QStringLiteral("现金"),
                   bool isVoid = false)
    {
        db().exec(QStringLiteral("INSERT INTO Xsfh (code, clientcode, clientname, contactman, payment, username, bz, "
                                 "orderdate, dy, sk, zf, fYSMoney, fYFMoney, fWSMoney) VALUES (?, 'KH0001', '华联五金', "
                                 "'李四', ?, '王五', '头备注', ?, 0, 0, ?, 3, 0, 3)"),
                  {code, payment, db().dialect().toDb(QDateTime(QDate(2026, 12, 1), QTime(9, 0))), isVoid ? -1 : 0});
        for (const QStringList& l : lines)
            db().exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemcode, itemname, bz, countt, price, money) "
                                     "VALUES (?, ?, ?, ?, 2, 1.5, 3)"),
                      {code, l.value(0), l.value(1), l.value(2)});
    }

    // What the note window hands over for a stored note.
    NotePrintRequest request(const QString& code)
    {
        auto r = NotePrintData::requestForStoredNote(db(), code, QStringLiteral("送货开单"));
        EXPECT_TRUE(r.has_value());
        return r.value_or(NotePrintRequest{});
    }

    void setSetting(int id, const QString& value)
    {
        // Straight into the table: a test also stores what the settings
        // window would refuse ("x" for a printer position).
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM DataBaseInfo WHERE ID = ?"), {id}).toInt() > 0)
            db().exec(QStringLiteral("UPDATE DataBaseInfo SET A_Value = ? WHERE ID = ?"), {value, id});
        else
            db().exec(QStringLiteral("INSERT INTO DataBaseInfo (ID, A_Value) VALUES (?, ?)"), {id, value});
        services->settings().refresh(id, value);
    }

    int logLines(const QString& text)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM SysLog WHERE A_Act = '打印' AND A_ActLog = ?"), {text})
            .toInt();
    }
    bool isPrinted(const QString& code)
    {
        return db().scalar(QStringLiteral("SELECT dy FROM Xsfh WHERE code = ?"), {code}).toInt() != 0;
    }

    std::unique_ptr<Database> templateDb;
    std::unique_ptr<NotePrinting> printing;
    int printed = 0;
    bool printerAccepts = true;
    PrinterSetup lastSetup;
    std::unique_ptr<report::ReportTemplate> lastTemplate;
    QHash<QString, QVariant> lastVariables;
};

} // namespace qm::test
