#include "report/ui/ReportPreview.h"

#include "report/PagePainter.h"
#include "report/PageRenderers.h"
#include "report/ui/PrinterOutput.h"
#include "report/ReportEngine.h"
#include "report/ReportUnits.h"
#include "report/TableExport.h"
#include "core/Prompter.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace qm::report {

namespace {

constexpr double ThumbnailDpi = 20;

void Tell(Prompter& prompter, QWidget* parent, const QString& text, Prompter::Icon icon)
{
    Prompter::Message m;
    m.text = text;
    m.caption = QStringLiteral("提示");
    m.icon = icon;
    prompter.ask(parent, m);
}

double ScreenPixelsPerMm(const QWidget* w)
{
    const double dpi = w && w->logicalDpiX() > 0 ? w->logicalDpiX() : ScreenDpi;
    return dpi / MmPerInch;
}

struct ExportFormat {
    const char* word;
    const char* caption;
    const char* filter;
};

constexpr ExportFormat Formats[] = {
    {"pdf", "PDF 文件", "PDF 文件 (*.pdf)"},
    {"png", "图片 (PNG)", "PNG 图片 (*.png)"},
    {"xlsx", "Excel 文件", "Excel 文件 (*.xlsx)"},
    {"csv", "CSV 文件", "CSV 文件 (*.csv)"},
    {"html", "网页 (HTML)", "网页文件 (*.html *.htm)"},
};

const ExportFormat* FormatOf(const QString& word)
{
    for (const ExportFormat& f : Formats)
        if (word == QLatin1String(f.word))
            return &f;
    return nullptr;
}

bool RunSink(PageSink& sink, const std::vector<PreparedPage>& pages, QString* error)
{
    bool ok = sink.begin();
    for (size_t i = 0; ok && i < pages.size(); ++i)
        ok = sink.addPage(pages[i]);
    const bool finished = sink.finish();
    if ((!ok || !finished) && error)
        *error = sink.errorText();
    return ok && finished;
}

} // namespace

PrinterChoice ChoosePrinterByPosition(int position, const QStringList& installed)
{
    PrinterChoice choice;
    if (position >= 2 && position - 2 < installed.size()) {
        choice.printerName = installed[position - 2];
        choice.position = position;
    } else if (position == 0 || position == 1) {
        choice.position = position;
    } else {
        choice.position = 1;
        choice.fellBack = true;
    }
    return choice;
}

PrinterChoice ChoosePrinterByPosition(int position)
{
    return ChoosePrinterByPosition(position, QPrinterInfo::availablePrinterNames());
}

// ---------------------------------------------------------------- page widget

PreviewPageWidget::PreviewPageWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPage"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PreviewPageWidget::setPage(const PreparedPage* page, double pixelsPerMm)
{
    page_ = page;
    pxPerMm_ = pixelsPerMm;
    const QSize hint = sizeHint();
    setFixedSize(hint);
    update();
}

QSize PreviewPageWidget::sizeHint() const
{
    if (!page_)
        return {100, 100};
    return QSize(qRound(page_->size.width() * pxPerMm_) + 24, qRound(page_->size.height() * pxPerMm_) + 24);
}

void PreviewPageWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 132, 140));
    if (!page_)
        return;
    const QRectF sheet(12, 12, page_->size.width() * pxPerMm_, page_->size.height() * pxPerMm_);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PagePaintOptions options;
    options.fillWhite = true;
    options.drawBackground = true; // the scanned form is shown, never printed unless asked
    PagePainter::paint(p, *page_, sheet, options);
}

void PreviewPageWidget::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        Q_EMIT zoomRequested(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    event->ignore(); // the scroll area scrolls
}

// ---------------------------------------------------------------- window

ReportPreview::ReportPreview(std::vector<PreparedPage> pages, Prompter& prompter, Options options, QWidget* parent)
    : QMainWindow(parent), pages_(std::move(pages)), prompter_(prompter), options_(std::move(options))
{
    build();
}

