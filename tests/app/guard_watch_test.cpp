// The guard's view of the process it watches.
#include "app/guard/guard_watch.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A killed instance stays a zombie until its parent collects it; its executable reads as nothing then. The
// guard must see it as ended, not as a process running another program, or it never restarts it.
TEST(GuardWatch, AnEndedProcessNotYetCollectedCountsAsEnded)
{
    EXPECT_FALSE(orvanta::guard::Ended(::getpid()));
    EXPECT_TRUE(orvanta::guard::RunsProgram(::getpid(), QCoreApplication::applicationFilePath()));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Not collected yet: a zombie.
    bool zombie = false;
    for (int i = 0; i < 200 && !zombie; ++i) {
        zombie = orvanta::guard::Ended(child);
        if (!zombie)
            ::usleep(10000);
    }
    EXPECT_TRUE(zombie);
    EXPECT_FALSE(orvanta::guard::RunsProgram(child, QCoreApplication::applicationFilePath()));
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(orvanta::guard::Ended(child));
}

} // namespace
