/*
 * Tests NotePrintData, whose prepare reads a stored note for a request. It fills three datasets
 * (lines, client info, company) and sets report variables for the line count, the payment ticks
 * and the debt figures. It returns an error text or nothing. The batch test checks that
 * NotePrintBatch gives each note the same datasets and variables as preparing it alone. It reads
 * the notes in chunks and hands each one out through take.
 */
#include "PrintingFixture.h"

#include "printing/NotePrintBatch.h"
#include "printing/NotePrintData.h"
#include "report/ReportDataset.h"
#include "report/ReportVariables.h"

#include <gtest/gtest.h>

namespace qm::test {

namespace {

class NotePrintDataTest : public PrintingTest {};

TEST_P(NotePrintDataTest, DatasetsReadTheStoredNoteInLineOrder)
{
    // Three lines; the middle one has no product code and serves as a text line.
    storeNote(QStringLiteral("XS-1"), {{"CP1", "螺丝", "先"}, {"", "说明行", ""}, {"CP2", "螺母", "后"}});
    report::ReportVariables variables;
    NotePrintData data(db());
    // prepare returns an error message only on failure, so no value means the note was read.
    EXPECT_FALSE(data.prepare(request(QStringLiteral("XS-1")), variables).has_value());
    EXPECT_EQ(data.logSubject(), QStringLiteral("[送货开单] 单号：XS-1"));

    report::ReportDataset& lines = *data.xsReport();
    EXPECT_EQ(lines.name(), QStringLiteral("FSaleXSD.XSReport"));
    ASSERT_EQ(lines.rowCount(), 3);
    for (const char* field : {"A.bz", "B.bz", "A.sid", "B.sid", "clientname", "itemname"})
        EXPECT_GE(lines.fieldIndex(QLatin1String(field)), 0) << field;
    QStringList names;
    for (lines.first(); !lines.atEnd(); lines.next())
        names << lines.value(QStringLiteral("itemname")).toString() + lines.value(QStringLiteral("B.Bz")).toString();
    EXPECT_EQ(names, QStringList({"螺丝先", "说明行", "螺母后"}));
    lines.first();
    // A.bz is the header remark, which the first line row carries too.
    EXPECT_EQ(lines.value(QStringLiteral("A.bz")).toString(), QStringLiteral("头备注"));

    data.clientInfo()->first();
    EXPECT_EQ(data.clientInfo()->name(), QStringLiteral("FSaleXSD.TempClientInfo"));
    EXPECT_EQ(data.clientInfo()->value(QStringLiteral("Citys")).toString(), QStringLiteral("西湖区"));
    EXPECT_EQ(data.company()->name(), QStringLiteral("DM1.Rmd_CpInfo"));
    EXPECT_EQ(data.company()->rowCount(), 1);

    // 件数 counts only the lines that carry a product code.
    EXPECT_EQ(variables.value(QStringLiteral("件数")).toInt(), 2);
    // The same variables object is reused, so a count of 0 shows that prepare overwrites the
    // earlier value of 2 rather than keeping it.
    storeNote(QStringLiteral("XS-2"), {{"", "运费", ""}, {"", "包装", ""}});
    NotePrintData none(db());
    none.prepare(request(QStringLiteral("XS-2")), variables);
    EXPECT_EQ(variables.value(QStringLiteral("件数")).toInt(), 0);

    // A note without lines prints nothing.
    storeNote(QStringLiteral("XS-3"), {});
    NotePrintData empty(db());
    // A note with no lines fails with this message instead of printing an empty form.
    EXPECT_EQ(empty.prepare(request(QStringLiteral("XS-3")), variables), QStringLiteral("表记录为空，操作无效！"));
}

TEST_P(NotePrintDataTest, PaymentTermsTickCashOrMonthly)
{
    // Surrounding spaces still tick cash. A combined text ticks neither box, and so does an empty
    // one.
    const QList<QPair<const char*, QPair<bool, bool>>> cases = {
        {"现金", {true, false}}, {"  现金 ", {true, false}}, {"月结", {false, true}},
        {"现金月结", {false, false}}, {"", {false, false}}};
    int n = 0;
    for (const auto& [terms, ticks] : cases) {
        const QString code = QStringLiteral("XS-%1").arg(++n);
        storeNote(code, {{"CP1", "螺丝", ""}}, QString::fromUtf8(terms));
        report::ReportVariables variables;
        NotePrintData(db()).prepare(request(code), variables);
        EXPECT_EQ(variables.value(QStringLiteral("现金")).toString(), ticks.first ? QStringLiteral("√") : QString())
            << terms;
        EXPECT_EQ(variables.value(QStringLiteral("月结")).toString(), ticks.second ? QStringLiteral("√") : QString())
            << terms;
        // An unticked box is a null value, not an empty string.
        EXPECT_EQ(variables.value(QStringLiteral("现金")).isNull(), !ticks.first) << terms;
    }
}

TEST_P(NotePrintDataTest, DebtsCountEarlierUnpaidNotesOfTheCustomer)
{
    // KH0001 gets a credit limit of 100 and an opening balance of 50.
    db().exec(QStringLiteral("UPDATE Client SET Credit = 100, fBeginMoney = 50 WHERE code = 'KH0001'"));
    const auto note = [this](const QString& code, double receivable, double received, int paid, int isVoid) {
        storeNote(code, {{"CP1", "螺丝", ""}});
        // The unpaid amount is stored as receivable minus received, so XS-3 owes 70.
        db().exec(QStringLiteral("UPDATE Xsfh SET fYSMoney = ?, fYFMoney = ?, fWSMoney = ?, sk = ?, zf = ? WHERE code = ?"),
                  {receivable, received, receivable - received, paid, isVoid, code});
    };
    note(QStringLiteral("XS-1"), 30, 0, 0, 0);
    note(QStringLiteral("XS-2"), 20, 0, 0, 0);
    note(QStringLiteral("XS-P"), 500, 0, -1, 0); // paid
    note(QStringLiteral("XS-V"), 600, 0, 0, -1); // void
    note(QStringLiteral("XS-3"), 80, 10, 0, 0);  // the note printed
    note(QStringLiteral("XS-4"), 1000, 0, 0, 0); // entered later

    report::ReportVariables variables;
    NotePrintData(db()).prepare(request(QStringLiteral("XS-3")), variables);
    // The earlier debt is 50 + 30 (XS-1) + 20 (XS-2) = 100. The paid and void notes are left out,
    // and so is XS-4, entered after XS-3. The total debt adds XS-3's own 70, giving 170.
    EXPECT_DOUBLE_EQ(variables.value(QStringLiteral("上次欠款")).toDouble(), 100);
    EXPECT_DOUBLE_EQ(variables.value(QStringLiteral("累计欠款")).toDouble(), 170);

    // Without its counter the note is compared with every other note.
    NotePrintRequest unsaved = request(QStringLiteral("XS-3"));
    // A counter of 0 makes the later XS-4 count too: 50 + 30 + 20 + 1000 = 1100, and 1170 with
    // XS-3's 70.
    unsaved.header.setRaw(QStringLiteral("sid"), 0);
    NotePrintData(db()).prepare(unsaved, variables);
    EXPECT_DOUBLE_EQ(variables.value(QStringLiteral("上次欠款")).toDouble(), 1100);
    EXPECT_DOUBLE_EQ(variables.value(QStringLiteral("累计欠款")).toDouble(), 1170);

    // A customer without a credit limit shows no figures, not those of the note before.
    db().exec(QStringLiteral("UPDATE Client SET Credit = 0"));
    NotePrintData(db()).prepare(request(QStringLiteral("XS-3")), variables);
    EXPECT_TRUE(variables.value(QStringLiteral("上次欠款")).isNull());
    EXPECT_TRUE(variables.value(QStringLiteral("累计欠款")).isNull());
}

// Every field of every row, to compare two datasets.
QStringList RowsOf(report::ReportDataset* d)
{
    QStringList rows;
    if (!d)
        return rows;
    rows << d->fieldNames().join(QLatin1Char('|'));
    for (d->first(); !d->atEnd(); d->next()) {
        QStringList values;
        for (const QString& f : d->fieldNames())
            values << d->value(f).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

TEST_P(NotePrintDataTest, BatchGivesEachNoteWhatItsOwnPrintGives)
{
    db().exec(QStringLiteral("UPDATE Client SET Credit = 100, fBeginMoney = 50 WHERE code = 'KH0001'"));
    // KH0002 has credit 500 and opening balance 7. KH0003 has no credit limit, so its notes should
    // show no debt figures.
    db().exec(QStringLiteral("INSERT INTO Client (code, name, flags, Zones, Credit, fBeginMoney) VALUES "
                             "('KH0002', '东方电器', -1, '江苏', 500, 7), ('KH0003', '无额度', -1, '上海', 0, 9)"));
    // Notes of three customers one after another, paid, void, one stored
    // under its customer's code in other letters, one without lines, one of
    // text lines only.
    struct Note {
        const char* code;
        const char* clientCode;
        const char* clientName;
        double receivable, received;
        int paid, isVoid;
        // A positive count gives lines with product codes, 0 gives no lines, and a negative count
        // gives that many text-only lines. Exactly three lines switches the terms to 月结.
        int lines;
    };
    const Note notes[] = {
        {"XS-01", "KH0001", "华联五金", 30, 0, 0, 0, 2},  {"XS-02", "KH0002", "东方电器", 40, 5, 0, 0, 1},
        {"XS-03", "KH0001", "华联五金", 20, 0, -1, 0, 1}, {"XS-04", "kh0001", "华联五金", 11, 1, 0, 0, 3},
        {"XS-05", "KH0003", "无额度", 70, 0, 0, 0, 1},    {"XS-06", "KH0001", "华联五金", 600, 0, 0, -1, 1},
        {"XS-07", "KH0002", "东方电器", 25, 0, 0, 0, 1},  {"XS-08", "KH0001", "华联五金", 80, 10, 0, 0, 0},
        {"XS-09", "KH0001", "华联五金", 9, 0, 0, 0, -1},  {"XS-10", "KH0002", "东方电器", 13, 0, 0, 0, 2},
        {"XS-11", "KH0001", "华联五金", 3, 0, 0, 0, 1},
    };
    for (const Note& n : notes) {
        QList<QStringList> lines;
        for (int i = 0; i < std::abs(n.lines); ++i)
            lines << QStringList{n.lines < 0 ? QString() : QStringLiteral("CP%1").arg(i), QStringLiteral("货%1").arg(i), ""};
        storeNote(QLatin1String(n.code), lines, n.lines == 3 ? QStringLiteral("月结") : QStringLiteral("现金"));
        db().exec(QStringLiteral("UPDATE Xsfh SET clientcode = ?, clientname = ?, fYSMoney = ?, fYFMoney = ?, "
                                 "fWSMoney = ?, sk = ?, zf = ? WHERE code = ?"),
                  {QString::fromUtf8(n.clientCode), QString::fromUtf8(n.clientName), n.receivable, n.received,
                   n.receivable - n.received, n.paid, n.isVoid, QLatin1String(n.code)});
    }

    // A batch that leaves notes out between its own, with a number gone.
    const QStringList batchCodes = {"XS-02", "XS-03", "XS-04", "XS-05", "XS-06", "XS-08",
                                    "XS-09", "XS-10", "XS-11", "XS-GONE"};
    // The batch covers every listed code, including XS-GONE, which is never stored.
    NotePrintBatch batch(db(), QStringLiteral("批量打印"), batchCodes);
    batch.read(batchCodes.mid(0, 4));
    for (const QString& code : batchCodes) {
        // The first four codes are read before the loop. The rest are read only on reaching XS-06,
        // so each note is taken after its own chunk has been read.
        if (code == batchCodes.at(4))
            batch.read(batchCodes.mid(4)); // read in two chunks
        report::ReportVariables own;
        NotePrintData single(db());
        const auto stored = NotePrintData::requestForStoredNote(db(), code, QStringLiteral("批量打印"));
        // A note is printable when a stored request exists and prepare returns no error. XS-GONE
        // has no request and XS-08 has no lines, and take must refuse exactly these.
        const bool printable = stored && !single.prepare(*stored, own);

        report::ReportVariables batched;
        NotePrintData fromBatch(db());
        ASSERT_EQ(batch.take(code, fromBatch, batched), printable) << qPrintable(code);
        if (!printable)
            continue;
        EXPECT_EQ(fromBatch.logSubject(), single.logSubject());
        for (const char* v : {"件数", "现金", "月结", "上次欠款", "累计欠款"}) {
            const QVariant a = own.value(QString::fromUtf8(v)), b = batched.value(QString::fromUtf8(v));
            EXPECT_EQ(a.isNull(), b.isNull()) << qPrintable(code) << v;
            EXPECT_EQ(a.toString(), b.toString()) << qPrintable(code) << v;
        }
        EXPECT_EQ(RowsOf(fromBatch.xsReport()), RowsOf(single.xsReport())) << qPrintable(code);
        EXPECT_EQ(RowsOf(fromBatch.clientInfo()), RowsOf(single.clientInfo())) << qPrintable(code);
        EXPECT_EQ(RowsOf(fromBatch.company()), RowsOf(single.company())) << qPrintable(code);
    }
    // Spot figures: XS-11 owes after 01, 04 (other letters), 08 and 09 (50 + 30 + 10 + 70 + 9).
    report::ReportVariables variables;
    NotePrintData again(db());
    // A batch of XS-11 alone, so the debt comes from its own read. XS-03 is paid, XS-06 is void,
    // and the other customers' notes are not counted. XS-04 counts even though its code is stored
    // in lower case.
    NotePrintBatch alone(db(), QStringLiteral("批量打印"), {"XS-11"});
    alone.read({"XS-11"});
    ASSERT_TRUE(alone.take(QStringLiteral("XS-11"), again, variables));
    EXPECT_DOUBLE_EQ(variables.value(QStringLiteral("上次欠款")).toDouble(), 169);
}

} // namespace

QM_ON_BOTH_ENGINES(NotePrintDataTest);

} // namespace qm::test
