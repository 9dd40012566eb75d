/*
 * Pins the byte layout of box frames and values to fixed hex, then checks the writer, the reader
 * and the scans that fill a keystore against it. A plain frame is a little-endian 32-bit length
 * counting the whole frame, then key, value and a CRC-32 over all bytes before it. With a cipher,
 * the value is sealed and the CRC is seeded from the key's own CRC. A scan returns -1 when it
 * accepts all the bytes, otherwise the offset of the first bad frame. Scans of a file read in
 * parts are compared with a scan of the same bytes in memory.
 */
#include "box_test_support.h"

#include "box_store/crypto/box_aes_cipher.h"
#include "box_store/file_system_error.h"
#include "box_store/internal/box_store_internal.h"
#include "box_store/internal/crc32.h"
#include "box_store/internal/frame_helper.h"
#include "box_store/internal/keystore.h"
#include "box_store/internal/random_access_file.h"

#include <openssl/evp.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace velmora::box_store::testing {
namespace {

// Writes one frame and returns its bytes; a null cipher leaves the value plain. The length that
// writeFrame returns must equal the number of bytes produced, so callers check that as well.
QByteArray frameBytes(const Frame& frame, BoxCipher* cipher, const TypeRegistry* registry)
{
    BinaryWriter writer(registry);
    const int64_t length = writer.writeFrame(frame, cipher);
    EXPECT_EQ(length, static_cast<int64_t>(writer.toBytes().size()));
    return toBytes(writer.toBytes());
}

// Reads one frame from the start of the bytes. A null result is how a checksum mismatch shows, so
// it is passed on for the caller to judge. The offset is checked only when a frame came back:
// reading must then end exactly at the last byte.
FramePtr readBack(const QByteArray& bytes, BoxCipher* cipher, const TypeRegistry* registry)
{
    BinaryReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()),
        static_cast<size_t>(bytes.size()), registry);
    FramePtr frame = reader.readFrame(cipher, 0);
    if (frame) {
        EXPECT_EQ(reader.offset(), static_cast<size_t>(bytes.size()));
    }
    return frame;
}

// One golden row: a frame and the hex it must produce. Spaces split the hex into length, key,
// value and checksum and are not part of the bytes.
struct GoldenFrame {
    const char* name;
    FramePtr frame;
    const char* hex;
};

TEST(BoxFrameGolden, PlainFramesMatchTheirBytesAndReadBack)
{
    const TypeRegistry registry;
    // In the first row the length 0x17 is 23: 4 for the length itself, 5 for the key (tag 01, size
    // 03, three characters), 10 for the value (type 04, a four-byte size, five characters) and 4
    // for the checksum. An integer key is tag 00 and four bytes, while an integer value is type 01
    // and a 64-bit float. A deletion goes straight from key to checksum, giving 13 bytes.
    const GoldenFrame cases[] = {
        { "string value", Frame::put("abc", "hello"),
            "17000000 0103616263 040500000068656c6c6f c6329a2b" },
        { "integer key and value", Frame::put(7, 1),
            "16000000 0007000000 01000000000000f03f 4bf1168f" },
        { "deletion", Frame::deletion("abc"), "0d000000 0103616263 77edf6f2" },
        { "boolean", Frame::put("abc", true), "0f000000 0103616263 0301 694b5afb" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameBytes(*c.frame, nullptr, &registry).toHex(), hex(c.hex).toHex());
        // Decodes the golden hex, not the bytes just written, so a change made to writer and
        // reader alike still fails here.
        const FramePtr back = readBack(hex(c.hex), nullptr, &registry);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->key, c.frame->key);
        EXPECT_EQ(back->deleted, c.frame->deleted);
        EXPECT_EQ(back->value, c.frame->value);
        // A frame's length includes its own four-byte length field and the checksum.
        EXPECT_EQ(back->length, hex(c.hex).size());
    }
}

TEST(BoxFrameGolden, NullIsAValueNotADeletion)
{
    const TypeRegistry registry;
    const QByteArray bytes = frameBytes(*Frame::put("abc", BoxValue()), nullptr, &registry);
    // 4 for the length, 5 for the key, 1 for the value and 4 for the checksum make 14. Index 9 is
    // the first byte after the key, where null writes its type byte 00. A deletion has no byte
    // there and would be 13 long, so this one byte tells the two apart on reading.
    EXPECT_EQ(bytes.size(), 14);
    EXPECT_EQ(bytes.mid(9, 1).toHex(), "00");
    const FramePtr back = readBack(bytes, nullptr, &registry);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->deleted);
    EXPECT_TRUE(back->value.isNull());
}

