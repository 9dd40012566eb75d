/*
 * Checks that a default-built Strategy starts at version 1.
 */
#include "data/models/strategy.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) { EXPECT_EQ(velmora::Strategy().version(), 1); }
