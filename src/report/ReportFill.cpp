#include "report/ReportFill.h"

#include "report/Aggregate.h"
#include "report/ChartDrawing.h"
#include "report/ChineseConverter.h"
#include "report/EvalContext.h"
#include "report/PagePainter.h"
#include "report/ReportDataset.h"
#include "report/ReportObjects.h"
#include "report/ReportValue.h"
#include "report/ReportVariables.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace qm::report {

namespace {

// Evaluates literal-only templates without any data.
class SimpleEvalContextless : public EvalContext {
public:
    QVariant field(const QString&, const QString&) const override { return {}; }
    QVariant variable(const QString&) const override { return {}; }
    QVariant aggregate(AggregateKind, const QString&, const QString&) const override { return {}; }
};

// A word in large red letters across the middle of a page: a void note can
// be told from a valid one at a glance. Upright, so that its text reads back
// from a PDF as the word.
PagePrimitive StampAcross(const QSizeF& page, const QString& word)
{
    const double glyph = std::min(page.width(), page.height()) * 0.3; // mm
    const QSizeF box(glyph * (word.size() + 0.6), glyph * 1.6);
    const QRectF rect(QPointF((page.width() - box.width()) / 2, (page.height() - box.height()) / 2), box);
    PagePrimitive p = PagePrimitive::makeText(rect, word, PageFont{QString(), glyph / 25.4 * 72, true});
    p.objectName = QStringLiteral("Stamp");
    p.color = QColor(220, 0, 0, 150);
    p.hAlign = HAlign::Center;
    p.vAlign = VAlign::Center;
    p.wordWrap = false;
    return p;
}

QString AggregateKey(const QString& dataset, const QString& field)
{
    return dataset.toCaseFolded() + QChar(0x1f) + field.toCaseFolded();
}

// A value written as "[expression]" (the way the designer writes it), or as
// a bare expression. Text around the brackets makes it a text template.
Expression CompileValue(const QString& source, bool* isText, QStringList* warnings, const QString& objectName)
{
    *isText = false;
    const QString text = source.trimmed();
    if (text.isEmpty())
        return {};
    ExpressionError error;
    const TextTemplate parsed = TextTemplate::parse(text, &error);
    if (parsed.isValid() && parsed.segments().size() == 1 && parsed.segments().front().expression.isValid())
        return parsed.segments().front().expression;
    if (!text.contains(u'[')) {
        Expression bare = Expression::parse(text, &error);
        if (bare.isValid())
            return bare;
        warnings->append(QStringLiteral("%1：表达式错误（%2）").arg(objectName, error.message));
        return {};
    }
    if (!parsed.isValid())
        warnings->append(QStringLiteral("%1：表达式错误（%2）").arg(objectName, error.message));
    *isText = true;
    return {};
}

QImage DecodePicture(const QByteArray& bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    return image;
}

void CollectAggregates(const Expression& e, QHash<QString, QList<QString>>& into)
{
    e.any([&](const ExprNode& node) {
        if (node.kind == ExprNode::Kind::Aggregate) {
            QList<QString>& fields = into[node.dataset.toCaseFolded()];
            if (!fields.contains(node.name, Qt::CaseInsensitive))
                fields.append(node.name);
        }
        return false;
    });
}

void CollectAggregates(const TextTemplate& t, QHash<QString, QList<QString>>& into)
{
    for (const TextTemplate::Segment& s : t.segments())
        if (s.expression.isValid())
            CollectAggregates(s.expression, into);
}

CompiledObject CompileObject(const ReportObject& object, CompiledReport& report)
{
    CompiledObject c;
    c.object = &object;
    auto parseText = [&](const QString& text) {
        ExpressionError error;
        c.text = TextTemplate::parse(text, &error);
        if (!c.text.isValid())
            report.warnings.append(QStringLiteral("%1：表达式错误（%2）").arg(object.name(), error.message));
        if (!c.text.isValid() || c.text.isConstant()) {
            // A malformed text prints as it was typed, so the author sees what to fix.
            c.constant = true;
            c.constantText = c.text.isValid() ? c.text.evaluate(SimpleEvalContextless()) : text;
        }
        report.usesTotalPages = report.usesTotalPages || c.text.usesTotalPages();
        CollectAggregates(c.text, report.aggregateFields);
    };
    if (auto* text = dynamic_cast<const TextObject*>(&object)) {
        c.kind = ObjectKind::Text;
        if (text->plainText) {
            c.constant = true;
            c.constantText = text->text;
        } else {
            parseText(text->text);
        }
    } else if (auto* picture = dynamic_cast<const PictureObject*>(&object)) {
        c.kind = ObjectKind::Picture;
        if (picture->source == PictureSource::Embedded) {
            c.image = DecodePicture(picture->data);
        } else if (picture->source == PictureSource::File) {
            QFile file(picture->file);
            if (file.open(QIODevice::ReadOnly))
                c.image = DecodePicture(file.readAll());
            else if (!picture->file.isEmpty())
                report.warnings.append(QStringLiteral("%1：图片文件无法打开（%2）").arg(object.name(), picture->file));
        } else {
            c.value = CompileValue(picture->field, &c.valueIsText, &report.warnings, object.name());
            c.valueIsText = false; // a picture comes from one field, never from text
        }
    } else if (dynamic_cast<const LineObject*>(&object)) {
        c.kind = ObjectKind::Line;
    } else if (dynamic_cast<const RectangleObject*>(&object)) {
        c.kind = ObjectKind::Rectangle;
    } else if (auto* barcode = dynamic_cast<const BarcodeObject*>(&object)) {
        c.kind = ObjectKind::Barcode;
        parseText(barcode->expression);
    } else if (auto* check = dynamic_cast<const CheckBoxObject*>(&object)) {
        c.kind = ObjectKind::CheckBox;
        c.value = CompileValue(check->expression, &c.valueIsText, &report.warnings, object.name());
        if (c.valueIsText)
            parseText(check->expression);
        else if (c.value.isValid()) {
            CollectAggregates(c.value, report.aggregateFields);
            report.usesTotalPages = report.usesTotalPages || c.value.usesTotalPages();
        }
    } else if (dynamic_cast<const ChartObject*>(&object)) {
        c.kind = ObjectKind::Chart;
    } else {
        c.object = nullptr; // unknown kinds are kept in the file but never drawn
    }
    if (c.kind == ObjectKind::Picture && c.value.isValid())
        CollectAggregates(c.value, report.aggregateFields);
    return c;
}

} // namespace

