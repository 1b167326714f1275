#include "report/ui/ReportPreview.h"
#include "widgets/WindowPlacement.h"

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
// The side of the mark on a text box whose text does not fit.
constexpr double OverflowMarkMm = 2;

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

// A red triangle in the bottom-right corner of each text box whose text does
// not fit, so the operator sees it before printing. Only the screen shows it:
// the page's own drawing (paper, PDF, pictures) has no such mark.
void PaintOverflowMarks(QPainter& painter, const PreparedPage& page, const QRectF& sheet)
{
    painter.save();
    painter.translate(sheet.topLeft());
    painter.scale(sheet.width() / page.size.width(), sheet.height() / page.size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 0, 0));
    for (const PagePrimitive& item : page.items) {
        if (item.kind != PagePrimitive::Kind::Text || !item.overflowed)
            continue;
        const QRectF box = item.rect.normalized();
        const double side = std::min({OverflowMarkMm, box.width(), box.height()});
        const QPointF corner = box.bottomRight();
        const QPointF mark[3] = {corner, corner - QPointF(side, 0), corner - QPointF(0, side)};
        painter.drawPolygon(mark, 3);
    }
    painter.restore();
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
    m_page = page;
    m_pxPerMm = pixelsPerMm;
    const QSize hint = sizeHint();
    setFixedSize(hint);
    update();
}

QSize PreviewPageWidget::sizeHint() const
{
    if (!m_page)
        return {100, 100};
    return QSize(qRound(m_page->size.width() * m_pxPerMm) + 24, qRound(m_page->size.height() * m_pxPerMm) + 24);
}

void PreviewPageWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 132, 140));
    if (!m_page)
        return;
    const QRectF sheet(12, 12, m_page->size.width() * m_pxPerMm, m_page->size.height() * m_pxPerMm);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 80));
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PagePaintOptions options;
    options.fillWhite = true;
    options.drawBackground = true; // the scanned form is shown, never printed unless asked
    PagePainter::paint(p, *m_page, sheet, options);
    PaintOverflowMarks(p, *m_page, sheet);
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
    : QMainWindow(parent), m_pages(std::move(pages)), m_prompter(prompter), m_options(std::move(options))
{
    build();
}

ReportPreview::ReportPreview(ReportEngine& engine, Prompter& prompter, Options options, QWidget* parent)
    : QMainWindow(parent), m_prompter(prompter), m_options(std::move(options))
{
    PageCollector collector;
    engine.preparePages(collector);
    m_pages = std::move(collector.pages);
    m_warnings = engine.warnings();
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
    m_actions.append(a);
    return a;
}

