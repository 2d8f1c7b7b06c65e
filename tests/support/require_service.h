#pragma once

// A test that needs an outside service (a sound server, icecast2, MariaDB, an X server, a test server, an
// installed package) states it once: the CI machine is set up with every one of them (CI=true), so there a
// service that cannot start is a fault of the run and fails the test; elsewhere the test is skipped.

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace orvanta::test {

// True when the CI environment asks for every service to start.
inline bool runningInCI()
{
    return qEnvironmentVariable("CI") == QLatin1String("true");
}

inline std::string serviceText(const std::string &AWhy)
{
    return AWhy;
}
inline std::string serviceText(const QString &AWhy)
{
    return AWhy.toStdString();
}
inline std::string serviceText(const char *AWhy)
{
    return AWhy;
}

} // namespace orvanta::test

// In a test body or SetUp: AStarted is looked at once; when false the test fails under CI=true and is skipped
// elsewhere, with AWhy (a std::string, QString or C string, evaluated only then) as the reason.
#define ORVANTA_REQUIRE_SERVICE(AStarted, AWhy)                                                                 \
    do {                                                                                                        \
        if (!(AStarted)) {                                                                                      \
            const std::string orvantaServiceWhy = ::orvanta::test::serviceText(AWhy);                           \
            if (::orvanta::test::runningInCI())                                                                 \
                FAIL() << orvantaServiceWhy;                                                                    \
            GTEST_SKIP() << orvantaServiceWhy;                                                                  \
        }                                                                                                       \
    } while (false)
