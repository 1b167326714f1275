#include "maintenance/SeatLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

namespace {

// A mark as a running program leaves it: its pid, its name, its host.
void writeMark(const QDir& seats, qint64 pid, const QString& app)
{
    QFile mark(seats.filePath(QStringLiteral("%1-%2.lock").arg(QSysInfo::machineHostName()).arg(pid)));
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.write(QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(app, QSysInfo::machineHostName()).toUtf8());
}

TEST(SeatLock, OtherRunningProgramsAreSeenAndDeadOnesForgotten)
{
    QTemporaryDir dir;
    const DataFolder folder(dir.path());
    {
        const SeatLock own(folder);
        ASSERT_TRUE(own.isHeld());
        EXPECT_TRUE(RunningSeats(folder).isEmpty()); // this program itself does not count

        QProcess other;
        other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        ASSERT_TRUE(other.waitForStarted());
        const QDir seats(folder.file(QStringLiteral("Seats")));
        writeMark(seats, other.processId(), QStringLiteral("sleep"));
        writeMark(seats, 999999999, QStringLiteral("quillmark")); // gone long ago
        const QStringList running = RunningSeats(folder);
        ASSERT_EQ(running.size(), 1);
        EXPECT_TRUE(running.first().contains(QString::number(other.processId())));
        other.kill();
        other.waitForFinished();
        EXPECT_TRUE(RunningSeats(folder).isEmpty());
        EXPECT_EQ(seats.entryList(QDir::Files).size(), 1); // only this program's mark is left
    }
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Seats"))).entryList(QDir::Files).isEmpty());
}

} // namespace
