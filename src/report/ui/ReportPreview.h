#pragma once

#include "report/PreparedPage.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace qm {
class Prompter;
}

namespace qm::report {

class ReportEngine;
class PreviewPageWidget;

// Where a print goes when a printer is asked for by position. The list holds
// two entries of the engine's own ahead of the system's printers (0 and 1,
// both the system's default printer here), so position 2 is the first
// installed printer. A position outside the list falls back to 1.
struct PrinterChoice {
    QString printerName; // empty: the system's default printer
    int position = 1;    // the position actually used
    bool fellBack = false;
};
PrinterChoice ChoosePrinterByPosition(int position, const QStringList& installed);
PrinterChoice ChoosePrinterByPosition(int position); // over the installed printers

// The preview window: the prepared pages of one job, a page at a time, with
// thumbnails, zoom, page navigation, printing and the exports. It keeps the
// pages it was given, so printing from here prints exactly what is shown.
// printed() is emitted only when a print job actually reached the printer;
// looking, zooming and exporting never emit it.
class ReportPreview : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString title;             // the report title, shown in the caption and given to files
        bool showPrintDialog = true;
        int printerPosition = -1;  // -1: the default printer; else see ChoosePrinterByPosition
        // The print dialog (default: the system's); false cancels the print.
        std::function<bool(QPrinter&)> printDialog;
        // Where an export goes (default: a save-file dialog); empty cancels.
        // format: "pdf", "png", "xlsx", "csv" or "html"; suggested: a file name.
        std::function<QString(const QString& format, const QString& suggested)> chooseExportFile;
    };

    ReportPreview(std::vector<PreparedPage> pages, Prompter& prompter, Options options, QWidget* parent = nullptr);
    // Runs the engine's job into the preview. The engine's warnings are kept in warnings().
    ReportPreview(ReportEngine& engine, Prompter& prompter, Options options, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const { return int(pages_.size()); }
    const std::vector<PreparedPage>& pages() const { return pages_; }
    int currentPage() const { return current_; } // 0-based
    void setCurrentPage(int index);
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(zoom_ * 1.25); }
    void zoomOut() { setZoom(zoom_ / 1.25); }
    // The zoom that shows a whole page, or the page's width, in the window.
    void fitPage();
    void fitWidth();
    QStringList warnings() const { return warnings_; }

    // Prints with the options' printer and dialog; true when the job reached the printer.
    bool print();
    // Prints on a printer the caller set up (no dialog).
    bool printTo(QPrinter& printer);
    // Writes the pages in a format ("pdf", "png", "xlsx", "csv", "html");
    // for "png" the path gives the folder and the name: name-0001.png, name-0002.png ….
    bool exportTo(const QString& format, const QString& path);
    bool exportAs(const QString& format); // asks for the file first

    QAction* action(const QString& name) const;
    QListWidget* thumbnails() const { return thumbs_; }
    PreviewPageWidget* pageWidget() const { return pageWidget_; }

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 6.0;

Q_SIGNALS:
    // A print job reached the printer (pages: how many were sent).
    void printed(int pages);
    void currentPageChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void updateState();
    void renderThumbnails();
    QAction* addAction(const QString& name, const QString& text, const QKeySequence& key = {});

    std::vector<PreparedPage> pages_;
    Prompter& prompter_;
    Options options_;
    QStringList warnings_;
    int current_ = 0;
    double zoom_ = 1.0;
    int thumbsDone_ = 0;
    PreviewPageWidget* pageWidget_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QListWidget* thumbs_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QList<QAction*> actions_;
};

// The page on screen at the preview's zoom, drawn by the engine's page painter.
class PreviewPageWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPageWidget(QWidget* parent = nullptr);
    void setPage(const PreparedPage* page, double pixelsPerMm);
    QSize sizeHint() const override;

Q_SIGNALS:
    void zoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const PreparedPage* page_ = nullptr;
    double pxPerMm_ = 1;
};

} // namespace qm::report