std::unique_ptr<CompiledReport> CompiledReport::compile(const ReportTemplate& report)
{
    auto compiled = std::make_unique<CompiledReport>();
    compiled->report = &report;
    for (const auto& page : report.pages()) {
        CompiledPage cp;
        cp.page = page.get();
        if (!page->backgroundData.isEmpty())
            cp.background = DecodePicture(page->backgroundData);
        else if (!page->backgroundFile.isEmpty()) {
            QFile file(page->backgroundFile);
            if (file.open(QIODevice::ReadOnly))
                cp.background = DecodePicture(file.readAll());
        }
        std::vector<CompiledBand*> pendingHeaders;
        FillSection* current = nullptr;
        for (const auto& band : page->bands()) {
            if (!band->visible)
                continue;
            auto cb = std::make_unique<CompiledBand>();
            cb->band = band.get();
            for (const auto& object : band->objects()) {
                CompiledObject co = CompileObject(*object, *compiled);
                if (co.object)
                    cb->objects.push_back(std::move(co));
            }
            if (band->kind == BandKind::GroupHeader) {
                bool isText = false;
                cb->group = CompileValue(band->groupExpression, &isText, &compiled->warnings, band->name);
                if (isText || !cb->group.isValid())
                    compiled->warnings.append(QStringLiteral("%1：分组条件无效").arg(band->name));
            }
            CompiledBand* raw = cb.get();
            cp.bands.push_back(std::move(cb));
            switch (band->kind) {
            case BandKind::ReportTitle:
            case BandKind::PageHeader:
            case BandKind::ColumnHeader: cp.top.push_back(raw); break;
            case BandKind::PageFooter: cp.pageFooters.push_back(raw); break;
            case BandKind::ReportSummary: cp.summaries.push_back(raw); break;
            case BandKind::Overlay: cp.overlays.push_back(raw); break;
            case BandKind::GroupHeader:
                pendingHeaders.push_back(raw);
                current = nullptr;
                break;
            case BandKind::MasterData:
                cp.sections.push_back(FillSection{pendingHeaders, raw, {}, {}});
                pendingHeaders.clear();
                current = &cp.sections.back();
                break;
            case BandKind::DetailData:
                if (current)
                    current->details.push_back(raw);
                else
                    compiled->warnings.append(QStringLiteral("%1：明细数据带前没有主数据带").arg(band->name));
                break;
            case BandKind::GroupFooter:
                if (current && current->groupFooters.size() < current->groupHeaders.size())
                    current->groupFooters.push_back(raw);
                else
                    compiled->warnings.append(QStringLiteral("%1：分组页脚没有对应的分组页眉").arg(band->name));
                break;
            }
        }
        if (!pendingHeaders.empty())
            compiled->warnings.append(QStringLiteral("%1：分组页眉后没有主数据带").arg(page->name));
        compiled->pages.push_back(std::move(cp));
    }
    return compiled;
}

