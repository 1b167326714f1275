#include "report/ReportFill.h"

#include "report/Aggregate.h"
#include "report/ChartDrawing.h"
#include "report/ChineseConverter.h"
#include "report/EvalContext.h"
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
    FillContext(const CompiledReport& compiled, const FillEnvironment& env) : compiled_(compiled), env_(env) {}

    QVariant field(const QString& dataset, const QString& field) const override
    {
        ReportDataset* d = lookup(dataset);
        return d ? d->value(field) : QVariant();
    }
    QVariant variable(const QString& name) const override
    {
        return env_.variables ? env_.variables->value(name) : QVariant();
    }
    QVariant aggregate(AggregateKind kind, const QString& dataset, const QString& field) const override
    {
        const QString key = AggregateKey(dataset, field);
        const bool iterated = iterated_.contains(dataset.toCaseFolded());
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
    QDateTime now() const override { return env_.now; }
    const ChineseConverter& chineseConverter() const override
    {
        return env_.converter ? *env_.converter : ChineseConverter::unchanged();
    }

    ReportDataset* lookup(const QString& name) const
    {
        const QString key = name.toCaseFolded();
        auto it = cache_.constFind(key);
        if (it != cache_.cend())
            return *it;
        ReportDataset* d = env_.dataset ? env_.dataset(name) : nullptr;
        // Bands printed before the rows (the note's header in the page
        // header) read the first row; every run starts there again.
        if (d)
            d->first();
        cache_.insert(key, d);
        return d;
    }

    // A row of the dataset was printed: it counts in the running and group totals.
    void accumulate(const ReportDataset& dataset)
    {
        const auto it = compiled_.aggregateFields.constFind(dataset.name().toCaseFolded());
        if (it == compiled_.aggregateFields.cend())
            return;
        for (const QString& field : *it) {
            const QString key = AggregateKey(dataset.name(), field);
            const QVariant v = dataset.value(field);
            running[key].add(v);
            for (Aggregates& g : groups)
                g[key].add(v);
        }
    }
    void markIterated(const QString& dataset) { iterated_.insert(dataset.toCaseFolded()); }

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
        auto it = whole_.constFind(key);
        if (it != whole_.cend())
            return *it;
        Aggregate acc;
        if (ReportDataset* d = lookup(dataset)) {
            const int saved = d->position();
            for (bool ok = d->first(); ok; ok = d->next())
                acc.add(d->value(field));
            d->seek(saved);
        }
        return *whole_.insert(key, acc);
    }

    const CompiledReport& compiled_;
    const FillEnvironment& env_;
    mutable QHash<QString, ReportDataset*> cache_;
    mutable QHash<QString, Aggregate> whole_;
    QSet<QString> iterated_;
};

class PageRun {
public:
    PageRun(CompiledReport& compiled, const FillEnvironment& env, const FillRequest& request)
        : compiled_(compiled), env_(env), request_(request), ctx_(compiled, env)
    {
        ctx_.copy = request.copyName;
        ctx_.totalPageCount = request.totalPages;
    }

    FillResult run()
    {
        for (CompiledPage& cp : compiled_.pages) {
            if (stopped_)
                break;
            runPage(cp);
        }
        result_.pages = pageNo_;
        result_.stopped = stopped_;
        return result_;
    }

private:
    // ------------------------------------------------------------ pages

    void runPage(CompiledPage& cp)
    {
        cp_ = &cp;
        const ReportPage& page = *cp.page;
        pageSize_ = page.pageSize();
        footerHeight_ = 0;
        for (CompiledBand* f : cp.pageFooters)
            footerHeight_ += f->band->height;
        for (const FillSection& s : cp.sections) {
            if (!s.master->band->dataset.isEmpty())
                ctx_.markIterated(s.master->band->dataset);
            for (CompiledBand* d : s.details)
                if (!d->band->dataset.isEmpty())
                    ctx_.markIterated(d->band->dataset);
        }
        firstOfTemplatePage_ = true;
        startPage();
        if (stopped_)
            return;
        for (FillSection& section : cp.sections) {
            if (stopped_)
                return;
            runSection(section);
        }
        for (CompiledBand* summary : cp.summaries) {
            if (stopped_)
                return;
            place(*summary, AggregateScope::Running);
        }
        finishPage();
    }

