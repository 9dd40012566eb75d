/*
 * Checks how group folders are turned into a compact payload and back. Strategy and template
 * folders share one layout: version byte, name, description, colour flag with optional colour,
 * child ids, sort order, expanded byte and role byte. The payload holds no id, parent or times, so
 * the decoding calls take these as arguments. Failures surface as one exception type whose text
 * wraps the inner cause, and failureOf turns that text into something a test can compare.
 */
#include "sharing_test_support.h"

#include "data/services/sharing/group_binary_encoder.h"

#include "data/models/strategy_group.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using testing::hexBytes;
using testing::hexOf;

// Fixed times keep whole-object comparisons stable. Both are handed to the decoder as arguments
// and never come out of a payload.
const DateTime kCreated = DateTime::parse(QStringLiteral("2024-03-01T10:00:00.000"));
const DateTime kModified = DateTime::parse(QStringLiteral("2024-03-02T11:00:00.000"));

// Fills in what the cases leave out. The id is set only when empty, but createdAt is always
// replaced, so a time given by a case has no effect.
StrategyGroup folder(StrategyGroup::Fields fields)
{
    if (fields.id.isEmpty())
        fields.id = QStringLiteral("strategygroup_1");
    fields.createdAt = kCreated;
    return StrategyGroup(std::move(fields));
}

// Catches only the coding exception. Any other type leaves the helper and fails the test, which
// shows when an inner range or format error was not wrapped. A call that succeeds returns a text
// no expected message can equal.
template<typename Fn> std::string failureOf(Fn&& fn)
{
    try {
        fn();
    } catch (const GroupCodingException& e) {
        return e.toString().toStdString();
    }
    return "no failure";
}

TEST(GroupBinaryEncoder, GoldenPayloads)
{
    const GroupBinaryEncoder encoder;
    // In the second case the colour flag 01 is followed by 0xFFFF0000 as 00 00 FF FF, and the
    // final 01 01 is expanded and player. In the third, 02 counts the children, 01 61 and 02 62 63
    // are their ids, and AC 02 is sort order 300.
    const struct {
        StrategyGroup::Fields fields;
        const char* hex;
    } cases[] = {
        // A six-byte name and nothing else: 14 bytes.
        { { .name = QStringLiteral("Attack"), .isExpanded = false },
            "02 06 41 74 74 61 63 6B 00 00 00 00 00 00" },
        { { .name = QStringLiteral("R"),
              .color = 0xFFFF0000,
              .isExpanded = true,
              .userRole = QStringLiteral("player") },
            "02 01 52 00 01 00 00 FF FF 00 00 01 01" },
        { { .name = QString(),
              .description = QStringLiteral("d"),
              .childGroupIds = { QStringLiteral("a"), QStringLiteral("bc") },
              .sortOrder = 300,
              .isExpanded = false },
            "02 00 01 64 00 02 01 61 02 62 63 AC 02 00 00" },
        // A negative sort order cannot travel in a varint: it is written as 0.
        { { .name = QStringLiteral("N"), .sortOrder = -4, .isExpanded = false },
            "02 01 4E 00 00 00 00 00 00" },
    };
    for (const auto& c : cases) {
        const QByteArray bytes = encoder.encodeStrategyGroup(folder(c.fields));
        EXPECT_EQ(hexOf(bytes), c.hex);
        // The same fields as a template folder must give identical bytes, so a change to one
        // encoder has to be made in the other too.
        EXPECT_EQ(hexOf(encoder.encodeTemplateGroup(TemplateGroup({ .name = c.fields.name,
                      .description = c.fields.description,
                      .color = c.fields.color,
                      .childGroupIds = c.fields.childGroupIds,
                      .sortOrder = c.fields.sortOrder,
                      .isExpanded = c.fields.isExpanded,
                      .userRole = c.fields.userRole }))),
            c.hex);
    }
}

TEST(GroupBinaryEncoder, RoundTripTakesIdParentAndTimesFromTheCaller)
{
    const GroupBinaryEncoder encoder;
    // The name has 9 characters but 10 bytes in UTF-8, so a length counted in characters would cut
    // it short. Version 5, the checksum and the owner are set in order to show that they are not
    // stored.
    const StrategyGroup original = folder({ .name = QStringLiteral("Defence ü"),
        .description = QStringLiteral("Line"),
        .color = 0x80123456,
        .childGroupIds = { QStringLiteral("strategygroup_2") },
        .sortOrder = 7,
        .isExpanded = true,
        .version = 5,
        .checksum = QStringLiteral("abc"),
        .userRole = QStringLiteral("player"),
        .ownerUserId = QStringLiteral("u1") });
    // The id differs from the one folder() gave the original, so a decoder that somehow kept the
    // old id would be noticed.
    const StrategyGroup read = encoder.decodeStrategyGroup(encoder.encodeStrategyGroup(original),
        QStringLiteral("strategygroup_9"), QStringLiteral("strategygroup_0"), kCreated, kModified);
    // Compares the whole object: version is back at 1, and checksum and owner are unset because
    // the payload has no place for them.
    EXPECT_EQ(read,
        StrategyGroup({ .id = QStringLiteral("strategygroup_9"),
            .name = QStringLiteral("Defence ü"),
            .description = QStringLiteral("Line"),
            .color = 0x80123456,
            .childGroupIds = { QStringLiteral("strategygroup_2") },
            .parentGroupId = QStringLiteral("strategygroup_0"),
            .createdAt = kCreated,
            .modifiedAt = kModified,
            .sortOrder = 7,
            .isExpanded = true,
            .version = 1,
            .userRole = QStringLiteral("player") }))
        << read.toString().toStdString();
    // No role was given, and it reads back as coach, which is role byte 0.
    const TemplateGroup templ = encoder.decodeTemplateGroup(
        encoder.encodeTemplateGroup(TemplateGroup({ .name = QStringLiteral("T") })),
        QStringLiteral("templategroup_1"), std::nullopt, kCreated, std::nullopt);
    EXPECT_EQ(templ.name(), QStringLiteral("T"));
    EXPECT_EQ(templ.parentGroupId(), std::nullopt);
    EXPECT_EQ(templ.userRole(), QStringLiteral("coach"));
}