// The key used below and its CRC, worked out apart from this code (SHA-256, then CRC-32).
std::shared_ptr<BoxAesCipher> fixedCipher()
{
    std::vector<int> key(32);
    for (int i = 0; i < 32; ++i)
        key[static_cast<size_t>(i)] = i;
    auto cipher = std::make_shared<BoxAesCipher>(key);
    // The sealed bytes depend on the vector, so it is fixed to a0 up to af. With a vector that
    // changed from run to run, no golden bytes could be compared.
    BoxStoreInternal::setIvSourceForTesting(*cipher, [](uint8_t* iv) {
        for (int i = 0; i < 16; ++i)
            iv[i] = static_cast<uint8_t>(0xa0 + i);
    });
    return cipher;
}

TEST(BoxFrameGolden, EncryptedFrameMatchesItsBytesAndReadsBack)
{
    const TypeRegistry registry;
    auto cipher = fixedCipher();
    EXPECT_EQ(cipher->keyCrc(), 0xbe1d6680u);
    // The length 0x2d is 45: 4 for the length, 5 for the key, which stays readable, 16 for the
    // vector, 16 for the sealed value and 4 for the checksum. The plain value takes 10 bytes and
    // is padded to one block of 16.
    const char* golden = "2d000000 0103616263 a0a1a2a3a4a5a6a7a8a9aaabacadaeaf "
                         "39fd6d56fe26f3243ad547cc5ae5d211 ad7a5bb5";
    EXPECT_EQ(frameBytes(*Frame::put("abc", "hello"), cipher.get(), &registry).toHex(),
        hex(golden).toHex());
    const FramePtr back = readBack(hex(golden), cipher.get(), &registry);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, BoxValue("hello"));
    EXPECT_EQ(back->length, 45);

    // Without the cipher, or with another key, the checksum does not match.
    EXPECT_FALSE(readBack(hex(golden), nullptr, &registry));
    BoxAesCipher other(QByteArray(32, '\x07'));
    EXPECT_FALSE(readBack(hex(golden), &other, &registry));

    // The deletion of an encrypted box carries no vector, only the seeded checksum.
    const QByteArray deletion = frameBytes(*Frame::deletion("abc"), cipher.get(), &registry);
    // The size is that of a plain deletion, 4 + 5 + 4. The bytes must still differ from the plain
    // one, and as length and key are the same, the difference can lie only in the checksum.
    EXPECT_EQ(deletion.size(), 13);
    EXPECT_NE(deletion.toHex(), hex("0d000000 0103616263 77edf6f2").toHex());
}

TEST(BoxFrameGolden, EncryptedLengthsGrowByWholeBlocks)
{
    const TypeRegistry registry;
    BoxAesCipher cipher(QByteArray(32, '\x01'));
    // P = 10 gives 45 bytes; a string of 11 characters has P = 16 and takes a full pad block.
    EXPECT_EQ(frameBytes(*Frame::put("abc", "hello"), &cipher, &registry).size(), 45);
    // The value is 1 type byte, 4 size bytes and 11 characters, exactly 16. Padding then adds a
    // whole block, so 32 bytes are sealed and the frame is 4 + 5 + 16 + 32 + 4 = 61.
    EXPECT_EQ(frameBytes(*Frame::put("abc", "hello world"), &cipher, &registry).size(), 61);
}

