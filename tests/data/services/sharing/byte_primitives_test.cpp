/*
 * Pins the byte format of shared strategies from its smallest parts up to the field block. Writer
 * tests compare exact hex, reader tests feed hand-written bytes, and several cases do both so that
 * the two sides stay in step. Since the expected bytes stand for data already exchanged, a change
 * that breaks them changes the format. Malformed input has to end in a typed error whose text
 * includes the offset.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/internal/byte_io.h"
#include "data/services/sharing/internal/strategy_binary.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velmora::sharing {
namespace {

using testing::hexBytes;
using testing::hexOf;

TEST(StrategyBytePrimitives, VarintGoldenBytes)
{
    // Seven bits per byte, lowest group first, with the top bit set while more follow. 300 is 2 *
    // 128 + 44, so it gives 44 + 128 = AC and then 02. Negative values are written as zero.
    const struct {
        int64_t value;
        const char* hex;
    } cases[] = { { 0, "00" }, { 127, "7F" }, { 128, "80 01" }, { 300, "AC 02" },
        { 16384, "80 80 01" }, { -5, "00" }, { std::numeric_limits<int64_t>::min(), "00" } };
    for (const auto& c : cases) {
        ByteWriter out;
        out.writeVarint(c.value);
        EXPECT_EQ(hexOf(out.bytes()), c.hex) << c.value;
    }
}

TEST(StrategyBytePrimitives, VarintReaderTakesNonMinimalAndOverlongForms)
{
    // 80 00 is zero spread over two bytes. Both must be consumed, or the 300 behind them would be
    // read from the wrong place.
    const QByteArray nonMinimal = hexBytes("80 00 AC 02");
    ByteReader in(nonMinimal);
    EXPECT_EQ(in.readVarint(), 0u);
    EXPECT_EQ(in.readVarint(), 300u);
    // Groups beyond 63 bits are dropped, not shifted into undefined behaviour.
    const QByteArray longForm = hexBytes("81 80 80 80 80 80 80 80 80 80 80 00");
    ByteReader longIn(longForm);
    EXPECT_EQ(longIn.readVarint(), 1u);
    // Dropped groups still have to be consumed, so that the next field starts after the closing
    // 00.
    EXPECT_TRUE(longIn.atEnd());
}

TEST(StrategyBytePrimitives, Float16IsSaturatingFixedPointThousandths)
{
    // Values are multiplied by 1000, rounded with halves away from zero, and stored as a signed
    // 16-bit number, low byte first. 1.2345 becomes 1234.5, then 1235 or 0x04D3, written D3 04.
    // Anything outside -32.768 to 32.767 is held at the nearer end.
    const struct {
        double value;
        const char* hex;
        double readBack;
    } cases[] = { { 0.0005, "01 00", 0.001 }, { -0.0005, "FF FF", -0.001 },
        { 1.2345, "D3 04", 1.235 }, { -1.2345, "2D FB", -1.235 }, { 0.1234, "7B 00", 0.123 },
        { 32.767, "FF 7F", 32.767 }, { 40.0, "FF 7F", 32.767 }, { -32.768, "00 80", -32.768 },
        { -40.0, "00 80", -32.768 }, { 0.0, "00 00", 0.0 } };
    for (const auto& c : cases) {
        ByteWriter out;
        out.writeFloat16(c.value);
        EXPECT_EQ(hexOf(out.bytes()), c.hex) << c.value;
        const QByteArray written = out.toByteArray();
        ByteReader in(written);
        // The comparison is exact. Dividing 1235 by 1000.0 gives the same double as the literal
        // 1.235, while multiplying by 0.001 can miss by a last digit.
        EXPECT_EQ(in.readFloat16(), c.readBack) << c.value;
    }
    ByteWriter out;
    // Infinity is refused like NaN and not held at the limit, although 40.0 is.
    EXPECT_THROW(out.writeFloat16(std::nan("")), ArgumentError);
    EXPECT_THROW(out.writeFloat16(std::numeric_limits<double>::infinity()), ArgumentError);
}

TEST(StrategyBytePrimitives, Uint32ColoursAndStrings)
{
    ByteWriter out;
    out.writeUint32(0xFF0000FF);
    out.writeUint32(0xFFFFFFFF);
    out.writeString(QString());
    // The length in front counts UTF-8 bytes, not characters: this single letter is written as 02
    // C3 A9.
    out.writeString(QStringLiteral("é"));
    EXPECT_EQ(hexOf(out.bytes()), "FF 00 00 FF FF FF FF FF 00 02 C3 A9");
    const QByteArray written = out.toByteArray();
    ByteReader in(written);
    EXPECT_EQ(in.readUint32(), 0xFF0000FFLL);
    EXPECT_EQ(in.readUint32(), 0xFFFFFFFFLL); // never negative
    EXPECT_EQ(in.readString(), QString());
    EXPECT_EQ(in.readString(), QStringLiteral("é"));
}

TEST(StrategyBytePrimitives, StrictUtf8)
{
    // Each string sits behind two bytes of something else, so the offset is the payload's.
    const struct {
        const char* hex;
        const char* error; // null: valid
    } cases[] = {
        { "C3 28", "FormatException: Invalid UTF-8 at offset 3" },
        { "C0 AF", "FormatException: Invalid UTF-8 at offset 3" },
        { "ED A0 80", "FormatException: Invalid UTF-8 at offset 3" },
        { "41 E2 82", "FormatException: Invalid UTF-8 at offset 4" },
        { "F4 90 80 80", "FormatException: Invalid UTF-8 at offset 3" },
        { "80", "FormatException: Invalid UTF-8 at offset 3" },
        { "F0 9F 98 80", nullptr },
        { "EF BB BF 41", nullptr },
    };
    // The bad cases are a missing continuation byte, an overlong form, a surrogate, a cut-off
    // sequence, a code point above U+10FFFF and a lone continuation byte. Two filler bytes and the
    // length put the text at offset 3. The error names the start of the bad sequence, so a valid
    // 41 in front moves it to 4.
    for (const auto& c : cases) {
        const QByteArray body = hexBytes(c.hex);
        QByteArray bytes = hexBytes("AA BB");
        // One byte is a whole varint only below 128, which holds for these bodies of at most four
        // bytes.
        bytes.append(static_cast<char>(body.size()));
        bytes.append(body);
        ByteReader in(bytes, 2);
        if (c.error) {
            try {
                in.readString();
                ADD_FAILURE() << c.hex << " was accepted";
            } catch (const FormatError& e) {
                EXPECT_EQ(e.toString().toStdString(), c.error) << c.hex;
            }
        } else {
            const QString text = in.readString();
            EXPECT_EQ(text.toUtf8(), body) << c.hex; // a leading U+FEFF is kept
        }
    }
}

TEST(StrategyBytePrimitives, ReadsPastTheEndFailWithTheOffset)
{
    const struct {
        const char* hex;
        int what; // 0 byte, 1 varint, 2 string, 3 float16, 4 uint32
        const char* error;
    } cases[] = {
        { "", 0, "RangeError: Payload ended early at offset 0" },
        { "80 80", 1, "RangeError: Payload ended early at offset 0" },
        { "05 41 42", 2, "RangeError: Payload ended early at offset 0" },
        { "01", 3, "RangeError: Payload ended early at offset 0" },
        { "01 02 03", 4, "RangeError: Payload ended early at offset 0" },
        // A length of 2^40 fails at once, before anything is allocated.
        { "80 80 80 80 80 20 41", 2, "RangeError: Payload ended early at offset 0" },
    };
    // The offset is where the value began, not where the bytes ran out. 80 80 ends after two bytes
    // yet reports 0, and a string cut short reports the position of its length.
    for (const auto& c : cases) {
        const QByteArray bytes = hexBytes(c.hex);
        ByteReader in(bytes);
        try {
            switch (c.what) {
            case 0:
                in.readByte();
                break;
            case 1:
                in.readVarint();
                break;
            case 2:
                in.readString();
                break;
            case 3:
                in.readFloat16();
                break;
            default:
                in.readUint32();
            }
            // Reached only when the read succeeds. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.hex << " was read";
        } catch (const RangeError& e) {
            EXPECT_EQ(e.toString().toStdString(), c.error) << c.hex;
        }
    }
}

TEST(StrategyByteFieldConfig, DimensionsAreWholeMetresCappedAt255)
{
    // The four bytes are field type, length, width and the half-field flag. Fractions are cut off,
    // not rounded: 23.77 becomes 23, or 17 in hex, where rounding would give 18. Negative sizes
    // become 0, and an unknown or missing type is written as 00.
    const struct {
        const char* config;
        const char* hex;
    } cases[] = {
        { R"({"fieldType":"rugby","length":100.0,"width":70.0})", "00 64 46 00" },
        { R"({"fieldType":"tennis","length":23.77,"width":10.97})", "0B 17 0A 00" },
        { R"({"fieldType":"custom","length":105.5,"width":68.0,
              "sportSpecificProperties":{"halfFieldMode":true}})",
            "03 69 44 01" },
        // 400 m would wrap to 144 in one byte.
        { R"({"fieldType":"nope","length":400.0,"width":-3.0})", "00 FF 00 00" },
        { R"({"length":10,"width":5})", "00 0A 05 00" },
    };
    for (const auto& c : cases) {
        ByteWriter out;
        encodeFieldConfig(out, parseJson(c.config));
        EXPECT_EQ(hexOf(out.bytes()), c.hex) << c.config;
    }
    ByteWriter out;
    // Text in place of a number and a missing length give the same error type; no default size is
    // filled in.
    EXPECT_THROW(encodeFieldConfig(out, parseJson(R"({"length":"long","width":5})")), FormatError);
    EXPECT_THROW(encodeFieldConfig(out, parseJson(R"({"width":5})")), FormatError);
}

TEST(StrategyByteFieldConfig, OldBlocksAndTheHalfFieldBit)
{
    // In the four-byte blocks only the lowest bit of the last byte is the half-field flag, so FE
    // reads as false. The long blocks of versions 5 and 9 differ: the byte before the last gives
    // true for 01 but false for 03. Version 4 reads as false even with 01 in the fourth place. The
    // unknown type 10 falls back to rugby.
    const struct {
        int version;
        const char* hex;
        const char* fieldType;
        bool halfField;
    } cases[] = {
        { 10, "05 1C 0F FE", "basketball", false },
        { 17, "0E 0E 07 01", "tableTennis", true },
        { 12, "10 0E 07 00", "rugby", false },
        { 5, "01 69 44 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00", "soccer", true },
        { 9, "01 69 44 00 00 00 00 00 00 00 00 00 00 00 00 00 03 00", "soccer", false },
        { 4, "02 69 44 01 00 00 00 00 00 00 00 00 00 00 00 00", "americanFootball", false },
    };
    for (const auto& c : cases) {
        // The extra EE marks the end of the block. Reading it next shows that the decoder took the
        // right number of bytes for that version.
        const QByteArray bytes = hexBytes(std::string(c.hex) + " EE");
        ByteReader in(bytes);
        const Json config = decodeFieldConfig(in, c.version);
        EXPECT_EQ(in.readByte(), 0xEE) << c.version; // the block's own size was consumed
        EXPECT_EQ(config["fieldType"], c.fieldType);
        EXPECT_EQ(config["sportSpecificProperties"]["halfFieldMode"], c.halfField) << c.hex;
        // Grid settings come out the same for all these blocks whatever their bytes hold, and no
        // colour is reported.
        EXPECT_EQ(config["showGridLines"], true);
        EXPECT_EQ(config["gridSpacing"], 5.0);
        EXPECT_FALSE(config.contains("fieldColor"));
    }
}

} // namespace
} // namespace velmora::sharing