ReportPreview::ReportPreview(ReportEngine& engine, Prompter& prompter, Options options, QWidget* parent)
    : QMainWindow(parent), prompter_(prompter), options_(std::move(options))
{
    PageCollector collector;
    engine.preparePages(collector);
    pages_ = std::move(collector.pages);
    warnings_ = engine.warnings();
    build();
}

ReportPreview::~ReportPreview() = default;

QAction* ReportPreview::addAction(const QString& name, const QString& text, const QKeySequence& key)
{
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    QMainWindow::addAction(a);
    actions_.append(a);
    return a;
}

QAction* ReportPreview::action(const QString& name) const
{
    for (QAction* a : actions_)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(options_.title.isEmpty() ? QStringLiteral("打印预览")
                                            : QStringLiteral("打印预览 - %1").arg(options_.title));
    resize(1000, 760);

    pageWidget_ = new PreviewPageWidget;
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("PreviewScroll"));
    scroll_->setWidget(pageWidget_);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    thumbs_ = new QListWidget;
    thumbs_->setObjectName(QStringLiteral("PreviewThumbnails"));
    thumbs_->setViewMode(QListView::IconMode);
    thumbs_->setFlow(QListView::TopToBottom);
    thumbs_->setWrapping(false);
    thumbs_->setMovement(QListView::Static);
    thumbs_->setIconSize(QSize(120, 120));
    thumbs_->setSpacing(6);
    thumbs_->setMinimumWidth(150);
    thumbs_->setMaximumWidth(220);
    for (int i = 0; i < pageCount(); ++i) {
        auto* item = new QListWidgetItem(QString::number(i + 1), thumbs_);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    auto* splitter = new QSplitter;
    splitter->addWidget(thumbs_);
    splitter->addWidget(scroll_);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    connect(addAction(QStringLiteral("actPrint"), QStringLiteral("打印"), QKeySequence::Print), &QAction::triggered,
            this, [this] { print(); });
    QAction* exportAction = addAction(QStringLiteral("actExport"), QStringLiteral("导出"));
    auto* exportMenu = new QMenu(this);
    for (const ExportFormat& f : Formats) {
        const QString word = QString::fromLatin1(f.word);
        QAction* a = addAction(QStringLiteral("actExport") + word.toUpper(), QString::fromUtf8(f.caption));
        connect(a, &QAction::triggered, this, [this, word] { exportAs(word); });
        exportMenu->addAction(a);
    }
    exportAction->setMenu(exportMenu);
    connect(exportAction, &QAction::triggered, this, [this] { exportAs(QStringLiteral("pdf")); });
    connect(addAction(QStringLiteral("actFirst"), QStringLiteral("首页"), Qt::Key_Home), &QAction::triggered, this,
            [this] { setCurrentPage(0); });
    connect(addAction(QStringLiteral("actPrior"), QStringLiteral("上一页"), Qt::Key_PageUp), &QAction::triggered, this,
            [this] { setCurrentPage(current_ - 1); });
    connect(addAction(QStringLiteral("actNext"), QStringLiteral("下一页"), Qt::Key_PageDown), &QAction::triggered, this,
            [this] { setCurrentPage(current_ + 1); });
    connect(addAction(QStringLiteral("actLast"), QStringLiteral("末页"), Qt::Key_End), &QAction::triggered, this,
            [this] { setCurrentPage(pageCount() - 1); });
    connect(addAction(QStringLiteral("actZoomIn"), QStringLiteral("放大"), QKeySequence(QStringLiteral("Ctrl+="))),
            &QAction::triggered, this, &ReportPreview::zoomIn);
    connect(addAction(QStringLiteral("actZoomOut"), QStringLiteral("缩小"), QKeySequence(QStringLiteral("Ctrl+-"))),
            &QAction::triggered, this, &ReportPreview::zoomOut);
    connect(addAction(QStringLiteral("actZoom100"), QStringLiteral("100%"), QKeySequence(QStringLiteral("Ctrl+0"))),
            &QAction::triggered, this, [this] { setZoom(1.0); });
    connect(addAction(QStringLiteral("actFitPage"), QStringLiteral("整页")), &QAction::triggered, this,
            &ReportPreview::fitPage);
    connect(addAction(QStringLiteral("actFitWidth"), QStringLiteral("页宽")), &QAction::triggered, this,
            &ReportPreview::fitWidth);
    QAction* thumbAction = addAction(QStringLiteral("actThumbnails"), QStringLiteral("缩略图"));
    thumbAction->setCheckable(true);
    thumbAction->setChecked(true);
    connect(thumbAction, &QAction::toggled, thumbs_, &QWidget::setVisible);
    connect(addAction(QStringLiteral("actClose"), QStringLiteral("关闭")), &QAction::triggered, this, &QWidget::close);

    QToolBar* bar = addToolBar(QStringLiteral("预览"));
    bar->setObjectName(QStringLiteral("PreviewToolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    bar->addAction(action(QStringLiteral("actPrint")));
    bar->addAction(exportAction);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(exportAction)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("actFirst")));
    bar->addAction(action(QStringLiteral("actPrior")));
    pageBox_ = new QSpinBox;
    pageBox_->setObjectName(QStringLiteral("PreviewPageNumber"));
    pageBox_->setRange(1, std::max(1, pageCount()));
    pageBox_->setKeyboardTracking(false);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { setCurrentPage(page - 1); });
    bar->addWidget(pageBox_);
    pageLabel_ = new QLabel;
    bar->addWidget(pageLabel_);
    bar->addAction(action(QStringLiteral("actNext")));
    bar->addAction(action(QStringLiteral("actLast")));
    bar->addSeparator();
    for (const char* name : {"actZoomIn", "actZoomOut", "actZoom100", "actFitPage", "actFitWidth"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    bar->addAction(thumbAction);
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("actClose")));

    zoomLabel_ = new QLabel;
    statusBar()->addPermanentWidget(zoomLabel_);

    connect(thumbs_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    connect(pageWidget_, &PreviewPageWidget::zoomRequested, this,
            [this](int steps) { steps > 0 ? zoomIn() : zoomOut(); });

    // Thumbnails are drawn a few at a time once the window is up, so a long job opens at once.
    QTimer::singleShot(0, this, &ReportPreview::renderThumbnails);
    setCurrentPage(0);
    setZoom(1.0);
}

