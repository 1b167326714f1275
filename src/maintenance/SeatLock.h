#pragma once

#include "store/DataFolder.h"

#include <QStringList>

#include <memory>

class QLockFile;

namespace qm {

// A running program's mark in its data folder (Seats/<host>-<pid>.lock),
// held while it runs: restoring, initialising or compacting the data first
// asks who else is running. A program that died leaves a stale mark, which
// the next look clears.
class SeatLock {
public:
    explicit SeatLock(const DataFolder& folder);
    ~SeatLock();
    bool isHeld() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The other running programs of the folder, as "host（进程 pid）".
QStringList RunningSeats(const DataFolder& folder);

} // namespace qm