QAction* ReportPreview::action(const QString& name) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_options.title.isEmpty() ? QStringLiteral("打印预览")
                                            : QStringLiteral("打印预览 - %1").arg(m_options.title));
    // The first page whole at 100% beside the thumbnails, as far as the screen allows.
    QSize wanted(1000, 760);
    if (!m_pages.empty()) {
        const double px = ScreenPixelsPerMm(this);
        const QSizeF page = m_pages.front().size * px;
        wanted = wanted.expandedTo(QSize(int(page.width()) + 320, int(page.height()) + 170));
    }
    resize(WithinScreen(this, wanted));

    m_pageWidget = new PreviewPageWidget;
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("PreviewScroll"));
    m_scroll->setWidget(m_pageWidget);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_thumbs = new QListWidget;
    m_thumbs->setObjectName(QStringLiteral("PreviewThumbnails"));
    m_thumbs->setViewMode(QListView::IconMode);
    m_thumbs->setFlow(QListView::TopToBottom);
    m_thumbs->setWrapping(false);
    m_thumbs->setMovement(QListView::Static);
    m_thumbs->setIconSize(QSize(120, 120));
    m_thumbs->setSpacing(6);
    m_thumbs->setMinimumWidth(150);
    m_thumbs->setMaximumWidth(220);
    for (int i = 0; i < pageCount(); ++i) {
        auto* item = new QListWidgetItem(QString::number(i + 1), m_thumbs);
        item->setTextAlignment(Qt::AlignHCenter);
    }
    auto* splitter = new QSplitter;
    splitter->addWidget(m_thumbs);
    splitter->addWidget(m_scroll);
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
            [this] { setCurrentPage(m_current - 1); });
    connect(addAction(QStringLiteral("actNext"), QStringLiteral("下一页"), Qt::Key_PageDown), &QAction::triggered, this,
            [this] { setCurrentPage(m_current + 1); });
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
    connect(thumbAction, &QAction::toggled, m_thumbs, &QWidget::setVisible);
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
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(QStringLiteral("PreviewPageNumber"));
    m_pageBox->setRange(1, std::max(1, pageCount()));
    m_pageBox->setKeyboardTracking(false);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { setCurrentPage(page - 1); });
    bar->addWidget(m_pageBox);
    m_pageLabel = new QLabel;
    bar->addWidget(m_pageLabel);
    bar->addAction(action(QStringLiteral("actNext")));
    bar->addAction(action(QStringLiteral("actLast")));
    bar->addSeparator();
    for (const char* name : {"actZoomIn", "actZoomOut", "actZoom100", "actFitPage", "actFitWidth"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    bar->addAction(thumbAction);
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("actClose")));

    m_zoomLabel = new QLabel;
    statusBar()->addPermanentWidget(m_zoomLabel);

    connect(m_thumbs, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    connect(m_pageWidget, &PreviewPageWidget::zoomRequested, this,
            [this](int steps) { steps > 0 ? zoomIn() : zoomOut(); });

    // Thumbnails are drawn a few at a time once the window is up, so a long job opens at once.
    QTimer::singleShot(0, this, &ReportPreview::renderThumbnails);
    setCurrentPage(0);
    setZoom(1.0);
}

void ReportPreview::renderThumbnails()
{
    const int end = std::min(pageCount(), m_thumbsDone + 8);
    for (; m_thumbsDone < end; ++m_thumbsDone) {
        const QImage image = PngPageSink::renderPage(m_pages[m_thumbsDone], ThumbnailDpi);
        m_thumbs->item(m_thumbsDone)->setIcon(QIcon(QPixmap::fromImage(image)));
    }
    if (m_thumbsDone < pageCount())
        QTimer::singleShot(0, this, &ReportPreview::renderThumbnails);
}

void ReportPreview::setCurrentPage(int index)
{
    if (m_pages.empty())
        index = 0;
    else
        index = std::clamp(index, 0, pageCount() - 1);
    const bool changed = index != m_current;
    m_current = index;
    updateState();
    if (m_scroll)
        m_scroll->verticalScrollBar()->setValue(0);
    if (changed)
        Q_EMIT currentPageChanged(index);
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    updateState();
}

void ReportPreview::fitPage()
{
    if (m_pages.empty())
        return;
    const QSizeF size = m_pages[m_current].size;
    const QSize room = m_scroll->viewport()->size() - QSize(30, 30);
    const double px = ScreenPixelsPerMm(this);
    setZoom(std::min(room.width() / (size.width() * px), room.height() / (size.height() * px)));
}

void ReportPreview::fitWidth()
{
    if (m_pages.empty())
        return;
    const double room = m_scroll->viewport()->width() - 30 - m_scroll->verticalScrollBar()->sizeHint().width();
    setZoom(room / (m_pages[m_current].size.width() * ScreenPixelsPerMm(this)));
}