TEST(BoxValueEncoding, TypeBytesAndBodies)
{
    const TypeRegistry registry;
    struct Case {
        const char* name;
        BoxValue value;
        const char* hex;
    };
    // Each value starts with its type byte, and collections follow it with a 32-bit count. Typed
    // lists and sets leave out a type byte per element, whereas lists, sets and maps of any value
    // repeat it: 1 is 8 bytes in an int list but 9 in a list of any. A box list holds the box name
    // with a one-byte size, then keys in frame form, so "ab" with keys 1 and "x" ends in 02 6162,
    // 0001000000, 010178. Sets drop duplicates before counting: { 3, 3, 4 } is written with count
    // 2.
    const Case cases[] = {
        { "null", BoxValue(), "00" },
        { "double", BoxValue(1.5), "02 000000000000f83f" },
        { "false", BoxValue(false), "03 00" },
        { "empty string", BoxValue(""), "04 00000000" },
        { "byte list", BoxValue::bytes(hex("0102")), "05 02000000 0102" },
        { "int list", BoxValue::intList({ 1, 2 }),
            "06 02000000 000000000000f03f 0000000000000040" },
        { "double list", BoxValue::doubleList({ 0.5 }), "07 01000000 000000000000e03f" },
        { "bool list", BoxValue::boolList({ true, false }), "08 02000000 0100" },
        { "string list", BoxValue::stringList({ "a", "" }), "09 02000000 01000000 61 00000000" },
        { "list of any", BoxValue::list({ 1, 2 }),
            "0a 02000000 01000000000000f03f 010000000000000040" },
        { "mixed map", BoxValue::map({ { 1, "a" }, { "k", true } }),
            "0b 02000000 01000000000000f03f 040100000061 04010000006b 0301" },
        { "box list", BoxValue::boxList({ "ab", { BoxKey(1), BoxKey("x") } }),
            "0c 02000000 02 6162 0001000000 010178" },
        { "int set", BoxValue::intSet({ 3, 3, 4 }),
            "0d 02000000 0000000000000840 0000000000001040" },
        { "double set", BoxValue::doubleSet({ 0.5 }), "0e 01000000 000000000000e03f" },
        { "string set", BoxValue::stringSet({ "a", "a" }), "0f 01000000 01000000 61" },
        { "set of any", BoxValue::set({ BoxValue(), BoxValue() }), "13 01000000 00" },
        { "2^53 + 1 rounds to 2^53", BoxValue(int64_t { 9007199254740993 }),
            "01 0000000000004043" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encode(c.value, &registry);
        EXPECT_EQ(bytes.toHex(), hex(c.hex).toHex());
        // This row cannot come back as it went in: a 64-bit float has 53 significant bits, so 2^53
        // + 1 is already 2^53 in the stored bytes.
        if (std::strcmp(c.name, "2^53 + 1 rounds to 2^53") == 0)
            EXPECT_EQ(decode(bytes, &registry), BoxValue(int64_t { 9007199254740992 }));
        else
            EXPECT_EQ(decode(bytes, &registry), c.value);
    }
}

TEST(BoxValueEncoding, LargeIntegersWarnOncePerValue)
{
    const TypeRegistry registry;
    LogCapture log;
    const QString warning = QStringLiteral(
        "WARNING: Writing integer values greater than 2^53 will result in precision loss. This is "
        "due to BoxStore storing all numbers as 64 bit floats. Consider using a BigInt.");
    // These four writes together must log the text exactly once. The first two values are 2^53 + 1
    // and 2^53 - 1, one on each side of the limit. Neither the large negative number nor 2^60
    // inside an int list may add another warning.
    encode(BoxValue(int64_t { 9007199254740993 }), &registry);
    encode(BoxValue(int64_t { 9007199254740991 }), &registry);
    encode(BoxValue(int64_t { -9007199254740993 }), &registry);
    encode(BoxValue::intList({ int64_t { 1 } << 60 }), &registry);
    EXPECT_EQ(log.count(warning), 1);
}

TEST(BoxValueEncoding, MapsKeepStoredOrderAndTheLaterRepeatedKeyWins)
{
    const TypeRegistry registry;
    // Three stored entries: "b" to 1, "a" to 2, then "b" to 3. The repeated key replaces the value
    // but keeps its first position, so the result is "b" to 3 followed by "a" to 2.
    const BoxValue value = decode(hex("0b 03000000 0401000000 62 01000000000000f03f"
                                      "0401000000 61 010000000000000040"
                                      "0401000000 62 010000000000000840"),
        &registry);
    const auto& entries = value.toMap().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, BoxValue("b"));
    EXPECT_EQ(entries[0].second, BoxValue(3));
    EXPECT_EQ(entries[1].first, BoxValue("a"));
}

TEST(BoxValueEncoding, StringsAreUtf8Strictly)
{
    const TypeRegistry registry;
    // An unpaired surrogate is written as U+FFFD.
    EXPECT_EQ(encode(BoxValue(QString(QChar(0xD800))), &registry).toHex(), "0403000000efbfbd");
    // A leading U+FEFF is kept.
    EXPECT_EQ(decode(hex("0403000000efbbbf"), &registry), BoxValue(QString(QChar(0xFEFF))));
    EXPECT_EQ(thrownText([&] { decode(hex("0401000000ff"), &registry); }),
        "FormatException: Invalid UTF-8 byte");
    // c3 opens a two-byte sequence and 28 is not a continuation byte. Reading rejects such input
    // and puts no replacement character in its place, unlike writing an unpaired surrogate.
    EXPECT_EQ(thrownText([&] { decode(hex("0402000000c328"), &registry); }),
        "FormatException: Invalid UTF-8 byte");
}