void ReportPreview::renderThumbnails()
{
    const int end = std::min(pageCount(), thumbsDone_ + 8);
    for (; thumbsDone_ < end; ++thumbsDone_) {
        const QImage image = PngPageSink::renderPage(pages_[thumbsDone_], ThumbnailDpi);
        thumbs_->item(thumbsDone_)->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    if (thumbsDone_ < pageCount())
        QTimer::singleShot(0, this, &ReportPreview::renderThumbnails);
}

void ReportPreview::setCurrentPage(int index)
{
    if (pages_.empty())
        index = 0;
    else
        index = std::clamp(index, 0, pageCount() - 1);
    const bool changed = index != current_;
    current_ = index;
    updateState();
    if (scroll_)
        scroll_->verticalScrollBar()->setValue(0);
    if (changed)
        Q_EMIT currentPageChanged(index);
}

void ReportPreview::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    updateState();
}

void ReportPreview::fitPage()
{
    if (pages_.empty())
        return;
    const QSizeF size = pages_[current_].size;
    const QSize room = scroll_->viewport()->size() - QSize(30, 30);
    const double px = ScreenPixelsPerMm(this);
    setZoom(std::min(room.width() / (size.width() * px), room.height() / (size.height() * px)));
}

void ReportPreview::fitWidth()
{
    if (pages_.empty())
        return;
    const double room = scroll_->viewport()->width() - 30 - scroll_->verticalScrollBar()->sizeHint().width();
    setZoom(room / (pages_[current_].size.width() * ScreenPixelsPerMm(this)));
}

