/*
 * Checks the id and random-byte helpers in two ways: by exact text where the input bytes are
 * given, and by form, length and spread where they are drawn at random. uuidV4Of turns given bytes
 * into an id, so its results can be compared literally. isUuidV4 is run both on generated ids and
 * on a table of handwritten near misses. The tests share no state and can run in any order.
 */
#include "core/ids.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace velmora {

TEST(ValuesIds, UuidV4ShapeVersionAndVariant)
{
    const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    QSet<QChar> variants;
    for (int i = 0; i < 500; ++i) {
        const QString id = randomUuidV4();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        ASSERT_TRUE(isUuidV4(id));
        // Index 19 is the first character of the fourth group (8 + 1 + 4 + 1 + 4 + 1), where the
        // two variant bits leave only 8, 9, a or b.
        variants.insert(id[19]);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 500);
    EXPECT_EQ(variants.size(), 4); // all of 8, 9, a, b turn up in 500 draws
}

TEST(ValuesIds, UuidV4OfDrawnBytesSetsOnlyTheVersionAndVariant)
{
    // The version replaces the high half of byte 6 and the variant the top two bits of byte 8. In
    // the last row 12 becomes 42 and c4 (1100 0100) becomes 84; in the row before, 88 already has
    // the variant bits and stays.
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        { QByteArray(16, '\0'), "00000000-0000-4000-8000-000000000000" },
        { QByteArray(16, '\xff'), "ffffffff-ffff-4fff-bfff-ffffffffffff" },
        { QByteArray::fromHex("00112233445566778899aabbccddeeff"),
            "00112233-4455-4677-8899-aabbccddeeff" },
        { QByteArray::fromHex("123e4567e89b12d3c456426614174000"),
            "123e4567-e89b-42d3-8456-426614174000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(uuidV4Of(c.bytes), QString::fromLatin1(c.text)) << c.text;
    // Both neighbours of the required 16 bytes are refused, not padded or cut.
    EXPECT_THROW(uuidV4Of(QByteArray(15, 'a')), ArgumentError);
    EXPECT_THROW(uuidV4Of(QByteArray(17, 'a')), ArgumentError);
}

TEST(ValuesIds, UuidV4Check)
{
    // Upper case passes although the generator writes lower case. The braced row is 36 characters
    // long, so its length alone does not give it away.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        { "123e4567-e89b-42d3-a456-426614174000", true },
        { "123E4567-E89B-42D3-B456-426614174000", true },
        { "123e4567-e89b-12d3-a456-426614174000", false }, // version 1
        { "123e4567-e89b-42d3-c456-426614174000", false }, // not the RFC variant
        { "123e4567e89b42d3a456426614174000", false },
        { "123e4567-e89b-42d3-a456-42661417400", false },
        { "123e4567-e89b-42d3-a456-4266141740000", false },
        { "{23e4567-e89b-42d3-a456-42661417400}", false },
        { "123e4567-e89b-42d3-a456-42661417400g", false },
        { "123e4567_e89b-42d3-a456-426614174000", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUuidV4(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(ValuesIds, AlphanumericIdsUseAllSixtyTwoCharacters)
{
    QSet<QChar> chars;
    for (int i = 0; i < 400; ++i) {
        const QString id = randomAlphanumericId();
        ASSERT_EQ(id.size(), 8);
        for (QChar c : id) {
            ASSERT_TRUE(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'));
            chars.insert(c);
        }
    }
    EXPECT_EQ(chars.size(), 62); // 3200 draws leave none out in practice
    EXPECT_EQ(randomAlphanumericId(0), QString());
    EXPECT_EQ(randomAlphanumericId(100).size(), 100);
}

TEST(ValuesIds, RandomBytes)
{
    EXPECT_EQ(randomBytes(0).size(), 0);
    EXPECT_EQ(randomBytes(32).size(), 32);
    EXPECT_NE(randomBytes(32), randomBytes(32));
}

} // namespace velmora