    void startPage()
    {
        if (pageNo_ >= request_.pageLimit) {
            stopped_ = true;
            result_.tooManyPages = true;
            return;
        }
        ++pageNo_;
        ctx_.page = pageNo_;
        const ReportPage& page = *cp_->page;
        if (request_.sink) {
            current_.items.clear();
            current_.size = pageSize_;
            current_.orientation = page.orientation;
            current_.copyName = request_.copyName;
            current_.copyIndex = request_.copyIndex;
            current_.pageNumber = pageNo_;
            current_.pageCount = request_.totalPages;
            current_.background = cp_->background;
            current_.printBackground = page.printBackground;
            current_.printerOffset = QPointF(page.printerOffsetX, page.printerOffsetY);
        }
        y_ = page.marginTop;
        limit_ = pageSize_.height() - page.marginBottom - footerHeight_;
        rowsOnPage_ = 0;
        const bool first = firstOfTemplatePage_;
        firstOfTemplatePage_ = false;
        for (CompiledBand* band : cp_->top) {
            const BandKind kind = band->band->kind;
            if (kind == BandKind::ReportTitle && !first)
                continue;
            if (kind == BandKind::ColumnHeader && !first && !band->band->reprintHeader)
                continue;
            emitBand(*band, y_, AggregateScope::Whole);
            y_ += band->band->height;
        }
        // The open groups of the section being printed say what they are again.
        if (!first && section_) {
            for (int level = 0; level < openLevels_; ++level) {
                CompiledBand* header = section_->groupHeaders[level];
                if (header->band->reprintHeader) {
                    emitBand(*header, y_, AggregateScope::Whole);
                    y_ += header->band->height;
                }
            }
        }
        pageTop_ = y_;
        flowEmpty_ = true;
    }

    void finishPage()
    {
        const ReportPage& page = *cp_->page;
        double fy = pageSize_.height() - page.marginBottom - footerHeight_;
        for (CompiledBand* footer : cp_->pageFooters) {
            emitBand(*footer, fy, AggregateScope::Running);
            fy += footer->band->height;
        }
        for (CompiledBand* overlay : cp_->overlays)
            emitBand(*overlay, page.marginTop, AggregateScope::Whole);
        if (request_.sink && !stopped_) {
            if (!request_.sink->addPage(current_))
                stopped_ = true;
            current_.items.clear();
        }
    }

    void newPage()
    {
        finishPage();
        if (!stopped_)
            startPage();
    }

    double freshSpace() const { return limit_ - pageTop_; }
    bool fits(double height) const { return y_ + height <= limit_ + 1e-6; }

    // A band in the flow: on this page when it fits, else on the next; a band
    // taller than a whole page prints on a page of its own rather than never.
    void place(CompiledBand& band, AggregateScope scope, bool blank = false)
    {
        if (stopped_)
            return;
        const double h = band.band->height;
        if (!fits(h) && !flowEmpty_)
            newPage();
        if (stopped_)
            return;
        emitBand(band, y_, scope, blank);
        y_ += h;
        flowEmpty_ = false;
    }

    void emitBand(CompiledBand& band, double top, AggregateScope scope, bool blank = false)
    {
        if (!request_.sink)
            return;
        ctx_.scope = scope;
        const QPointF origin(cp_->page->marginLeft, top);
        for (CompiledObject& object : band.objects) {
            if (!object.object->isVisible())
                continue;
            AppendObjectPrimitives(object, origin, ctx_, env_, blank, current_.items, &result_.warnings);
        }
    }

    // ------------------------------------------------------------ data

    QVariant groupValue(const FillSection& s, int level)
    {
        const Expression& e = s.groupHeaders[level]->group;
        return e.isValid() ? e.evaluate(ctx_) : QVariant();
    }

    void openGroups(FillSection& s, int from, const QVariantList& values, bool firstRow)
    {
        for (int level = from; level < int(s.groupHeaders.size()); ++level) {
            CompiledBand& header = *s.groupHeaders[level];
            ctx_.groups[level].clear();
            groupValues_[level] = values[level];
            if (header.band->startNewPage && !firstRow && !flowEmpty_)
                newPage();
            if (header.band->keepTogether && !flowEmpty_) {
                const double need = groupHeight(s, level);
                if (!fits(need) && need <= freshSpace())
                    newPage();
            }
            openLevels_ = level + 1;
            place(header, AggregateScope::Whole);
            firstRow = false;
        }
        ctx_.line = 0;
    }