TEST(BoxValueEncoding, IntegersReadAsTruncatedNumbers)
{
    const TypeRegistry registry;
    // Truncation goes towards zero; rounding down would give -3.
    EXPECT_EQ(decode(hex("01 cdcccccccccc04c0"), &registry), BoxValue(-2)); // -2.6
    EXPECT_EQ(decode(hex("01 0000000000007e47"), &registry), // 2^120 clamps
        BoxValue(std::numeric_limits<int64_t>::max()));
    // NaN and infinity have no integer value, so both reads must throw. Only the fact of a throw
    // is checked, not its text.
    EXPECT_NE(thrownText([&] { decode(hex("01 000000000000f87f"), &registry); }), "<none>");
    EXPECT_NE(thrownText([&] { decode(hex("01 000000000000f07f"), &registry); }), "<none>");
}

TEST(BoxWriter, GrowsToThePowerOfTwoAboveTwiceTheNeed)
{
    BinaryWriter writer(nullptr);
    EXPECT_EQ(writer.capacity(), 4096u);
    writer.writeString(QString(5000, u'x'));
    // The string needs 5000 bytes plus its size field. Twice that is a little over 10000, and the
    // next power of two is 16384.
    EXPECT_EQ(writer.capacity(), 16384u);
    BinaryWriter second(nullptr);
    // The temporary array lives until the end of the statement, so its pointer stays valid for the
    // whole call.
    second.writeRaw(reinterpret_cast<const uint8_t*>(QByteArray(4000, 'a').constData()), 4000);
    second.writeRaw(reinterpret_cast<const uint8_t*>(QByteArray(200, 'b').constData()), 200);
    // The first 4000 bytes fit in the initial 4096. The next 200 raise the need to 4200, twice
    // that is 8400, and the next power of two is 16384. Doubling the old capacity would have
    // stopped at 8192.
    EXPECT_EQ(second.capacity(), 16384u);
}

// A writer that refers to large byte values gives the bytes a copying writer gives, checksums
// included, without copying those values.
TEST(BoxWriter, RefersToLargeByteValuesAndWritesWhatACopyWrites)
{
    const TypeRegistry registry;
    const QByteArray large(3000, 'L');
    const QByteArray edge(1024, 'E');
    // The sizes stand on both sides of the 1024 limit used below: 1023 is copied, while 1024 and
    // 3000 are referred to. The 2000-character text is not a byte value and is copied whatever its
    // size. This vector also keeps the values alive while the referring writer's pieces point into
    // them.
    const std::vector<FramePtr> frames = { Frame::put("a", BoxValue::bytes(large)),
        Frame::put(2, BoxValue::bytes(QByteArray(1023, 's'))), Frame::deletion("gone"),
        Frame::put("edge", BoxValue::bytes(edge)), Frame::put("text", QString(2000, u'x')),
        Frame::put("next", BoxValue::bytes(large)) };
    BinaryWriter copying(&registry);
    BinaryWriter referring(&registry);
    referring.referToValuesFrom(1024);
    for (const FramePtr& frame : frames)
        EXPECT_EQ(referring.writeFrame(*frame, nullptr), copying.writeFrame(*frame, nullptr));

    QByteArray gathered;
    std::vector<const uint8_t*> starts;
    // Joined in order, the pieces must equal the copying writer's output. Their start addresses
    // are kept because equal contents alone would not show whether a value had been copied.
    for (const auto& piece : referring.pieces()) {
        gathered += toBytes(piece);
        starts.push_back(piece.data());
    }
    EXPECT_EQ(referring.size(), static_cast<size_t>(gathered.size()));
    EXPECT_EQ(gathered.toHex(), toBytes(copying.toBytes()).toHex());
    const auto refers = [&](const QByteArray& value) {
        return std::count(
            starts.begin(), starts.end(), reinterpret_cast<const uint8_t*>(value.constData()));
    };
    // The same array was put under "a" and "next", and both frames must point at it.
    EXPECT_EQ(refers(large), 2);
    EXPECT_EQ(refers(edge), 1);
    EXPECT_EQ(refers(frames[1]->value.toBytes()), 0);
    // Once values are referred to, the output no longer lies in one run of memory, so toBytes
    // throws and pieces is the way to read it.
    EXPECT_THROW(referring.toBytes(), StateError);

    // Sealed values are the cipher's output: nothing to refer to.
    BoxAesCipher cipher(QByteArray(32, '\x03'));
    BinaryWriter sealed(&registry);
    sealed.referToValuesFrom(1024);
    sealed.writeFrame(*frames[0], &cipher);
    // The same 3000-byte value that was referred to above now gives a single piece, so toBytes
    // works again.
    EXPECT_EQ(sealed.pieces().size(), 1u);
    EXPECT_EQ(sealed.toBytes().size(), sealed.size());
}