namespace {

using Aggregates = QHash<QString, Aggregate>;

// Where SUM and its kin look while a band is printed: bands printed ahead of
// the rows (titles, headers, overlays) see the whole dataset, data bands,
// page footers and summaries see the rows printed so far, group footers the
// rows of their group.
enum class AggregateScope { Whole, Running, Group };

class FillContext : public EvalContext {
public:
    FillContext(const CompiledReport& compiled, const FillEnvironment& env) : m_compiled(compiled), m_env(env) {}

    QVariant field(const QString& dataset, const QString& field) const override
    {
        ReportDataset* d = lookup(dataset);
        return d ? d->value(field) : QVariant();
    }
    QVariant variable(const QString& name) const override
    {
        return m_env.variables ? m_env.variables->value(name) : QVariant();
    }
    QVariant aggregate(AggregateKind kind, const QString& dataset, const QString& field) const override
    {
        const QString key = AggregateKey(dataset, field);
        const bool iterated = m_iterated.contains(lookup(dataset));
        if (iterated && scope == AggregateScope::Group && groupLevel >= 0 && groupLevel < int(groups.size()))
            return groups[groupLevel].value(key).result(kind);
        if (iterated && scope != AggregateScope::Whole)
            return running.value(key).result(kind);
        return whole(dataset, field, key).result(kind);
    }
    int pageNumber() const override { return page; }
    int totalPages() const override { return totalPageCount > 0 ? totalPageCount : page; }
    int lineNumber() const override { return line; }
    QString copyName() const override { return copy; }
    QDateTime now() const override { return m_env.now; }
    const ChineseConverter& chineseConverter() const override
    {
        return m_env.converter ? *m_env.converter : ChineseConverter::unchanged();
    }

    ReportDataset* lookup(const QString& name) const
    {
        const QString key = name.toCaseFolded();
        auto it = m_cache.constFind(key);
        if (it != m_cache.cend())
            return *it;
        ReportDataset* d = m_env.dataset ? m_env.dataset(name) : nullptr;
        // Bands printed before the rows (the note's header in the page
        // header) read the first row; every run starts there again.
        if (d)
            d->first();
        m_cache.insert(key, d);
        return d;
    }

    // A row of the dataset was printed: it counts in the running and group
    // totals of every name the template gives it ("FSaleXSD_Report.fhrbb_kh"
    // for the dataset handed over as "fhrbb_kh").
    void accumulate(const ReportDataset& dataset)
    {
        auto it = m_totalled.constFind(&dataset);
        if (it == m_totalled.cend()) {
            QList<std::pair<QString, QString>> keys; // aggregate key, field
            for (auto a = m_compiled.aggregateFields.cbegin(); a != m_compiled.aggregateFields.cend(); ++a)
                if (lookup(a.key()) == &dataset)
                    for (const QString& field : a.value())
                        keys.append({AggregateKey(a.key(), field), field});
            it = m_totalled.insert(&dataset, keys);
        }
        for (const auto& [key, field] : *it) {
            const QVariant v = dataset.value(field);
            running[key].add(v);
            for (Aggregates& g : groups)
                g[key].add(v);
        }
    }
    void markIterated(const QString& dataset)
    {
        if (const ReportDataset* d = lookup(dataset))
            m_iterated.insert(d);
    }

