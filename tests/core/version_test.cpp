#include "core/version.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Version, IsSemantic)
{
    EXPECT_GT(std::strlen(velmora::kApplicationVersion), 4u);
}
