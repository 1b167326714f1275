#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test program runs inside a Qt application object: the database
// drivers, host look-ups and child processes need one.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
