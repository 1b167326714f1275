#include "app/KeyboardLocks.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>

namespace qm {

std::optional<LockState> ReadKeyboardLocks()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    auto light = [display](const char* name) {
        Bool on = False;
        const Atom atom = XInternAtom(display, name, False);
        XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr);
        return on == True;
    };
    return LockState{light("Caps Lock"), light("Num Lock")};
}

} // namespace qm
