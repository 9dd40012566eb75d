/*
 * Compresses four inputs with deflateZlibSmallest, checks the first two bytes of each stream, and
 * expands it again with inflateZlibCapped to compare with the input. For the repetitive input the
 * stream must also be no longer than the one deflateZlib gives at level 9.
 */
#include "core/compression.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <random>

namespace velmora {

TEST(Compression, TheSmallestStreamIsAZlibStreamOfTheSameBytes)
{
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(5);
    QByteArray noise(10000, Qt::Uninitialized);
    for (char& c : noise)
        c = char(random());
    QByteArray frames;
    // The x value has a period of 40, so the 2000 records are 50 copies of one run.
    for (int i = 0; i < 2000; ++i)
        frames += "{\"x\":" + QByteArray::number(0.1 + 0.01 * (i % 40)) + ",\"y\":0.3}";
    const struct {
        const char* what;
        QByteArray data;
        bool compressible;
    } cases[] = { { "nothing", {}, false }, { "one byte", "x", false }, { "noise", noise, false },
        { "repeated records", frames, true } };
    for (const auto& c : cases) {
        const QByteArray stream = deflateZlibSmallest(c.data);
        // A zlib header (deflate, 32 KB window, its check bits) and the same bytes back.
        ASSERT_GE(stream.size(), 6) << c.what;
        EXPECT_EQ(stream[0], '\x78') << c.what;
        // Read as one big-endian number, the two header bytes must be a multiple of 31: 0x78 0xDA
        // is 30938, which is 31 * 998.
        EXPECT_EQ(((uchar(stream[0]) << 8) | uchar(stream[1])) % 31, 0) << c.what;
        EXPECT_EQ(inflateZlibCapped(stream), c.data) << c.what;
        if (c.compressible) {
            EXPECT_LE(stream.size(), deflateZlib(c.data, 9).size()) << c.what;
        }
    }
}

} // namespace velmora