void ReportPreview::updateState()
{
    if (!m_pageWidget)
        return;
    m_pageWidget->setPage(m_pages.empty() ? nullptr : &m_pages[m_current], m_zoom * ScreenPixelsPerMm(this));
    {
        const QSignalBlocker a(m_pageBox);
        const QSignalBlocker b(m_thumbs);
        m_pageBox->setValue(m_current + 1);
        if (!m_pages.empty())
            m_thumbs->setCurrentRow(m_current);
    }
    m_pageLabel->setText(QStringLiteral(" / %1 ").arg(pageCount()));
    statusBar()->showMessage(QStringLiteral("第 %1 页 / 共 %2 页").arg(m_pages.empty() ? 0 : m_current + 1).arg(pageCount()));
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    action(QStringLiteral("actFirst"))->setEnabled(m_current > 0);
    action(QStringLiteral("actPrior"))->setEnabled(m_current > 0);
    action(QStringLiteral("actNext"))->setEnabled(m_current + 1 < pageCount());
    action(QStringLiteral("actLast"))->setEnabled(m_current + 1 < pageCount());
    const bool any = !m_pages.empty();
    action(QStringLiteral("actPrint"))->setEnabled(any);
    action(QStringLiteral("actExport"))->setEnabled(any);
}

bool ReportPreview::readyForOutput()
{
    if (!m_options.beforeOutput)
        return true;
    const size_t count = m_pages.size();
    if (!m_options.beforeOutput(m_pages) || m_pages.size() != count)
        return false;
    updateState();
    if (m_thumbs) {
        const bool rendering = m_thumbsDone < pageCount();
        m_thumbsDone = 0;
        if (!rendering)
            renderThumbnails();
    }
    return true;
}

bool ReportPreview::print()
{
    if (m_pages.empty())
        return false;
    if (m_options.printHandler) {
        if (!readyForOutput())
            return false;
        const int sent = m_options.printHandler(this, m_pages);
        if (sent > 0)
            Q_EMIT printed(sent);
        return sent > 0;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (m_options.printerPosition >= 0) {
        const PrinterChoice choice = ChoosePrinterByPosition(m_options.printerPosition);
        if (!choice.printerName.isEmpty())
            printer.setPrinterName(choice.printerName);
    }
    printer.setDocName(m_options.title);
    printer.setFromTo(0, 0);
    if (m_options.showPrintDialog) {
        bool accepted = false;
        if (m_options.printDialog) {
            accepted = m_options.printDialog(printer);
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
    if (!readyForOutput())
        return false;
    QString error;
    if (!PrintPages(printer, m_pages, &error)) {
        Tell(m_prompter, this, error.isEmpty() ? QStringLiteral("打印失败。") : QStringLiteral("打印失败：%1").arg(error),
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
    if (!readyForOutput())
        return false;
    QString error;
    bool ok = false;
    if (format == u"pdf") {
        PdfPageSink sink(path);
        sink.setTitle(m_options.title);
        ok = RunSink(sink, m_pages, &error);
    } else if (format == u"png") {
        const QFileInfo info(path);
        PngPageSink sink(info.absolutePath(), 150, info.completeBaseName());
        ok = RunSink(sink, m_pages, &error);
    } else if (format == u"xlsx") {
        XlsxPageSink sink(path);
        ok = RunSink(sink, m_pages, &error);
    } else if (format == u"csv") {
        CsvPageSink sink(path);
        ok = RunSink(sink, m_pages, &error);
    } else if (format == u"html") {
        HtmlPageSink sink(path, m_options.title);
        ok = RunSink(sink, m_pages, &error);
    } else {
        error = QStringLiteral("不支持的格式：%1").arg(format);
    }
    if (!ok) {
        Tell(m_prompter, this, QStringLiteral("导出失败：%1").arg(error.isEmpty() ? path : error), Prompter::Icon::Error);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("已导出到 %1").arg(QDir::toNativeSeparators(path)), 8000);
    return true;
}

bool ReportPreview::exportAs(const QString& format)
{
    const ExportFormat* f = FormatOf(format);
    if (!f || m_pages.empty())
        return false;
    const QString base = m_options.title.isEmpty() ? QStringLiteral("报表") : m_options.title;
    const QString suggested = base + QLatin1Char('.') + format;
    const QString chosen = m_options.chooseExportFile
        ? m_options.chooseExportFile(format, suggested)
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
