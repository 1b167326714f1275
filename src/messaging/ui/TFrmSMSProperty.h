#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qm {

class Prompter;
class TFrmSMSSendEvent;

// "短信属性": one send-log row in detail. F2 and F3 move the log window to
// the previous and next row; Ctrl+C copies the row to the clipboard.
class TFrmSMSProperty : public QDialog {
    Q_OBJECT
public:
    TFrmSMSProperty(TFrmSMSSendEvent& viewer, Prompter& prompter, QWidget* parent = nullptr);

    void showCurrent();
    void previous();
    void next();
    void copyToClipboard();

private:
    TFrmSMSSendEvent& m_viewer;
    Prompter& m_prompter;
    QLineEdit* m_date;
    QLineEdit* m_type;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_host;
    QLineEdit* m_ip;
    QLineEdit* m_id;
    QPlainTextEdit* m_text;
};

} // namespace qm
