#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace qm {

class DataGrid;
class Prompter;

// One row of a log window in detail ("日志属性", "短信属性"): its fields
// read-only on a tab, the description below them. F2 and F3 move the log's
// grid to the previous and next row (reading on when the list is read
// lazily); Ctrl+C copies the row's text to the clipboard.
class LogEntryDialog : public QDialog {
    Q_OBJECT
public:
    struct Layout {
        QString title;              // the dialog's caption
        QString tab;                // the tab's caption
        QStringList fieldCaptions;  // one per field, in order
        QString descriptionCaption; // the caption of the description
    };
    // The current row of the log as shown: one value per field caption,
    // the description, and the text the clipboard receives.
    struct Entry {
        QStringList values;
        QString description;
        QString clipboardText;
    };

    LogEntryDialog(DataGrid& grid, std::function<Entry()> current, Prompter& prompter, const Layout& layout,
                   QWidget* parent = nullptr);

    void showCurrent();
    void previous();
    void next();
    void copyToClipboard();

private:
    DataGrid& m_grid;
    std::function<Entry()> m_current;
    Prompter& m_prompter;
    QList<QLineEdit*> m_fields;
    QPlainTextEdit* m_description;
};

} // namespace qm
