#pragma once

#include "printing/DeveloperWords.h"
#include "printing/NoteTemplateStore.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qm {

class DataGrid;
class NotePrinting;
class TemplateRowsModel;

// "格式选择": the templates of one class; OK or a double-click prints or
// previews the prepared note with the highlighted one and keeps the window
// open, so several can be tried in turn. However it closes, the highlighted
// template becomes the default of its class.
class TFrmSelectReport : public QDialog {
    Q_OBJECT
public:
    // The settings holding the developer words (PasswordHash hashes); while
    // none is set Ctrl+Alt+R does nothing.
    static constexpr int kDesignWordId = int(DeveloperWord::Design);
    static constexpr int kAddWordId = int(DeveloperWord::Add);
    static constexpr int kReplaceWordId = int(DeveloperWord::Replace);
    static constexpr int kDeleteWordId = int(DeveloperWord::Delete);

    TFrmSelectReport(NotePrinting& printing, const QString& className, bool print, QWidget* owner = nullptr);
    ~TFrmSelectReport() override;

    QString className() const { return m_className; }
    bool printMode() const { return m_print; }
    QLabel* heading() const { return m_heading; }
    DataGrid* grid() const { return m_grid; }
    QCheckBox* hidePricesBox() const { return m_hidePrices; }
    QCheckBox* hideMakerBox() const { return m_hideMaker; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    const QList<NoteTemplateRow>& rows() const;
    // The highlighted template; nothing on an empty list.
    std::optional<NoteTemplateRow> currentRow() const;

    // "确定(&O)" and a double-click: print or preview with the highlighted template.
    void confirm();
    // Ctrl+Alt+D and Ctrl+Alt+R.
    void deleteTemplateFile();
    void developerCommand();

    // Where "add from file" and "replace from file" read (default: a file dialog).
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(int keepId);
    void makeHighlightedDefault();
    void importFile(bool replace);
    QString chooseFile();
    bool handleKey(QKeyEvent* event);

    NotePrinting& m_printing;
    QString m_className;
    bool m_print;
    bool m_closed = false;
    QLabel* m_heading = nullptr;
    DataGrid* m_grid = nullptr;
    TemplateRowsModel* m_model = nullptr;
    QCheckBox* m_hidePrices = nullptr;
    QCheckBox* m_hideMaker = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<QString()> m_chooseFile;
};

} // namespace qm