TEST(GroupBinaryEncoder, DecodingVariants)
{
    const GroupBinaryEncoder encoder;
    // In the first case the extra 01 would mean player in version 2, but version 1 must ignore it.
    // Bytes after the role, such as FF FF, are ignored too. The last case has an expanded byte of
    // 02, which reads as false because only 1 means expanded.
    const struct {
        const char* hex;
        std::optional<int64_t> color;
        QStringList children;
        bool expanded;
        const char* role;
    } cases[] = {
        // Version 1 has no role byte; a version 2 payload that stops before it is a coach's.
        { "01 01 41 00 00 00 00 01 01", std::nullopt, {}, true, "coach" },
        { "02 01 41 00 00 00 00 01", std::nullopt, {}, true, "coach" },
        { "02 01 41 00 00 00 00 00 01 FF FF", std::nullopt, {}, false, "player" },
        // A colour flag of 2 is no colour; the next byte is the child count.
        { "02 01 41 00 02 01 01 62 00 00 00", std::nullopt, { QStringLiteral("b") }, false,
            "coach" },
        { "02 01 41 00 01 00 00 FF FF 00 00 02 00", 0xFFFF0000, {}, false, "coach" },
    };
    for (const auto& c : cases) {
        const StrategyGroup g = encoder.decodeStrategyGroup(
            hexBytes(c.hex), QStringLiteral("g"), std::nullopt, kCreated, std::nullopt);
        EXPECT_EQ(g.name(), QStringLiteral("A")) << c.hex;
        EXPECT_EQ(g.color(), c.color) << c.hex;
        EXPECT_EQ(g.childGroupIds(), c.children) << c.hex;
        EXPECT_EQ(g.isExpanded(), c.expanded) << c.hex;
        EXPECT_EQ(g.userRole(), QLatin1String(c.role)) << c.hex;
    }
}

TEST(GroupBinaryEncoder, DecodingFailures)
{
    const GroupBinaryEncoder encoder;
    // Discards the decoded group, since only the failure text matters. The strategy and template
    // variants differ in the wording of both the outer and the inner message.
    const auto strategyFolder = [&](const char* hex) {
        return failureOf([&] {
            encoder.decodeStrategyGroup(
                hexBytes(hex), QStringLiteral("g"), std::nullopt, kCreated, std::nullopt);
        });
    };
    const auto templateFolder = [&](const char* hex) {
        return failureOf([&] {
            encoder.decodeTemplateGroup(
                hexBytes(hex), QStringLiteral("g"), std::nullopt, kCreated, std::nullopt);
        });
    };
    EXPECT_EQ(strategyFolder("03 00"),
        "GroupDecodingException: Failed to decode strategy group: GroupDecodingException: "
        "Unsupported strategy group format version: 3 (expected 1-2)");
    EXPECT_EQ(templateFolder("00"),
        "GroupDecodingException: Failed to decode template group: GroupDecodingException: "
        "Unsupported template group format version: 0 (expected 1-2)");
    EXPECT_EQ(strategyFolder(""),
        "GroupDecodingException: Failed to decode strategy group: RangeError: Payload ended "
        "early at offset 0");
    // The name claims 5 bytes and one is left. The offset is that of the length byte, where the
    // field starts, and not the end of the data.
    EXPECT_EQ(strategyFolder("02 05 41"),
        "GroupDecodingException: Failed to decode strategy group: RangeError: Payload ended "
        "early at offset 1");
    // C3 opens a two-byte character, but 28 cannot continue it. The offset here is that of the
    // text itself, one past its length byte.
    EXPECT_EQ(templateFolder("02 02 C3 28 00 00 00 00 00 00"),
        "GroupDecodingException: Failed to decode template group: FormatException: Invalid "
        "UTF-8 at offset 2");
    // A child count far beyond the bytes left fails at once.
    EXPECT_EQ(strategyFolder("02 00 00 00 FF FF FF FF 0F"),
        "GroupDecodingException: Failed to decode strategy group: RangeError: Payload ended "
        "early at offset 4");
}

} // namespace
} // namespace velmora
