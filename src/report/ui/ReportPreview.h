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
        // Where "打印" sends the pages when the caller has a way of its own
        // (the printing system, with the printer's calibration): it chooses
        // the printer, says what went wrong, and answers how many pages
        // reached the printer (0: none). Not given: QPrinter, as above.
        std::function<int(QWidget* parent, const std::vector<PreparedPage>& pages)> printHandler;
        // Where an export goes (default: a save-file dialog); empty cancels.
        // format: "pdf", "png", "xlsx", "csv" or "html"; suggested: a file name.
        std::function<QString(const QString& format, const QString& suggested)> chooseExportFile;
        // Called before the pages go to a printer or into a file: it may put
        // as many other pages in their place (blank forms take their numbers
        // only then), which the preview then shows; false stops the output.
        std::function<bool(std::vector<PreparedPage>& pages)> beforeOutput;
    };

    ReportPreview(std::vector<PreparedPage> pages, Prompter& prompter, Options options, QWidget* parent = nullptr);
    // Runs the engine's job into the preview. The engine's warnings are kept in warnings().
    ReportPreview(ReportEngine& engine, Prompter& prompter, Options options, QWidget* parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const { return int(m_pages.size()); }
    const std::vector<PreparedPage>& pages() const { return m_pages; }
    int currentPage() const { return m_current; } // 0-based
    void setCurrentPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    // The zoom that shows a whole page, or the page's width, in the window.
    void fitPage();
    void fitWidth();
    QStringList warnings() const { return m_warnings; }

    // Prints through the options' print handler, else with their printer and
    // dialog; true when the job reached the printer.
    bool print();
    // Prints on a printer the caller set up (no dialog).
    bool printTo(QPrinter& printer);
    // Writes the pages in a format ("pdf", "png", "xlsx", "csv", "html");
    // for "png" the path gives the folder and the name: name-0001.png, name-0002.png ….
    bool exportTo(const QString& format, const QString& path);
    bool exportAs(const QString& format); // asks for the file first

    QAction* action(const QString& name) const;
    QListWidget* thumbnails() const { return m_thumbs; }
    PreviewPageWidget* pageWidget() const { return m_pageWidget; }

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
    bool readyForOutput();
    void renderThumbnails();
    QAction* addAction(const QString& name, const QString& text, const QKeySequence& key = {});

    std::vector<PreparedPage> m_pages;
    Prompter& m_prompter;
    Options m_options;
    QStringList m_warnings;
    int m_current = 0;
    double m_zoom = 1.0;
    int m_thumbsDone = 0;
    PreviewPageWidget* m_pageWidget = nullptr;
    QScrollArea* m_scroll = nullptr;
    QListWidget* m_thumbs = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QList<QAction*> m_actions;
};

// The page on screen at the preview's zoom, drawn by the engine's page painter,
// with a red corner on each text box whose text does not fit.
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
    const PreparedPage* m_page = nullptr;
    double m_pxPerMm = 1;
};

} // namespace qm::report