    int page = 1;
    int totalPageCount = 0;
    int line = 0;
    QString copy;
    AggregateScope scope = AggregateScope::Whole;
    int groupLevel = -1;
    Aggregates running;
    std::vector<Aggregates> groups;

private:
    const Aggregate& whole(const QString& dataset, const QString& field, const QString& key) const
    {
        auto it = m_whole.constFind(key);
        if (it != m_whole.cend())
            return *it;
        Aggregate acc;
        if (ReportDataset* d = lookup(dataset)) {
            const int saved = d->position();
            for (bool ok = d->first(); ok; ok = d->next())
                acc.add(d->value(field));
            d->seek(saved);
        }
        return *m_whole.insert(key, acc);
    }

    const CompiledReport& m_compiled;
    const FillEnvironment& m_env;
    mutable QHash<QString, ReportDataset*> m_cache;
    mutable QHash<QString, Aggregate> m_whole;
    QSet<const ReportDataset*> m_iterated;
    QHash<const ReportDataset*, QList<std::pair<QString, QString>>> m_totalled;
};

class PageRun {
public:
    PageRun(CompiledReport& compiled, const FillEnvironment& env, const FillRequest& request)
        : m_compiled(compiled), m_env(env), m_request(request), m_ctx(compiled, env)
    {
        m_ctx.copy = request.copyName;
        m_ctx.totalPageCount = request.totalPages;
    }

    FillResult run()
    {
        for (CompiledPage& cp : m_compiled.pages) {
            if (m_stopped)
                break;
            runPage(cp);
        }
        m_result.pages = m_pageNo;
        m_result.stopped = m_stopped;
        return m_result;
    }

private:
    // ------------------------------------------------------------ pages

    void runPage(CompiledPage& cp)
    {
        m_cp = &cp;
        const ReportPage& page = *cp.page;
        m_pageSize = page.pageSize();
        m_footerHeight = 0;
        for (CompiledBand* f : cp.pageFooters)
            m_footerHeight += f->band->height;
        for (const FillSection& s : cp.sections) {
            if (!s.master->band->dataset.isEmpty())
                m_ctx.markIterated(s.master->band->dataset);
            for (CompiledBand* d : s.details)
                if (!d->band->dataset.isEmpty())
                    m_ctx.markIterated(d->band->dataset);
        }
        m_firstOfTemplatePage = true;
        startPage();
        if (m_stopped)
            return;
        for (FillSection& section : cp.sections) {
            if (m_stopped)
                return;
            runSection(section);
        }
        for (CompiledBand* summary : cp.summaries) {
            if (m_stopped)
                return;
            place(*summary, AggregateScope::Running);
        }
        finishPage();
    }

    void startPage()
    {
        if (m_pageNo >= m_request.pageLimit) {
            m_stopped = true;
            m_result.tooManyPages = true;
            return;
        }
        ++m_pageNo;
        m_ctx.page = m_pageNo;
        const ReportPage& page = *m_cp->page;
        if (m_request.sink) {
            m_current.items.clear();
            m_current.size = m_pageSize;
            m_current.orientation = page.orientation;
            m_current.copyName = m_request.copyName;
            m_current.copyIndex = m_request.copyIndex;
            m_current.pageNumber = m_pageNo;
            m_current.pageCount = m_request.totalPages;
            m_current.background = m_cp->background;
            m_current.printBackground = page.printBackground;
            m_current.printerOffset = QPointF(page.printerOffsetX, page.printerOffsetY);
        }
        m_y = page.marginTop;
        m_limit = m_pageSize.height() - page.marginBottom - m_footerHeight;
        m_rowsOnPage = 0;
        const bool first = m_firstOfTemplatePage;
        m_firstOfTemplatePage = false;
        for (CompiledBand* band : m_cp->top) {
            const BandKind kind = band->band->kind;
            if (kind == BandKind::ReportTitle && !first)
                continue;
            if (kind == BandKind::ColumnHeader && !first && !band->band->reprintHeader)
                continue;
            emitBand(*band, m_y, AggregateScope::Whole);
            m_y += band->band->height;
        }
        // The open groups of the section being printed say what they are again.
        if (!first && m_section) {
            for (int level = 0; level < m_openLevels; ++level) {
                CompiledBand* header = m_section->groupHeaders[level];
                if (header->band->reprintHeader) {
                    emitBand(*header, m_y, AggregateScope::Whole);
                    m_y += header->band->height;
                }
            }
        }
        m_pageTop = m_y;
        m_flowEmpty = true;
    }

