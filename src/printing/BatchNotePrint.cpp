#include "printing/BatchNotePrint.h"

#include "notes/NoteFinder.h"
#include "printing/NotePrintBatch.h"
#include "printing/NotePrintData.h"
#include "printing/NotePrintSettings.h"
#include "printing/TemplateAdjust.h"
#include "report/ReportDataset.h"
#include "report/ReportEngine.h"
#include "report/ReportBand.h"
#include "report/ReportObjects.h"
#include "report/ReportPage.h"
#include "report/ReportTemplate.h"
#include "report/ReportVariables.h"
#include "store/Database.h"
#include "store/SessionSettings.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace qm {

namespace {

// Numbers compare as text, byte by byte, whatever the server's locale.
QString codeAsText(Database& db)
{
    return db.dialect().isPostgres() ? QStringLiteral("a.code COLLATE \"C\"") : QStringLiteral("a.code");
}

} // namespace

std::optional<BatchNoteSelection::Refusal> BatchNoteSelection::refusal() const
{
    if (mode == Mode::Range) {
        if (from.trimmed().isEmpty())
            return Refusal{QStringLiteral("请输入起始编号。"), Box::From};
        if (to.trimmed().isEmpty())
            return Refusal{QStringLiteral("请输入结束编号。"), Box::To};
        return std::nullopt;
    }
    if (ChosenNoteNumbers(list).isEmpty())
        return Refusal{QStringLiteral("请指定筛选编号。"), Box::List};
    return std::nullopt;
}

QStringList SelectBatchNotes(Database& db, const BatchNoteSelection& selection)
{
    const QString head = QStringLiteral("SELECT a.code FROM Xsfh a WHERE EXISTS "
                                        "(SELECT 1 FROM Xsfh_Content b WHERE b.mainform = a.code) AND ");
    QStringList codes;
    const auto read = [&](const QString& condition, const QVariantList& params) {
        QSqlQuery q = db.query(head + condition + QStringLiteral(" ORDER BY ") + codeAsText(db), params);
        while (q.next())
            codes << q.value(0).toString();
    };
    if (selection.mode == BatchNoteSelection::Mode::Range) {
        read(codeAsText(db) + QStringLiteral(" BETWEEN ? AND ?"), {selection.from.trimmed(), selection.to.trimmed()});
        return codes;
    }
    QStringList chosen = ChosenNoteNumbers(selection.list);
    chosen.removeDuplicates();
    for (int i = 0; i < chosen.size(); i += kInListChunk) {
        const QStringList chunk = chosen.mid(i, kInListChunk);
        const QVariantList bound(chunk.begin(), chunk.end());
        read(QStringLiteral("a.code IN (%1)").arg(Placeholders(int(chunk.size()))), bound);
    }
    // A list prints in the order it was given.
    QHash<QString, int> place;
    for (int i = 0; i < chosen.size(); ++i)
        place.insert(chosen[i].trimmed().toCaseFolded(), i);
    std::stable_sort(codes.begin(), codes.end(), [&place](const QString& a, const QString& b) {
        return place.value(a.toCaseFolded(), INT_MAX) < place.value(b.toCaseFolded(), INT_MAX);
    });
    return codes;
}

bool AppendBatchNotes(Database& db, report::ReportEngine& engine, report::ReportVariables& variables,
                      const QStringList& codes, bool hidePrices, report::PageSink& sink, QString* error)
{
    engine.setVariables(&variables);
    if (hidePrices && engine.reportTemplate())
        HidePrices(*engine.reportTemplate(), variables);
    NotePrintBatch batch(db, QStringLiteral("批量打印"), codes);
    for (int i = 0; i < codes.size(); i += kInListChunk) {
        const QStringList chunk = codes.mid(i, kInListChunk);
        batch.read(chunk);
        for (const QString& code : chunk) {
            NotePrintData data(db);
            if (!batch.take(code, data, variables))
                continue; // deleted by another seat since it was selected, or no lines left
            // The previous debt is each note's own; without prices it stays empty.
            if (hidePrices)
                variables.set(QStringLiteral("上次欠款"), QVariant());
            data.attachTo(engine);
            const bool filled = engine.appendPages(sink);
            engine.clearDatasets();
            if (!filled) {
                if (error)
                    *error = sink.errorText().isEmpty() ? engine.warnings().value(0) : sink.errorText();
                return false;
            }
        }
    }
    return true;
}