TEST(BoxReader, ReadsUnderItsLimit)
{
    const QByteArray bytes = hex("2a 03 00 61 62 63");
    BinaryReader reader(reinterpret_cast<const uint8_t*>(bytes.constData()), 6, nullptr);
    // Peeking must not move the position: the readByte that follows gets the same 2a. The word
    // after it is little-endian, so 03 00 is 3.
    EXPECT_EQ(reader.peekBytes(1).toHex(), "2a");
    EXPECT_EQ(reader.readByte(), 0x2a);
    EXPECT_EQ(reader.readWord(), 3);
    EXPECT_EQ(reader.readString(3), "abc"); // no length field with an explicit count
    EXPECT_EQ(thrownText([&] { reader.readByte(); }), "RangeError: Not enough bytes available.");

    // The count is 0x00ffffff, about 16.7 million floats of 8 bytes, with one byte behind it. The
    // reader has to refuse it by comparing with the bytes left.
    const QByteArray list = hex("06 ffffff00 00");
    EXPECT_EQ(
        thrownText([&] { decode(list, nullptr); }), "RangeError: Not enough bytes available.");
}

// Shared setup for scans. The one-argument scan fills the fixture's keystore, which is not cleared
// between calls within a test; the other overload fills a store of the caller's choice.
class BoxFrameScan : public ::testing::Test {
protected:
    QByteArray frames(std::initializer_list<FramePtr> list)
    {
        QByteArray out;
        for (const FramePtr& f : list)
            out += frameBytes(*f, nullptr, &registry);
        return out;
    }
    int64_t scan(const QByteArray& bytes) { return scan(bytes, keystore); }
    int64_t scan(const QByteArray& bytes, Keystore& into)
    {
        return framesFromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()),
            static_cast<size_t>(bytes.size()), into, &registry, nullptr);
    }
    TypeRegistry registry;
    Keystore keystore;
};

TEST_F(BoxFrameScan, GoodFramesAndEmptyFilesScanFully)
{
    EXPECT_EQ(scan({}), -1);
    // The deletion takes key 1 out again, leaving only key 2. Its offset is the size of the frame
    // before it: 4 + 5 + 6 + 4 = 19.
    const QByteArray bytes = frames({ Frame::put(1, "a"), Frame::put(2, "b"), Frame::deletion(1) });
    EXPECT_EQ(scan(bytes), -1);
    EXPECT_EQ(keystore.length(), 1);
    EXPECT_EQ(keystore.deletedEntries(), 1);
    EXPECT_EQ(keystore.get(2)->offset, frameBytes(*Frame::put(1, "a"), nullptr, &registry).size());
}

TEST_F(BoxFrameScan, StopsQuietlyAtBadFraming)
{
    const QByteArray good = frames({ Frame::put(1, "a") });
    // Three bytes cannot even hold the length field, so the scan stops where the torn frame
    // begins. Cutting the file at the returned offset would leave whole frames only.
    QByteArray torn = good + frames({ Frame::put(2, "b") }).left(3);
    EXPECT_EQ(scan(torn), good.size());
    // All seven announced bytes are present, but a frame needs at least 8 for its length and
    // checksum, so the length itself is refused.
    QByteArray seven = good + hex("07000000 000000");
    EXPECT_EQ(scan(seven), good.size());
    QByteArray flipped = good + good;
    // Toggles one bit in the second frame's checksum, leaving its length and contents correct.
    flipped[flipped.size() - 1] = static_cast<char>(flipped[flipped.size() - 1] ^ 1);
    EXPECT_EQ(scan(flipped), good.size());
}