    void finishPage()
    {
        const ReportPage& page = *m_cp->page;
        double fy = m_pageSize.height() - page.marginBottom - m_footerHeight;
        for (CompiledBand* footer : m_cp->pageFooters) {
            emitBand(*footer, fy, AggregateScope::Running);
            fy += footer->band->height;
        }
        for (CompiledBand* overlay : m_cp->overlays)
            emitBand(*overlay, page.marginTop, AggregateScope::Whole);
        if (!m_env.stamp.isEmpty())
            m_current.items.push_back(StampAcross(m_pageSize, m_env.stamp));
        if (m_request.sink && !m_stopped) {
            if (!m_request.sink->addPage(m_current))
                m_stopped = true;
            m_current.items.clear();
        }
    }

    void newPage()
    {
        finishPage();
        if (!m_stopped)
            startPage();
    }

    double freshSpace() const { return m_limit - m_pageTop; }
    bool fits(double height) const { return m_y + height <= m_limit + 1e-6; }

    // A band in the flow: on this page when it fits, else on the next; a band
    // taller than a whole page prints on a page of its own rather than never.
    void place(CompiledBand& band, AggregateScope scope, bool blank = false)
    {
        if (m_stopped)
            return;
        const double h = band.band->height;
        if (!fits(h) && !m_flowEmpty)
            newPage();
        if (m_stopped)
            return;
        emitBand(band, m_y, scope, blank);
        m_y += h;
        m_flowEmpty = false;
    }

    void emitBand(CompiledBand& band, double top, AggregateScope scope, bool blank = false)
    {
        if (!m_request.sink)
            return;
        m_ctx.scope = scope;
        const QPointF origin(m_cp->page->marginLeft, top);
        for (CompiledObject& object : band.objects) {
            if (!object.object->isVisible())
                continue;
            AppendObjectPrimitives(object, origin, m_ctx, m_env, blank, m_current.items, &m_result.warnings);
        }
    }

    // ------------------------------------------------------------ data

    QVariant groupValue(const FillSection& s, int level)
    {
        const Expression& e = s.groupHeaders[level]->group;
        return e.isValid() ? e.evaluate(m_ctx) : QVariant();
    }

    void openGroups(FillSection& s, int from, const QVariantList& values, bool firstRow)
    {
        for (int level = from; level < int(s.groupHeaders.size()); ++level) {
            CompiledBand& header = *s.groupHeaders[level];
            m_ctx.groups[level].clear();
            m_groupValues[level] = values[level];
            if (header.band->startNewPage && !firstRow && !m_flowEmpty)
                newPage();
            if (header.band->keepTogether && !m_flowEmpty) {
                const double need = groupHeight(s, level);
                if (!fits(need) && need <= freshSpace())
                    newPage();
            }
            m_openLevels = level + 1;
            place(header, AggregateScope::Whole);
            firstRow = false;
        }
        m_ctx.line = 0;
    }

    // Header, rows and footer of the group starting at the current row (details not counted).
    double groupHeight(FillSection& s, int level)
    {
        ReportDataset* ds = m_dataset;
        double height = s.groupHeaders[level]->band->height;
        if (level < int(s.groupFooters.size()))
            height += s.groupFooters[s.groupFooters.size() - 1 - level]->band->height;
        if (!ds)
            return height + s.master->band->height;
        const int start = ds->position();
        int rows = 0;
        for (int r = start; r < ds->rowCount(); ++r) {
            ds->seek(r);
            bool same = true;
            for (int l = 0; l <= level && same; ++l)
                same = value::Compare(groupValue(s, l), m_groupValues[l]) == 0;
            if (!same)
                break;
            ++rows;
        }
        ds->seek(start);
        return height + rows * s.master->band->height;
    }

