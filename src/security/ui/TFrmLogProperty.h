#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace qm {

class Prompter;
class TFrmSysEvent;

// "日志属性": one log row in detail. F2 and F3 move the viewer to the
// previous and next row; Ctrl+C copies the row's text to the clipboard.
class TFrmLogProperty : public QDialog {
    Q_OBJECT
public:
    TFrmLogProperty(TFrmSysEvent& viewer, Prompter& prompter, QWidget* parent = nullptr);

    void showCurrent();
    void previous();
    void next();
    void copyToClipboard();

private:
    TFrmSysEvent& m_viewer;
    Prompter& m_prompter;
    QLabel* m_date;
    QLabel* m_code;
    QLabel* m_name;
    QLabel* m_host;
    QLabel* m_ip;
    QLabel* m_id;
    QLabel* m_act;
    QPlainTextEdit* m_description;
};

} // namespace qm