TEST_F(BoxFrameScan, AFileReadInPartsGivesWhatOneReadGivesAndItsBytesStayIntact)
{
    // Different seeds give each value its own contents, so a value read from a neighbour's place
    // in the file would show.
    auto pattern = [](int size, char seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(seed + i % 31);
        return bytes;
    };
    // Byte values of several sizes, one larger than every part, a replaced and a deleted key,
    // then a torn frame.
    const QByteArray good = frames({ Frame::put(1, BoxValue::bytes(pattern(50, 'a'))),
        Frame::put("big", BoxValue::bytes(pattern(700, 'b'))), Frame::put(2, "text"),
        Frame::put(3, BoxValue::bytes(pattern(90, 'c'))), Frame::deletion(2),
        Frame::put(1, BoxValue::bytes(pattern(30, 'z'))),
        Frame::put(4, BoxValue::bytes(QByteArray())) });
    const QByteArray file = good + frames({ Frame::put(5, "torn") }).left(6);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.box"));
    writeFile(path, file);
    Keystore reference;
    // The in-memory scan sets the expected result: it stops at the torn frame and leaves keys 1,
    // "big", 3 and 4.
    ASSERT_EQ(scan(file, reference), good.size());

    struct Row {
        const char* name;
        FileReadParts parts;
    };
    using Ahead = FileReadParts::Ahead;
    // The last row's part is 995 bytes, so its boundary falls exactly between the last good frame
    // and the torn bytes.
    const Row rows[] = { { "whole", {} },
        { "parts of 64, read when waited for", { 0, 64, Ahead::onTheCallersThread } },
        { "parts of 64, read ahead on a thread", { 0, 64, Ahead::onAThreadOfItsOwn } },
        { "parts of 200", { 0, 200 } },
        { "parts of the file's size", { 0, size_t(good.size()) } } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Keystore scanned;
        EXPECT_EQ(framesFromFile(RandomAccessFile(path, RandomAccessFile::Mode::Read), scanned,
                      &registry, nullptr, row.parts),
            good.size());
        ASSERT_EQ(scanned.length(), reference.length());
        EXPECT_EQ(scanned.deletedEntries(), reference.deletedEntries());
        for (auto it = reference.entries().begin(); it != reference.entries().end(); ++it) {
            const FramePtr read = scanned.get(it.key());
            ASSERT_TRUE(read);
            EXPECT_TRUE(read->value == it.frame()->value);
            EXPECT_EQ(read->offset, it.frame()->offset);
            EXPECT_EQ(read->length, it.frame()->length);
        }
        // A value changed after the scan is a copy: its neighbours in the file stay as read.
        QByteArray first = scanned.get(1)->value.toBytes();
        first[0] = '!';
        // Growing the value from 30 to 94 bytes in place would run over whatever lies behind it.
        // The checks below would then find changed bytes in the store.
        first.append(QByteArray(64, 'x'));
        EXPECT_TRUE(scanned.get(1)->value == BoxValue::bytes(pattern(30, 'z')));
        EXPECT_TRUE(scanned.get(3)->value == BoxValue::bytes(pattern(90, 'c')));
        EXPECT_TRUE(scanned.get(4)->value == BoxValue::bytes(QByteArray()));
    }
}

TEST_F(BoxFrameScan, AFileReadAheadStopsAtItsFirstBadFrameAndFailsWithItsReadError)
{
    // Enough frames of sizes that straddle the parts, so that the reading runs well past the
    // bad one while it is looked at.
    std::vector<QByteArray> each;
    // Values run from 10 to 106 bytes, so with 18 bytes of framing the frames take 28 to 124
    // bytes, some of them longer than a part of 100.
    for (int i = 0; i < 400; ++i)
        each.push_back(frames({ Frame::put(i, BoxValue::bytes(QByteArray(10 + i % 97, 'v'))) }));
    QByteArray file;
    qsizetype badAt = 0;
    for (size_t i = 0; i < each.size(); ++i) {
        if (i == 150)
            badAt = file.size();
        file += each[i];
    }
    // Offset 9 in a frame with an integer key is the value's type byte, after 4 bytes of length
    // and 5 of key. The checksum fails before the value is decoded, so the scan returns an offset
    // and does not throw over an unknown type.
    file[badAt + 9] = static_cast<char>(file[badAt + 9] ^ 0x40);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.box"));
    writeFile(path, file);
    const QString folder = dir.filePath(QStringLiteral("folder.box"));
    ASSERT_TRUE(QDir().mkpath(folder));

    using Ahead = FileReadParts::Ahead;
    for (const FileReadParts parts :
        { FileReadParts {}, FileReadParts { 0, 100, Ahead::onTheCallersThread },
            FileReadParts { 0, 100, Ahead::onAThreadOfItsOwn },
            FileReadParts { 0, 4096, Ahead::onAThreadOfItsOwn } }) {
        SCOPED_TRACE(::testing::Message() << parts.part << " " << int(parts.ahead));
        Keystore scanned;
        EXPECT_EQ(framesFromFile(RandomAccessFile(path, RandomAccessFile::Mode::Read), scanned,
                      &registry, nullptr, parts),
            badAt);
        // Frames 0 to 149 are loaded. The good frames behind the bad one must stay out, even if
        // their bytes had already been read ahead.
        EXPECT_EQ(scanned.length(), 150);
        EXPECT_FALSE(scanned.get(150));
        EXPECT_TRUE(scanned.get(149)->value == BoxValue::bytes(QByteArray(10 + 149 % 97, 'v')));

        // A file that cannot be read (a folder has a length but no bytes) fails the scan, never
        // reads as an empty or cut box.
        const RandomAccessFile unreadable(folder, RandomAccessFile::Mode::Read);
        // Where a folder reports length 0 it looks just like an empty box, so there is no read
        // error to expect.
        if (unreadable.length() == 0)
            continue;
        Keystore none;
        // With reading on a thread of its own, the error still has to reach the caller as an
        // exception.
        EXPECT_THROW(framesFromFile(unreadable, none, &registry, nullptr, parts), FileSystemError);
    }
}