void ReportPreview::updateState()
{
    if (!pageWidget_)
        return;
    pageWidget_->setPage(pages_.empty() ? nullptr : &pages_[current_], zoom_ * ScreenPixelsPerMm(this));
    {
        const QSignalBlocker a(pageBox_);
        const QSignalBlocker b(thumbs_);
        pageBox_->setValue(current_ + 1);
        if (!pages_.empty())
            thumbs_->setCurrentRow(current_);
    }
    pageLabel_->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    statusBar()->showMessage(QStringLiteral("第 %1 页 / 共 %2 页").arg(pages_.empty() ? 0 : current_ + 1).arg(pageCount()));
    zoomLabel_->setText(QStringLiteral("%1%").arg(qRound(zoom_ * 100)));
    action(QStringLiteral("actFirst"))->setEnabled(current_ > 0);
    action(QStringLiteral("actPrior"))->setEnabled(current_ > 0);
    action(QStringLiteral("actNext"))->setEnabled(current_ + 1 < pageCount());
    action(QStringLiteral("actLast"))->setEnabled(current_ + 1 < pageCount());
    const bool any = !pages_.empty();
    action(QStringLiteral("actPrint"))->setEnabled(any);
    action(QStringLiteral("actExport"))->setEnabled(any);
}

bool ReportPreview::print()
{
    if (pages_.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    if (options_.printerPosition >= 0) {
        const PrinterChoice choice = ChoosePrinterByPosition(options_.printerPosition);
        if (!choice.printerName.isEmpty())
            printer.setPrinterName(choice.printerName);
    }
    printer.setDocName(options_.title);
    printer.setFromTo(0, 0);
    if (options_.showPrintDialog) {
        bool accepted = false;
        if (options_.printDialog) {
            accepted = options_.printDialog(printer);
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setMinMax(1, pageCount());
            dialog.setWindowTitle(QStringLiteral("打印"));
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
    }
    return printTo(printer);
}

bool ReportPreview::printTo(QPrinter& printer)
{
    QString error;
    if (!PrintPages(printer, pages_, &error)) {
        Tell(prompter_, this, error.isEmpty() ? QStringLiteral("打印失败。") : QStringLiteral("打印失败：%1").arg(error),
             Prompter::Icon::Error);
        return false;
    }
    int sent = pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0)
        sent = std::min(printer.toPage() > 0 ? printer.toPage() : pageCount(), pageCount()) - printer.fromPage() + 1;
    Q_EMIT printed(sent);
    return true;
}

bool ReportPreview::exportTo(const QString& format, const QString& path)
{
    QString error;
    bool ok = false;
    if (format == u"pdf") {
        PdfPageSink sink(path);
        sink.setTitle(options_.title);
        ok = RunSink(sink, pages_, &error);
    } else if (format == u"png") {
        const QFileInfo info(path);
        PngPageSink sink(info.absolutePath(), 150, info.completeBaseName());
        ok = RunSink(sink, pages_, &error);
    } else if (format == u"xlsx") {
        XlsxPageSink sink(path);
        ok = RunSink(sink, pages_, &error);
    } else if (format == u"csv") {
        CsvPageSink sink(path);
        ok = RunSink(sink, pages_, &error);
    } else if (format == u"html") {
        HtmlPageSink sink(path, options_.title);
        ok = RunSink(sink, pages_, &error);
    } else {
        error = QStringLiteral("不支持的格式：%1").arg(format);
    }
    if (!ok) {
        Tell(prompter_, this, QStringLiteral("导出失败：%1").arg(error.isEmpty() ? path : error), Prompter::Icon::Error);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)), 8000);
    return true;
}

bool ReportPreview::exportAs(const QString& format)
{
    const ExportFormat* f = FormatOf(format);
    if (!f || pages_.empty())
        return false;
    const QString base = options_.title.isEmpty() ? QStringLiteral("报表") : options_.title;
    const QString suggested = base + QLatin1Char('.') + format;
    const QString chosen = options_.chooseExportFile
        ? options_.chooseExportFile(format, suggested)
        : QFileDialog::getSaveFileName(this, QStringLiteral("导出"), suggested, QString::fromUtf8(f->filter));
    if (chosen.isEmpty())
        return false;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + format;
    return exportTo(format, path);
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qm::report
