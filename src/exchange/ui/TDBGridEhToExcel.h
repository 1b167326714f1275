#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qm {

class DataGrid;
class Prompter;
class Services;

// Asks for the file to save to, starting from `proposedPath`; an empty text
// when the operator cancels. The default is the desktop's save dialog.
using SaveFileChooser = std::function<QString(QWidget* parent, const QString& proposedPath)>;

// Exports the rows of a grid into a spreadsheet file (.xlsx): the operator
// chooses the file, the exporter writes every column of the grid (hidden
// ones too, but none withheld from the operator) with the title, the column titles, every row of the grid's list
// (not only the rows read so far) and the footers, and opens the file in
// the desktop's spreadsheet program afterwards.
class TDBGridEhToExcel {
public:
    explicit TDBGridEhToExcel(Prompter& prompter);

    DataGrid* DBGridEh = nullptr;
    // Row 1, the sheet's name and the start of the proposed file name.
    QString TitleName;
    // Lines under the title saying what the rows are of (a statistic's
    // period and conditions); none for a plain list.
    QStringList Conditions;
    bool ShowProgress = true;
    // Open the saved file in the desktop's spreadsheet program.
    bool ShowOpenExcel = true;
    SaveFileChooser chooseFile;

    // True when a file was saved. False without a word when the grid has no
    // list, the operator cancels or refuses to overwrite; false after a
    // message when the file cannot be written or the rows cannot be read.
    bool Export();
    // The file the last successful Export saved.
    QString savedFile() const { return m_saved; }

    // The name offered in the save dialog: the title, "_" and the time as
    // YYMMDDHHmmSS, with the spreadsheet extension.
    static QString proposedFileName(const QString& title, const QDateTime& now = QDateTime::currentDateTime());
    // Another program holds the file: it cannot be opened for writing, or an
    // office suite's lock file lies beside it.
    static bool isInUse(const QString& path);

private:
    QString askForFile();
    bool write(const QString& path);

    Prompter& m_prompter;
    QString m_saved;
};

// The export every list window's "导出" runs: the exporter over `grid` with
// `title`, and on success the log line "[<logName>]导出成功！".
bool ExportGridToSpreadsheet(Services& services, DataGrid& grid, const QString& title, const QString& logName,
                             bool showProgress = true, bool openAfterwards = true,
                             const SaveFileChooser& chooseFile = {}, const QStringList& conditions = {});

} // namespace qm