TEST_F(BoxFrameScan, TextKeysWithByteValuesReadFromAFileAsFromBytes)
{
    // Text keys of every length around eight bytes, one not ASCII, with byte values (one empty),
    // other values, a replaced and a deleted text key; then a byte list with spare bytes after
    // it inside its frame (key "s", three bytes, two spare).
    QByteArray spare = hex("15000000 01 01 73 05 03000000 616263 eeee");
    const uint32_t crc = crc32Compute(reinterpret_cast<const uint8_t*>(spare.constData()), 17);
    spare.append(reinterpret_cast<const char*>(&crc), 4);
    const QByteArray good
        = frames({ Frame::put("k", BoxValue::bytes("1")),
              Frame::put("key_0007", BoxValue::bytes("22")),
              Frame::put("key_00008", BoxValue::bytes("333")),
              Frame::put("key_0000000016", BoxValue::bytes(QByteArray(70, 'x'))),
              Frame::put("key_00000000017", BoxValue::bytes(QByteArray())),
              Frame::put(QString::fromUtf8("schl\xc3\xbcssel"), BoxValue::bytes("4")),
              Frame::put("text", "not bytes"), Frame::put("k", BoxValue::bytes("5")),
              Frame::deletion("key_0007") })
        + spare;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.box"));
    writeFile(path, good);
    Keystore reference;
    ASSERT_EQ(scan(good, reference), -1);
    // A part of 40 bytes is shorter than the 70-byte value, so that frame has to be put together
    // from several parts.
    for (const FileReadParts parts : { FileReadParts {}, FileReadParts { 0, 40 } }) {
        SCOPED_TRACE(parts.part);
        Keystore scanned;
        EXPECT_EQ(framesFromFile(RandomAccessFile(path, RandomAccessFile::Mode::Read), scanned,
                      &registry, nullptr, parts),
            -1);
        ASSERT_EQ(scanned.length(), reference.length());
        EXPECT_EQ(scanned.deletedEntries(), reference.deletedEntries());
        // The two iterators move in step, which also checks that both stores hold their keys in
        // the same order. The loop tests only the reference's end, so the equal lengths asserted
        // above keep the second iterator in range.
        for (auto it = reference.entries().begin(), at = scanned.entries().begin();
             it != reference.entries().end(); ++it, ++at) {
            EXPECT_TRUE(at.key() == it.key()) << at.key().displayText().toStdString();
            EXPECT_TRUE(at.frame()->value == it.frame()->value);
            EXPECT_EQ(at.frame()->offset, it.frame()->offset);
            EXPECT_EQ(at.frame()->length, it.frame()->length);
        }
        EXPECT_TRUE(scanned.get("s")->value == BoxValue::bytes("abc"));
        // A key changed after the scan is a copy; its neighbour's text stays as read.
        QString changed = scanned.get("key_00008")->key.toString();
        changed[0] = u'!';
        EXPECT_EQ(scanned.get("key_0000000016")->key.toString(), "key_0000000016");
    }
}

TEST_F(BoxFrameScan, GoodChecksumOverBadContentsThrows)
{
    // Key tag 2 under a correct checksum.
    QByteArray frame = hex("0a000000 02 00");
    const uint32_t crc = crc32Compute(reinterpret_cast<const uint8_t*>(frame.constData()), 6);
    frame.append(reinterpret_cast<const char*>(&crc), 4);
    EXPECT_EQ(thrownText([&] { scan(frame); }),
        "BoxStoreError: Unsupported key type. Frame might be corrupted.");
}

TEST_F(BoxFrameScan, SkipsValueBytesTheValueDoesNotUse)
{
    // Key 1, value true, then two spare bytes inside the frame.
    QByteArray frame = hex("11000000 0001000000 0301 eeee");
    const uint32_t crc = crc32Compute(reinterpret_cast<const uint8_t*>(frame.constData()), 13);
    frame.append(reinterpret_cast<const char*>(&crc), 4);
    const QByteArray bytes = frame + frames({ Frame::put(2, "b") });
    EXPECT_EQ(scan(bytes), -1);
    EXPECT_EQ(keystore.get(1)->value, BoxValue(true));
    EXPECT_EQ(keystore.get(2)->value, BoxValue("b"));
}

