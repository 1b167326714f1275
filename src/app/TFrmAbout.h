#pragma once

#include <QDialog>

class QLabel;

namespace qm {

// The about box, also the splash while the program starts: the program's
// name and version, a status line (`Label7`) and the contact details.
class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    void setStatus(const QString& text);
    QString status() const;
    // As splash: no buttons, no frame; clicking it does nothing.
    void setSplash(bool splash);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_status;
    QWidget* m_buttons;
    bool m_splash = false;
};

// Waits, keeping the window alive, until the clock crosses the next
// half-second mark (between 0 and 500 ms).
void PauseToNextHalfSecond();

} // namespace qm