    // Header, rows and footer of the group starting at the current row (details not counted).
    double groupHeight(FillSection& s, int level)
    {
        ReportDataset* ds = dataset_;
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
                same = value::Compare(groupValue(s, l), groupValues_[l]) == 0;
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
                ctx_.groupLevel = l;
                place(*s.groupFooters[footerIndex], AggregateScope::Group);
                ctx_.groupLevel = -1;
            }
            openLevels_ = l;
        }
    }

    // Fixed-line forms: blank rows up to the band's count, as far as the page holds them.
    void padRows(FillSection& s)
    {
        const int wanted = s.master->band->fillToRows;
        while (!stopped_ && wanted > 0 && rowsOnPage_ < wanted && fits(s.master->band->height)) {
            place(*s.master, AggregateScope::Running, true);
            ++rowsOnPage_;
        }
    }

    void printDetails(FillSection& s)
    {
        for (CompiledBand* detail : s.details) {
            ReportDataset* dd = ctx_.lookup(detail->band->dataset);
            if (!dd) {
                warnMissing(detail->band->dataset);
                continue;
            }
            const DatasetLink* link = nullptr;
            for (const DatasetLink& l : env_.links)
                if (l.detail.compare(dd->name(), Qt::CaseInsensitive) == 0
                    && l.master.compare(dataset_ ? dataset_->name() : QString(), Qt::CaseInsensitive) == 0)
                    link = &l;
            const QVariant key = link && dataset_ ? dataset_->value(link->masterField) : QVariant();
            const int masterLine = ctx_.line;
            int detailLine = 0;
            for (bool ok = dd->first(); ok && !stopped_; ok = dd->next()) {
                if (link && value::Compare(dd->value(link->detailField), key) != 0)
                    continue;
                ctx_.line = ++detailLine;
                ctx_.accumulate(*dd);
                place(*detail, AggregateScope::Running);
            }
            ctx_.line = masterLine;
        }
    }

    void warnMissing(const QString& name)
    {
        const QString text = QStringLiteral("找不到数据集“%1”").arg(name);
        if (!result_.warnings.contains(text))
            result_.warnings.append(text);
    }

    void runSection(FillSection& s)
    {
        section_ = &s;
        const ReportBand& master = *s.master->band;
        dataset_ = nullptr;
        int rows = 1; // a master band without a dataset prints once
        if (!master.dataset.isEmpty()) {
            dataset_ = ctx_.lookup(master.dataset);
            if (!dataset_)
                warnMissing(master.dataset);
            rows = dataset_ ? dataset_->rowCount() : 0;
        }
        const int levels = int(s.groupHeaders.size());
        ctx_.groups.assign(levels, Aggregates());
        groupValues_ = QVariantList(levels);
        openLevels_ = 0;
        rowsOnPage_ = 0;
        ctx_.line = 0;

        for (int r = 0; r < rows && !stopped_; ++r) {
            if (dataset_)
                dataset_->seek(r);
            QVariantList values(levels);
            for (int l = 0; l < levels; ++l)
                values[l] = groupValue(s, l);
            int changed = r == 0 ? 0 : levels;
            for (int l = 0; l < levels && changed == levels; ++l)
                if (value::Compare(values[l], groupValues_[l]) != 0)
                    changed = l;
            if (r > 0 && changed < levels) {
                dataset_->seek(r - 1);
                // A group that starts on a page of its own leaves a finished form behind.
                if (s.groupHeaders[changed]->band->startNewPage)
                    padRows(s);
                closeGroups(s, changed);
                dataset_->seek(r);
            }
            if (changed < levels)
                openGroups(s, changed, values, r == 0);
            if (stopped_)
                break;

            if (r > 0 && master.startNewPage && !flowEmpty_)
                newPage();
            if (master.fillToRows > 0 && rowsOnPage_ >= master.fillToRows)
                newPage();
            if (master.keepTogether && !s.details.empty() && !flowEmpty_) {
                // Only a rough measure: the master row and the page's room.
                const double need = master.height + detailHeight(s);
                if (!fits(need) && need <= freshSpace())
                    newPage();
            }
            ctx_.line = ctx_.line + 1;
            if (dataset_)
                ctx_.accumulate(*dataset_);
            place(*s.master, AggregateScope::Running);
            ++rowsOnPage_;
            printDetails(s);
        }
        if (stopped_)
            return;
        padRows(s);
        if (dataset_ && rows > 0)
            dataset_->seek(rows - 1);
        if (rows > 0)
            closeGroups(s, 0);
        section_ = nullptr;
        openLevels_ = 0;
    }

    double detailHeight(FillSection& s)
    {
        double height = 0;
        for (CompiledBand* detail : s.details) {
            ReportDataset* dd = ctx_.lookup(detail->band->dataset);
            if (!dd)
                continue;
            const int saved = dd->position();
            const DatasetLink* link = nullptr;
            for (const DatasetLink& l : env_.links)
                if (l.detail.compare(dd->name(), Qt::CaseInsensitive) == 0)
                    link = &l;
            const QVariant key = link && dataset_ ? dataset_->value(link->masterField) : QVariant();
            for (bool ok = dd->first(); ok; ok = dd->next())
                if (!link || value::Compare(dd->value(link->detailField), key) == 0)
                    height += detail->band->height;
            dd->seek(saved);
        }
        return height;
    }

    CompiledReport& compiled_;
    const FillEnvironment& env_;
    const FillRequest& request_;
    FillContext ctx_;
    FillResult result_;
    PreparedPage current_;

    CompiledPage* cp_ = nullptr;
    FillSection* section_ = nullptr;
    ReportDataset* dataset_ = nullptr;
    QVariantList groupValues_;
    int openLevels_ = 0;
    QSizeF pageSize_;
    double footerHeight_ = 0;
    double y_ = 0;
    double limit_ = 0;
    double pageTop_ = 0;
    bool flowEmpty_ = true;
    bool firstOfTemplatePage_ = true;
    int rowsOnPage_ = 0;
    int pageNo_ = 0;
    bool stopped_ = false;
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