    // The footers of the groups from the innermost down to level, printed
    // while the last row of the group is current.
    void closeGroups(FillSection& s, int level)
    {
        const int levels = int(s.groupHeaders.size());
        for (int l = levels - 1; l >= level; --l) {
            const int footerIndex = levels - 1 - l;
            if (footerIndex < int(s.groupFooters.size())) {
                m_ctx.groupLevel = l;
                place(*s.groupFooters[footerIndex], AggregateScope::Group);
                m_ctx.groupLevel = -1;
            }
            m_openLevels = l;
        }
    }

    // Fixed-line forms: blank rows up to the band's count, as far as the page holds them.
    void padRows(FillSection& s)
    {
        const int wanted = s.master->band->fillToRows;
        while (!m_stopped && wanted > 0 && m_rowsOnPage < wanted && fits(s.master->band->height)) {
            place(*s.master, AggregateScope::Running, true);
            ++m_rowsOnPage;
        }
    }

    void printDetails(FillSection& s)
    {
        for (CompiledBand* detail : s.details) {
            ReportDataset* dd = m_ctx.lookup(detail->band->dataset);
            if (!dd) {
                warnMissing(detail->band->dataset);
                continue;
            }
            const DatasetLink* link = nullptr;
            for (const DatasetLink& l : m_env.links)
                if (l.detail.compare(dd->name(), Qt::CaseInsensitive) == 0
                    && l.master.compare(m_dataset ? m_dataset->name() : QString(), Qt::CaseInsensitive) == 0)
                    link = &l;
            const QVariant key = link && m_dataset ? m_dataset->value(link->masterField) : QVariant();
            const int masterLine = m_ctx.line;
            int detailLine = 0;
            for (bool ok = dd->first(); ok && !m_stopped; ok = dd->next()) {
                if (link && value::Compare(dd->value(link->detailField), key) != 0)
                    continue;
                m_ctx.line = ++detailLine;
                m_ctx.accumulate(*dd);
                place(*detail, AggregateScope::Running);
            }
            m_ctx.line = masterLine;
        }
    }

    void warnMissing(const QString& name)
    {
        const QString text = QStringLiteral("找不到数据集“%1”").arg(name);
        if (!m_result.warnings.contains(text))
            m_result.warnings.append(text);
    }

    void runSection(FillSection& s)
    {
        m_section = &s;
        const ReportBand& master = *s.master->band;
        m_dataset = nullptr;
        int rows = 1; // a master band without a dataset prints once
        if (!master.dataset.isEmpty()) {
            m_dataset = m_ctx.lookup(master.dataset);
            if (!m_dataset)
                warnMissing(master.dataset);
            rows = m_dataset ? m_dataset->rowCount() : 0;
        }
        const int levels = int(s.groupHeaders.size());
        m_ctx.groups.assign(levels, Aggregates());
        m_groupValues = QVariantList(levels);
        m_openLevels = 0;
        m_rowsOnPage = 0;
        m_ctx.line = 0;

        for (int r = 0; r < rows && !m_stopped; ++r) {
            if (m_dataset)
                m_dataset->seek(r);
            QVariantList values(levels);
            for (int l = 0; l < levels; ++l)
                values[l] = groupValue(s, l);
            int changed = r == 0 ? 0 : levels;
            for (int l = 0; l < levels && changed == levels; ++l)
                if (value::Compare(values[l], m_groupValues[l]) != 0)
                    changed = l;
            if (r > 0 && changed < levels) {
                m_dataset->seek(r - 1);
                // A group that starts on a page of its own leaves a finished form behind.
                if (s.groupHeaders[changed]->band->startNewPage)
                    padRows(s);
                closeGroups(s, changed);
                m_dataset->seek(r);
            }
            if (changed < levels)
                openGroups(s, changed, values, r == 0);
            if (m_stopped)
                break;

            if (r > 0 && master.startNewPage && !m_flowEmpty)
                newPage();
            if (master.fillToRows > 0 && m_rowsOnPage >= master.fillToRows)
                newPage();
            if (master.keepTogether && !s.details.empty() && !m_flowEmpty) {
                // Only a rough measure: the master row and the page's room.
                const double need = master.height + detailHeight(s);
                if (!fits(need) && need <= freshSpace())
                    newPage();
            }
            m_ctx.line = m_ctx.line + 1;
            if (m_dataset)
                m_ctx.accumulate(*m_dataset);
            place(*s.master, AggregateScope::Running);
            ++m_rowsOnPage;
            printDetails(s);
        }
        if (m_stopped)
            return;
        padRows(s);
        if (m_dataset && rows > 0)
            m_dataset->seek(rows - 1);
        if (rows > 0)
            closeGroups(s, 0);
        m_section = nullptr;
        m_openLevels = 0;
    }

