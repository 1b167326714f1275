#include "exchange/ui/TDBGridEhToExcel.h"

#include "core/Prompter.h"
#include "exchange/SpreadsheetWriter.h"
#include "exchange/SqlRowSource.h"
#include "security/Services.h"
#include "store/DbError.h"
#include "widgets/DataGrid.h"
#include "widgets/LazySqlModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace qm {

namespace {

const QString kExtension = QStringLiteral("xlsx");

// The rows a grid's model holds when it is not read from a statement.
class ModelRowSource : public SheetRowSource {
public:
    ModelRowSource(GridTableModel& model, QList<int> columns) : m_model(model), m_columns(std::move(columns))
    {
        m_model.fetchAll();
    }
    int rowCount() override { return m_model.rowCount(); }
    bool next(QVariantList& values) override
    {
        if (m_row >= m_model.rowCount())
            return false;
        values.resize(m_columns.size());
        for (int j = 0; j < m_columns.size(); ++j)
            values[j] = m_model.rawValue(m_row, m_columns.at(j));
        ++m_row;
        return true;
    }

private:
    GridTableModel& m_model;
    QList<int> m_columns;
    int m_row = 0;
};

// A small borderless window in the middle of the screen with a bar that
// follows the rows written.
class ExportProgressWindow : public QWidget {
public:
    explicit ExportProgressWindow(int rows)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("ExportProgress"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFixedSize(300, 30);
        setFont(QFont(QStringLiteral("宋体"), 10));
        setStyleSheet(QStringLiteral("#ExportProgress { border: 1px solid black; background: rgb(224, 229, 233); }"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("ProgressBar"));
        // The bar fills the panel: its caption is the bar's text.
        m_bar->setFormat(QStringLiteral("正在导出Excel，请稍候......"));
        m_bar->setAlignment(Qt::AlignCenter);
        m_bar->setRange(0, qMax(rows, 0));
        m_bar->setValue(0);
        layout->addWidget(m_bar);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        m_bar->repaint();
    }

    void setRowsWritten(int rows)
    {
        // Only the bar is repainted: the program waits for the export.
        m_bar->setValue(qMin(rows, m_bar->maximum()));
        m_bar->repaint();
    }

private:
    QProgressBar* m_bar;
};

// The hourglass while the export runs, gone again however it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TDBGridEhToExcel::TDBGridEhToExcel(Prompter& prompter) : m_prompter(prompter) {}

QString TDBGridEhToExcel::proposedFileName(const QString& title, const QDateTime& now)
{
    return title + QLatin1Char('_') + now.toString(QStringLiteral("yyMMddHHmmss")) + QLatin1Char('.') + kExtension;
}

bool TDBGridEhToExcel::isInUse(const QString& path)
{
    const QFileInfo info(path);
    const QDir folder = info.dir();
    // LibreOffice keeps ".~lock.<name>#", Microsoft Office and WPS "~$<name>"
    // beside a file they have open.
    if (QFileInfo::exists(folder.filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'))) ||
        QFileInfo::exists(folder.filePath(QStringLiteral("~$") + info.fileName())))
        return true;
    QFile file(path);
    return !file.open(QIODevice::ReadWrite);
}

QString TDBGridEhToExcel::askForFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(folder).exists())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(proposedFileName(TitleName));
    QWidget* parent = DBGridEh ? DBGridEh->window() : nullptr;
    QString chosen = chooseFile ? chooseFile(parent, proposed)
                                : QFileDialog::getSaveFileName(parent, QString(), proposed,
                                                               QStringLiteral("Excel文件 (*.xlsx)"), nullptr,
                                                               QFileDialog::DontConfirmOverwrite);
    if (chosen.trimmed().isEmpty())
        return {};
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + kExtension;
    return chosen;
}

bool TDBGridEhToExcel::Export()
{
    m_saved.clear();
    if (!DBGridEh || !DBGridEh->gridModel())
        return false;
    const LazySqlModel* sql = DBGridEh->sqlModel();
    if (sql && !sql->hasQuery())
        return false;
    QWidget* parent = DBGridEh->window();

    const QString path = askForFile();
    if (path.isEmpty())
        return false;
    while (QFileInfo::exists(path) && isInUse(path)) {
        const Prompter::Answer answer = m_prompter.ask(
            parent, {QStringLiteral("目标文件使用中，请退出目标文件后点击确定继续！"), QStringLiteral("注意"),
                     Prompter::Icon::Warning, Prompter::Buttons::OkCancel, Prompter::Answer::Ok});
        if (answer != Prompter::Answer::Ok)
            return false;
    }
    if (QFileInfo::exists(path)) {
        const Prompter::Answer answer =
            m_prompter.ask(parent, {QStringLiteral("已存在文件（%1），是否覆盖？").arg(QDir::toNativeSeparators(path)),
                                    QStringLiteral("提示"), Prompter::Icon::Question, Prompter::Buttons::YesNo,
                                    Prompter::Answer::No});
        if (answer != Prompter::Answer::Yes)
            return false;
        if (!QFile::remove(path)) {
            m_prompter.error(parent, QStringLiteral("无法写入文件：%1").arg(QDir::toNativeSeparators(path)));
            return false;
        }
    }
    if (!write(path))
        return false;
    m_saved = path;
    if (ShowOpenExcel)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return true;
}

bool TDBGridEhToExcel::write(const QString& path)
{
    DataGrid& grid = *DBGridEh;
    GridTableModel& model = *grid.gridModel();
    QWidget* parent = grid.window();

    SheetTable table;
    table.title = TitleName;
    table.notes = Conditions;
    // Hidden columns go too, but not those kept from this operator (cost
    // and profit without the right to see them).
    QList<int> columns = grid.columnsInShownOrder(true);
    columns.removeIf([&grid](int c) { return grid.isColumnWithheld(c); });
    QStringList fields;
    for (int c : std::as_const(columns)) {
        const GridColumn& column = model.column(c);
        table.columns.append({grid.columnTitle(c), model.kindOf(c), column.displayMask, column.footerMask});
        fields << grid.fieldOf(c);
    }
    if (grid.isFooterVisible()) {
        QStringList footer;
        for (const QString& field : std::as_const(fields))
            footer << grid.footerText(field);
        table.footers << footer;
    }

    // The dialog goes away before the work starts.
    QCoreApplication::processEvents();
    WaitCursor wait;
    QString error;
    try {
        std::unique_ptr<SheetRowSource> rows;
        if (const LazySqlModel* sql = grid.sqlModel()) {
            QVariantList params;
            const QString select = sql->allRowsStatement(&params);
            rows = std::make_unique<SqlRowSource>(sql->database(), select, params, fields);
        } else {
            rows = std::make_unique<ModelRowSource>(model, columns);
        }
        std::unique_ptr<ExportProgressWindow> progress;
        if (ShowProgress)
            progress = std::make_unique<ExportProgressWindow>(rows->rowCount());
        const bool written = SpreadsheetWriter::write(path, table, *rows, &error, [&](int n) {
            if (progress)
                progress->setRowsWritten(n);
        });
        if (written)
            return true;
    } catch (const DbError& e) {
        error = e.message();
    }
    m_prompter.error(parent, error);
    return false;
}

bool ExportGridToSpreadsheet(Services& services, DataGrid& grid, const QString& title, const QString& logName,
                             bool showProgress, bool openAfterwards, const SaveFileChooser& chooseFile,
                             const QStringList& conditions)
{
    TDBGridEhToExcel exporter(services.prompter());
    exporter.Conditions = conditions;
    exporter.DBGridEh = &grid;
    exporter.TitleName = title;
    exporter.ShowProgress = showProgress;
    exporter.ShowOpenExcel = openAfterwards;
    exporter.chooseFile = chooseFile;
    if (!exporter.Export())
        return false;
    services.writeLog(QStringLiteral("导出"), QStringLiteral("[%1]导出成功！").arg(logName));
    return true;
}

} // namespace qm
