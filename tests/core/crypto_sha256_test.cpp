#include "core/crypto/sha256.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Sha256, KnownDigests)
{
    EXPECT_EQ(sha256Hex(std::string_view()),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(sha256Hex(std::string_view("abc")),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(sha256(QByteArrayView("abc")).size(), 32);
}

} // namespace
} // namespace velmora