QString BatchPrintLogSubject(const QStringList& codes)
{
    return QStringLiteral("[批量打印] 单号：") + codes.join(QLatin1Char(','));
}

QStringList MarkBatchPrinted(Database& db, const SessionSettings& settings, const QStringList& codes,
                             const QString& operatorName, const QDateTime& now)
{
    if (!NotePrintSettings::fromSession(settings).markPrinted)
        return {};
    QStringList marked;
    Transaction transaction(db);
    for (int i = 0; i < codes.size(); i += kInListChunk) {
        const QStringList chunk = codes.mid(i, kInListChunk);
        const QVariantList bound(chunk.begin(), chunk.end());
        // Read at this moment: another seat may have made a note void since.
        QSqlQuery q = db.query(
            QStringLiteral("SELECT code FROM Xsfh WHERE zf = 0 AND code IN (%1)").arg(Placeholders(int(chunk.size()))),
            bound);
        QStringList live;
        while (q.next())
            live << q.value(0).toString();
        QVariantList params{operatorName, db.dialect().toDb(now)};
        params += bound;
        db.exec(QStringLiteral("UPDATE Xsfh SET dy = -1, dyman = ?, dyrq = ? WHERE zf = 0 AND code IN (%1)")
                    .arg(Placeholders(int(chunk.size()))),
                params);
        marked += live;
    }
    transaction.commit();
    return marked;
}

void PrepareBlankForms(report::ReportTemplate& report, report::ReportVariables& variables, bool printNumbers)
{
    for (const char* name : {"DetailNotes", "SumMoneyN", "SumMoneyC", "TheHK", "TheSK"})
        if (auto* text = report.findObjectAs<report::TextObject>(QLatin1String(name)))
            text->text.clear();
    if (auto* barcode = report.findObjectAs<report::BarcodeObject>(QStringLiteral("BarCode")))
        barcode->expression.clear();
    // The rows of lines keep their cells and print nothing in them: not even
    // the line number of the one row a form is made of.
    for (const auto& page : report.pages())
        for (const auto& band : page->bands()) {
            if (band->kind != report::BandKind::MasterData && band->kind != report::BandKind::DetailData)
                continue;
            for (const auto& object : band->objects())
                if (auto* text = dynamic_cast<report::TextObject*>(object.get()); text && !text->plainText)
                    if (text->text.contains(u'['))
                        text->text.clear();
        }
    variables.set(QStringLiteral("上次欠款"), QVariant());
    if (!printNumbers)
        if (auto* number = report.findObjectAs<report::TextObject>(QStringLiteral("FBillNo"))) {
            number->text = QStringLiteral("NO．");
            number->plainText = true;
        }
}

bool AppendBlankForms(Database& db, report::ReportEngine& engine, const QList<QVariantMap>& rows,
                      report::PageSink& sink, QString* error)
{
    const std::unique_ptr<report::MemoryDataset> company =
        NotePrintData::readDataset(QStringLiteral("DM1.Rmd_CpInfo"), db, QStringLiteral("SELECT * FROM Company"));
    for (const QVariantMap& row : rows) {
        // Each form from a dataset of its one row, so every number starts a
        // form of its own whatever the template's bands do with several rows.
        auto form = std::make_unique<report::MemoryDataset>(
            report::MemoryDataset::fromMaps(QStringLiteral("FSaleXSD.XSReport"), {row}));
        engine.setDataset(form.get());
        engine.setDataset(company.get());
        const bool filled = engine.appendPages(sink);
        engine.clearDatasets();
        if (!filled) {
            if (error)
                *error = sink.errorText().isEmpty() ? engine.warnings().value(0) : sink.errorText();
            return false;
        }
    }
    return true;
}

QString NotesJobTitle(const QStringList& codes)
{
    constexpr int Named = 5;
    const QString named = QStringLiteral("送货单 ") + codes.mid(0, Named).join(QLatin1Char(','));
    return codes.size() > Named ? named + QStringLiteral(" 等%1张").arg(codes.size()) : named;
}

QString BlankFormsLogSubject(const QStringList& codes)
{
    if (codes.value(0).isEmpty())
        return QStringLiteral("[打印空白单据] 共%1张").arg(codes.size());
    return QStringLiteral("[打印空白单据] 单号：") + codes.join(QLatin1Char(','));
}

} // namespace qm
