/*
 * Checks that the library's last error reads Ok when nothing has failed.
 */
#include "platform/soundlib/soundlib.h"
#include <gtest/gtest.h>
TEST(Soundlib, Smoke) { EXPECT_EQ(sl::lastError(), sl::Error::Ok); }
