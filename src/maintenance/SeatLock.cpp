/*
 * Marks this process as a running seat of a data folder and lists the other seats. Each process
 * holds its own lock file, named after its host and PID, for as long as its SeatLock lives.
 * RunningSeats reads every mark in the folder, skips this process's own mark and clears the marks
 * whose process has died.
 */
#include "maintenance/SeatLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>
#include <QLockFile>

namespace qm {

namespace {

// Both the constructor and RunningSeats call this, so both look in the same Seats directory.
QString seatsFolder(const DataFolder& folder)
{
    return folder.file(QStringLiteral("Seats"));
}

} // namespace

SeatLock::SeatLock(const DataFolder& folder)
{
    const QString dir = seatsFolder(folder);
    // If the directory cannot be made, m_lock stays null and isHeld() reports false.
    if (!QDir().mkpath(dir))
        return;
    m_lock = std::make_unique<QLockFile>(dir + QStringLiteral("/%1-%2.lock")
                                                    .arg(QSysInfo::machineHostName())
                                                    .arg(QCoreApplication::applicationPid()));
    m_lock->setStaleLockTime(0); // only a dead process leaves a stale mark
    // A zero timeout means the constructor never waits; a failed attempt drops the lock object, so
    // isHeld() is false from then on.
    if (!m_lock->tryLock(0))
        m_lock.reset();
}

SeatLock::~SeatLock() = default;

bool SeatLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

QStringList RunningSeats(const DataFolder& folder)
{
    QStringList seats;
    const QDir dir(seatsFolder(folder));
    for (const QString& name : dir.entryList({QStringLiteral("*.lock")}, QDir::Files, QDir::Name)) {
        QLockFile mark(dir.filePath(name));
        mark.setStaleLockTime(0);
        qint64 pid = 0;
        QString host;
        QString app;
        // A mark whose owner cannot be read is skipped, not counted.
        if (!mark.getLockInfo(&pid, &host, &app))
            continue;
        if (pid == QCoreApplication::applicationPid() && host == QSysInfo::machineHostName())
            continue;
        // Taking it works only when its program is gone; then it goes too.
        if (mark.tryLock(0)) {
            mark.unlock();
            continue;
        }
        seats << QStringLiteral("%1（进程 %2）").arg(host).arg(pid);
    }
    return seats;
}

} // namespace qm
