/*
 * Starts gtest, isolates the environment, then runs the tests under a windowless QCoreApplication.
 */
#include "test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    orvanta::test::isolateEnvironment();
    QCoreApplication app(argc, argv);
    return orvanta::test::runAllTests();
}