    double detailHeight(FillSection& s)
    {
        double height = 0;
        for (CompiledBand* detail : s.details) {
            ReportDataset* dd = m_ctx.lookup(detail->band->dataset);
            if (!dd)
                continue;
            const int saved = dd->position();
            const DatasetLink* link = nullptr;
            for (const DatasetLink& l : m_env.links)
                if (l.detail.compare(dd->name(), Qt::CaseInsensitive) == 0)
                    link = &l;
            const QVariant key = link && m_dataset ? m_dataset->value(link->masterField) : QVariant();
            for (bool ok = dd->first(); ok; ok = dd->next())
                if (!link || value::Compare(dd->value(link->detailField), key) == 0)
                    height += detail->band->height;
            dd->seek(saved);
        }
        return height;
    }

    CompiledReport& m_compiled;
    const FillEnvironment& m_env;
    const FillRequest& m_request;
    FillContext m_ctx;
    FillResult m_result;
    PreparedPage m_current;

    CompiledPage* m_cp = nullptr;
    FillSection* m_section = nullptr;
    ReportDataset* m_dataset = nullptr;
    QVariantList m_groupValues;
    int m_openLevels = 0;
    QSizeF m_pageSize;
    double m_footerHeight = 0;
    double m_y = 0;
    double m_limit = 0;
    double m_pageTop = 0;
    bool m_flowEmpty = true;
    bool m_firstOfTemplatePage = true;
    int m_rowsOnPage = 0;
    int m_pageNo = 0;
    bool m_stopped = false;
};

PagePen PenOf(double width, const QColor& color, LineStyle style)
{
    return PagePen{width, color, style};
}

} // namespace

FillResult RunFill(CompiledReport& compiled, const FillEnvironment& environment, const FillRequest& request)
{
    PageRun run(compiled, environment, request);
    FillResult result = run.run();
    return result;
}

