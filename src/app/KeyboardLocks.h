#pragma once

#include <optional>

namespace qm {

struct LockState {
    bool capsLock = false;
    bool numLock = false;
};

// The keyboard's Caps Lock and Num Lock lights, where the window system
// tells them (X11); nothing elsewhere.
std::optional<LockState> ReadKeyboardLocks();

} // namespace qm
