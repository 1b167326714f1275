#include "widgets/GuardedApplication.h"

#include <gtest/gtest.h>

// Every test program runs inside the program's own application object: the database
// drivers, host look-ups, child processes and windows need one. Windows are
// drawn off screen unless the caller chose a platform.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qm::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