void AppendObjectPrimitives(CompiledObject& c, const QPointF& origin, const EvalContext& ctx,
                            const FillEnvironment& env, bool blankRow, std::vector<PagePrimitive>& out,
                            QStringList* warnings)
{
    const ReportObject& object = *c.object;
    const QRectF rect = object.rect().translated(origin);
    switch (c.kind) {
    case ObjectKind::Text: {
        const auto& t = static_cast<const TextObject&>(object);
        unsigned char borders = NoBorder;
        if (t.borderLeft)
            borders |= BorderLeft;
        if (t.borderTop)
            borders |= BorderTop;
        if (t.borderRight)
            borders |= BorderRight;
        if (t.borderBottom)
            borders |= BorderBottom;
        QString text;
        if (!blankRow)
            text = c.constant ? c.constantText : c.text.evaluate(ctx, t.displayFormat);
        if (text.isEmpty() && borders == NoBorder && t.fillColor.alpha() == 0)
            return;
        PagePrimitive p = PagePrimitive::makeText(rect, text, PageFont{t.fontFamily, t.fontSize, t.fontBold, t.fontItalic, t.fontUnderline});
        p.objectName = object.name();
        p.color = t.fontColor;
        p.hAlign = t.horizontalAlignment;
        p.vAlign = t.verticalAlignment;
        p.wordWrap = t.wordWrap;
        p.rotation = t.rotation;
        p.borders = borders;
        p.pen = PenOf(t.borderWidth, t.borderColor, t.borderStyle);
        p.fill = t.fillColor;
        if (!text.isEmpty()) {
            // Every text shows whole: smaller, then wrapped, and marked when
            // even that leaves it larger than its box.
            const PagePainter::TextFit fit = PagePainter::fitText(p, t.minFontSize);
            p.font.pointSize = fit.pointSize;
            p.wordWrap = fit.wordWrap;
            p.overflowed = fit.overflowed;
        }
        out.push_back(std::move(p));
        return;
    }
    case ObjectKind::Line: {
        const auto& l = static_cast<const LineObject&>(object);
        PagePrimitive p = PagePrimitive::makeLine(rect.topLeft(), rect.bottomRight(), PenOf(l.lineWidth, l.lineColor, l.lineStyle));
        p.objectName = object.name();
        out.push_back(std::move(p));
        return;
    }
    case ObjectKind::Rectangle: {
        const auto& r = static_cast<const RectangleObject&>(object);
        PagePrimitive p = PagePrimitive::makeRect(rect, PenOf(r.lineWidth, r.lineColor, r.lineStyle), r.fillColor);
        p.cornerRadius = r.cornerRadius;
        p.objectName = object.name();
        out.push_back(std::move(p));
        return;
    }
    default: break;
    }
    if (blankRow)
        return;

    switch (c.kind) {
    case ObjectKind::Picture: {
        const auto& pic = static_cast<const PictureObject&>(object);
        QImage image = c.image;
        if (pic.source == PictureSource::Field) {
            if (!c.value.isValid())
                return;
            const QVariant v = c.value.evaluate(ctx);
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
            if (bytes.isEmpty())
                return;
            if (bytes != c.lastBytes) {
                c.lastBytes = bytes;
                c.lastImage = DecodePicture(bytes);
            }
            image = c.lastImage;
        }
        if (image.isNull())
            return;
        PagePrimitive p = PagePrimitive::makePicture(rect, image, pic.scaling);
        p.objectName = object.name();
        out.push_back(std::move(p));
        return;
    }
    case ObjectKind::Barcode: {
        const auto& b = static_cast<const BarcodeObject&>(object);
        const QString data = c.constant ? c.constantText : c.text.evaluate(ctx);
        if (data.trimmed().isEmpty())
            return;
        if (!c.hasBarcode || data != c.lastCode) {
            c.lastCode = data;
            c.lastBarcode = MakeBarcode(b.barcodeKind, data, rect.size(), b.showText, b.color);
            c.hasBarcode = true;
            if (!c.lastBarcode.error.isEmpty() && warnings) {
                const QString text = QStringLiteral("%1：%2").arg(object.name(), c.lastBarcode.error);
                if (!warnings->contains(text))
                    warnings->append(text);
            }
        }
        for (PagePrimitive& p : PlaceBarcode(c.lastBarcode, rect, b.color, object.name()))
            out.push_back(std::move(p));
        return;
    }
    case ObjectKind::CheckBox: {
        const auto& cb = static_cast<const CheckBoxObject&>(object);
        bool checked = false;
        if (c.valueIsText)
            checked = value::IsTrue(c.text.evaluate(ctx));
        else if (c.value.isValid())
            checked = value::IsTrue(c.value.evaluate(ctx));
        PagePrimitive p;
        p.kind = PagePrimitive::Kind::CheckBox;
        p.rect = rect;
        p.checked = checked;
        p.checkStyle = cb.checkStyle;
        p.showFrame = cb.showFrame;
        p.pen = PagePen{0.2, cb.lineColor, LineStyle::Solid};
        p.objectName = object.name();
        out.push_back(std::move(p));
        return;
    }
    case ObjectKind::Chart: {
        const auto& chart = static_cast<const ChartObject&>(object);
        ChartRequest request{chart.chartKind, chart.title, chart.showLegend, {}, {}, rect};
        QStringList& categories = request.categories;
        QList<double>& values = request.values;
        if (env.dataset) {
            if (ReportDataset* d = env.dataset(chart.dataset)) {
                const int saved = d->position();
                for (bool ok = d->first(); ok; ok = d->next()) {
                    categories.append(value::ToText(d->value(chart.categoryField)));
                    values.append(value::ToNumber(d->value(chart.valueField)));
                }
                d->seek(saved);
            }
        }
        PagePrimitive p = DrawChart(request);
        p.objectName = object.name();
        out.push_back(std::move(p));
        return;
    }
    default: return;
    }
}

} // namespace qm::report
