/*
 * Grabs one key with Ctrl+Alt on the X11 root window, watches the native xcb events for it and
 * emits pressed. Without an X11 display or keycode, the constructor grabs nothing and installs no
 * filter.
 */
#include "app/GlobalHotKey.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace qm {

namespace {

Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// Ctrl plus Mod1, commonly Alt.
constexpr unsigned int kModifiers = ControlMask | Mod1Mask;
// Caps Lock and Num Lock must not stop the key from being recognised.
constexpr unsigned int kIgnored[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

GlobalHotKey::GlobalHotKey(unsigned long keySym, QObject* parent) : QObject(parent)
{
    Display* display = x11Display();
    if (!display)
        return;
    m_keyCode = XKeysymToKeycode(display, keySym);
    if (m_keyCode == 0)
        return;
    grab(true);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKey::~GlobalHotKey()
{
    if (!registered())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    grab(false);
}

void GlobalHotKey::grab(bool on)
{
    Display* display = x11Display();
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    // One grab for each lock-key combination, four in all.
    for (unsigned int extra : kIgnored) {
        if (on)
            XGrabKey(display, int(m_keyCode), kModifiers | extra, root, True, GrabModeAsync, GrabModeAsync);
        else
            XUngrabKey(display, int(m_keyCode), kModifiers | extra, root);
    }
    // Flushes the requests so the grab or ungrab is sent to the server at once.
    XSync(display, False);
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The high bit marks events delivered through SendEvent; masking it lets those key presses
    // match as well.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* key = static_cast<xcb_key_press_event_t*>(message);
    // Only the Ctrl and Alt bits are compared, so lock keys or an extra Shift still match.
    if (key->detail != m_keyCode || (key->state & kModifiers) != kModifiers)
        return false;
    Q_EMIT pressed();
    return true;
}

} // namespace qm
