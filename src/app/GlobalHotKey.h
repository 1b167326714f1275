#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

namespace qm {

// Ctrl+Alt+<key> for the whole desktop, so the screen capture also starts
// while another program is in front. Registered with the X server where the
// program runs on X11; elsewhere `registered()` is false and only the
// program's own shortcut works.
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // `keySym` is an X key symbol, for example XK_q.
    explicit GlobalHotKey(unsigned long keySym, QObject* parent = nullptr);
    ~GlobalHotKey() override;

    bool registered() const { return m_keyCode != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

Q_SIGNALS:
    void pressed();

private:
    void grab(bool on);

    unsigned int m_keyCode = 0;
};

} // namespace qm
