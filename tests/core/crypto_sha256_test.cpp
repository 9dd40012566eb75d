/*
 * Checks the one-shot SHA-256 functions against known digests, then uses the one-shot result as
 * the reference for Sha256Stream, which gets the same text cut into pieces of several sizes.
 */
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
    // The raw digest has 32 bytes, half the 64 characters of the hex form.
    EXPECT_EQ(sha256(QByteArrayView("abc")).size(), 32);
}

// The stream gives the one-shot digest however the bytes are cut, empty pieces included.
TEST(Sha256, StreamMatchesOneShotDigestWhateverThePieces)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += static_cast<char>('a' + i % 26);
    // SHA-256 works on 64-byte blocks, so 63 makes the cuts drift across block edges, 64 puts them
    // exactly on the edges, and 1000 leaves a part block after each add.
    for (const std::size_t piece :
        { std::size_t(1), std::size_t(63), std::size_t(64), std::size_t(1000), text.size() }) {
        Sha256Stream stream;
        stream.add(std::string_view());
        // substr clips the last piece: with 64, the 3000 bytes become 46 full pieces and one of
        // 56.
        for (std::size_t at = 0; at < text.size(); at += piece)
            stream.add(std::string_view(text).substr(at, piece));
        EXPECT_EQ(stream.hexDigest(), sha256Hex(std::string_view(text))) << piece;
    }
    Sha256Stream empty;
    EXPECT_EQ(empty.hexDigest(), sha256Hex(std::string_view()));
}

} // namespace
} // namespace velmora
