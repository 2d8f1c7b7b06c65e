// The settings sub-dialogs offscreen, driven by keyboard and mouse.

#include <gtest/gtest.h>