// Sealed values made from chosen plain bytes under a correct checksum: byte lists are opened
// straight into their own array, which must keep the reader's rules for counts.
TEST(BoxFrameSealed, ByteListCountsReadAsThePlainReaderDoes)
{
    const auto cipher = fixedCipher();
    // The prefix of the expected text chooses the check below: an error text, a string value, or
    // the hex of a byte list. The string row shows that other types still read correctly when
    // sealed.
    const struct {
        const char* plain;
        const char* expected; // hex of the value's bytes, or the error
    } cases[] = {
        { "05 03000000 616263", "616263" },
        { "05 02000000 616263", "6162" }, // a spare byte inside the value is skipped
        { "05 00000000", "" },
        { "05 04000000 616263", "RangeError: Not enough bytes available." },
        { "05 000000", "RangeError: Not enough bytes available." },
        { "04 03000000 616263", "string abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        const QByteArray plain = hex(c.plain);
        // Four zero bytes hold the place of the length, which is known only after sealing; integer
        // key 1 follows.
        QByteArray frame = hex("00000000 0001000000");
        // Leaves room for the 16-byte vector and up to 16 bytes of padding. Eight plain bytes give
        // 32 sealed ones.
        std::vector<uint8_t> sealed(static_cast<size_t>(plain.size()) + 32);
        const size_t n = cipher->encrypt(reinterpret_cast<const uint8_t*>(plain.constData()),
            static_cast<size_t>(plain.size()), sealed.data());
        frame.append(reinterpret_cast<const char*>(sealed.data()), static_cast<qsizetype>(n));
        const auto length = static_cast<uint32_t>(frame.size() + 4);
        // The length must be filled in before the checksum is taken, because the checksum covers
        // it. For 32 sealed bytes it is 9 + 32 + 4 = 45.
        std::memcpy(frame.data(), &length, 4);
        const uint32_t crc = crc32Compute(reinterpret_cast<const uint8_t*>(frame.constData()),
            static_cast<size_t>(frame.size()), cipher->keyCrc());
        frame.append(reinterpret_cast<const char*>(&crc), 4);

        const TypeRegistry registry;
        FramePtr back;
        // If reading throws, back stays null. The branches that expect a value assert back first,
        // so an unexpected error fails there.
        const QString error = thrownText([&] { back = readBack(frame, cipher.get(), &registry); });
        if (QByteArray(c.expected).startsWith("RangeError")) {
            EXPECT_EQ(error, QString::fromLatin1(c.expected));
        } else if (QByteArray(c.expected).startsWith("string ")) {
            ASSERT_TRUE(back);
            EXPECT_EQ(back->value, BoxValue("abc"));
        } else {
            ASSERT_TRUE(back);
            EXPECT_EQ(back->value, BoxValue::bytes(hex(c.expected)));
        }
    }
}

// Lists and maps of a damaged frame report the failing element's own error, not a size
// guessed from the element count; only the fixed-size lists check the whole size first.
TEST(BoxReader, DamagedCollectionsReportTheElementsOwnError)
{
    const TypeRegistry registry;
    // The counts promise more elements than there are bytes, yet where an element is itself bad,
    // its own error must come first: 63 is type id 99, and 07 is no known key tag. Elements of
    // fixed size are checked up front, so three floats need 24 bytes and are refused when 8 are
    // left.
    const struct {
        const char* bytes;
        const char* error;
    } cases[] = {
        // A string list of 3 whose first string holds a bad UTF-8 byte.
        { "09 03000000 01000000ff", "FormatException: Invalid UTF-8 byte" },
        // A list of 5 whose first element has an unregistered type id.
        { "0a 05000000 63", "Cannot read, unknown typeId: 99." },
        // A map of 4 whose first key is a bad string.
        { "0b 04000000 0401000000ff", "FormatException: Invalid UTF-8 byte" },
        // A box list of 3 whose first key has an unsupported key type.
        { "0c 03000000 01 61 07", "Unsupported key type. Frame might be corrupted." },
        // A list whose elements simply run out.
        { "0a 03000000 00", "RangeError: Not enough bytes available." },
        // The fixed-size lists still check the whole size first.
        { "06 03000000 0000000000000000", "RangeError: Not enough bytes available." },
        { "08 05000000 01", "RangeError: Not enough bytes available." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString error = thrownText([&] { decode(hex(c.bytes), &registry); });
        // Looks for the text within the message, because some errors put a type name such as
        // "BoxStoreError: " in front.
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    }
    // A huge corrupt count reserves nothing beyond the bytes that are there.
    EXPECT_EQ(thrownText([&] { decode(hex("0a ffffffff 00 00"), &registry); }),
        "RangeError: Not enough bytes available.");
}

} // namespace
} // namespace velmora::box_store::testing
