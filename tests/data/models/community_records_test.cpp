/*
 * Pins down how community posts, their metadata, exercises and reactions are stored in the box
 * format, written as JSON and read from backend rows. A few builder functions supply sample
 * records whose values later tests repeat in their expected bytes, keys and scores, so changing a
 * builder changes those expectations too. The box tests encode a record, take it apart into index
 * and value pairs, alter these and read them back, which shows the reading rules for missing,
 * repeated and wrong fields. The plain tests cover JSON, equality, hashing, trending scores and
 * rows.
 */
#include "data/models/box/box_json.h"
#include "data/models/community/community_post.h"
#include "data/models/community/community_reaction.h"

#include "box_store/binary/binary_reader.h"
#include "core/json.h"

#include "box_form_support.h"
#include "model_test_support.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <string>

namespace velmora {
namespace {

using box_store::BoxMap;
using testing::at;
using testing::expectKeys;
using testing::hex;
using testing::parse;

using testing::newYearUtc;

// Joins pieces of hex text, ending each with a blank so that neighbours never run together: { "8e
// 15", "01 00" } gives "8e 15 01 00 ". This lets the shared date bytes be put in the middle of a
// record.
std::string bytes(std::initializer_list<const char*> parts)
{
    std::string out;
    for (const char* part : parts)
        out += std::string(part) + ' ';
    return out;
}

// All seven fields are set. The required space is an empty string, which is stored as a text of
// length zero and not as a missing value.
ExerciseMetadata drill()
{
    return ExerciseMetadata({ .targetSkill = QStringLiteral("pass"),
        .intensity = QStringLiteral("high"),
        .playerCount = 6,
        .spaceRequired = QString(),
        .durationMinutes = 15,
        .ageGroup = QStringLiteral("U12"),
        .equipment = { QStringLiteral("cones") } });
}

// Leaves many fields at their defaults, so the golden bytes also show how unset values are
// written. Ten views and two reactions are the starting point of the score checks further down.
CommunityPostMetadata smallMetadata()
{
    return CommunityPostMetadata({ .id = QStringLiteral("m"),
        .authorDisplayName = QStringLiteral("A"),
        .title = QStringLiteral("T"),
        .activityId = QStringLiteral("soccer"),
        .reactionCounts = { { QStringLiteral("fire"), 2 } },
        .viewCount = 10,
        .createdAt = at("2024-01-01T00:00:00.000Z"),
        .moderationState = ModerationState::hidden });
}

// Sets all 26 fields, so a field that is lost in writing or reading shows up in a comparison. The
// deletion time has no trailing Z and is therefore not a UTC time, unlike the other two dates; the
// JSON test relies on that difference.
CommunityPost fullPost()
{
    return CommunityPost({ .id = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
        .authorId = QStringLiteral("user-1"),
        .authorDisplayName = QStringLiteral("Coach"),
        .contentType = ContentType::exercise,
        .title = QStringLiteral("Switch play"),
        .tacticalContext = QStringLiteral("Against a drift defence"),
        .activityId = QStringLiteral("rugby"),
        .strategyData = JsonMap(parse(R"({"id":"strategy_1","name":"S","objects":{"a":[1,2.5]}})")),
        .exerciseMetadata = drill(),
        .tags = { QStringLiteral("backs"), QStringLiteral("attack") },
        .reactionCounts = { { QStringLiteral("fire"), 2 }, { QStringLiteral("love"), 1 } },
        .viewCount = 10,
        .shareCount = 3,
        .isQuickReaction = true,
        .eventTag = QStringLiteral("cup"),
        .thumbnailUrl = QStringLiteral("https://example.test/t.png"),
        .createdAt = at("2024-01-01T10:00:00.000Z"),
        .updatedAt = at("2024-01-02T10:00:00.000Z"),
        .deletedAt = at("2024-01-03T10:00:00.000"),
        .encodedStrategyData = QStringLiteral("eJzT"),
        .authorHandle = QStringLiteral("coach"),
        .videoUrl = QStringLiteral("https://youtu.be/x"),
        .videoTrimStartMs = 1000,
        .videoTrimEndMs = 5000,
        .moderationState = ModerationState::removed,
        .moderationReason = QStringLiteral("spam") });
}

// A reaction has no optional parts: the reading test removes each of its five fields in turn and
// expects a failure every time.
CommunityReaction reaction()
{
    return CommunityReaction({ .id = QStringLiteral("r"),
        .postId = QStringLiteral("p"),
        .userId = QStringLiteral("u"),
        .reactionType = ReactionType::fire,
        .createdAt = at("2024-01-01T00:00:00.000Z") });
}

class CommunityBoxForm : public testing::BoxFormTest {
protected:
    // The index bytes of a stored record, in the order they were written.
    std::vector<int> indexesOf(const QByteArray& record) const
    {
        // The reader works on the record's own bytes without a copy made here, so the record has
        // to stay alive while it is used. The engine is passed along because a field may itself
        // hold a registered type, such as the exercise inside a post.
        box_store::BinaryReader reader(reinterpret_cast<const uint8_t*>(record.constData()),
            static_cast<size_t>(record.size()), &engine);
        reader.readByte(); // the type byte
        std::vector<int> indexes;
        const int count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            indexes.push_back(reader.readByte());
            // The value is thrown away, but it must be read: that is what moves the reader on to
            // the next index byte.
            reader.read();
        }
        return indexes;
    }
    // The fields of a stored post or metadata record, rebuilt from its box form.
    StoredFields fieldsOf(const QByteArray& record) const
    {
        box_store::BinaryReader reader(reinterpret_cast<const uint8_t*>(record.constData()),
            static_cast<size_t>(record.size()), &engine);
        // Skips the type byte, which is not part of the fields; the number of fields comes next.
        reader.readByte();
        StoredFields fields;
        const int count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            const int index = reader.readByte();
            // Pairs are kept in stored order and without merging, so a list can hold the same
            // index twice.
            fields.push_back({ index, reader.read() });
        }
        return fields;
    }
    // Takes the list by value, so the caller's fields stay as they are and one base list can serve
    // many cases. Every pair with the index is removed, and an index that does not occur changes
    // nothing.
    static StoredFields without(StoredFields fields, int index)
    {
        std::erase_if(fields, [&](const auto& pair) { return pair.first == index; });
        return fields;
    }
    // Appends and does not replace: if the index is already there, the list then has two entries
    // for it. Because the later one wins on reading, this is also how a good value is overridden.
    static StoredFields with(StoredFields fields, int index, BoxValue value)
    {
        fields.push_back({ index, std::move(value) });
        return fields;
    }
};

TEST_F(CommunityBoxForm, GoldenBytes)
{
    // Both sides are turned into spaced hex text, so a mismatch is printed readably. The record
    // opens with its type byte and the number of its fields, here 07 for the seven fields of the
    // drill, followed by index and value pairs.
    EXPECT_EQ(encode(BoxValue::object(drill())).toHex(' '),
        hex("92 07 "
            "00 04 04000000 70617373 "
            "01 04 04000000 68696768 "
            "02 01 0000000000001840 "
            "03 04 00000000 "
            "04 01 0000000000002e40 "
            "05 04 03000000 553132 "
            "06 09 01000000 05000000 636f6e6573")
            .toHex(' '));
    // The creation time comes last and its bytes come from the shared constant, so the date's
    // encoding is spelled out in one place.
    EXPECT_EQ(encode(BoxValue::object(reaction())).toHex(' '),
        hex(bytes({ "91 05 00 04 01000000 72 01 04 01000000 70 02 04 01000000 75", "03 90 0d", "04",
                      newYearUtc })
                .c_str())
            .toHex(' '));
    // Unset fields are written too: the count 15 is hexadecimal for 21, the full number of
    // metadata fields, even though the sample sets far fewer.
    EXPECT_EQ(encode(BoxValue::object(smallMetadata())).toHex(' '),
        hex(bytes({ "8e 15", "00 04 01000000 6d", "01 00", "02 04 01000000 41", "03 8f 00",
                      "04 04 01000000 54", "05 04 00000000", "06 04 06000000 736f63636572",
                      "07 09 00000000", "08 0b 01000000 04 04000000 66697265 01 0000000000000040",
                      "09 01 0000000000002440", "0a 01 0000000000000000", "0b 03 00", "0c 00 0d 00",
                      "0e", newYearUtc, "0f 00 10 00 11 00 12 00", "13 96 01", "14 00" })
                .c_str())
            .toHex(' '));
    // A post: 26 fields, indexes 20 to 22 never written.
    std::vector<int> expected;
    // Indexes 0 to 19 give twenty entries and 23 to 28 six more, which makes the 26 (hexadecimal
    // 1a) found in the second byte of the post.
    for (int i = 0; i <= 19; ++i)
        expected.push_back(i);
    for (int i = 23; i <= 28; ++i)
        expected.push_back(i);
    const QByteArray post = encode(BoxValue::object(fullPost()));
    EXPECT_EQ(post.left(2).toHex(' '), hex("8d 1a").toHex(' '));
    EXPECT_EQ(indexesOf(post), expected);
}

// A post's play is written straight from its JSON: the bytes are those of the same JSON as box
// values, for every kind of JSON value, and an empty play is an empty map.
TEST_F(CommunityBoxForm, ThePlayIsStoredAsItsJsonInBoxValues)
{
    // The large integer is 2^53 - 1, the top of the range in which a double still holds every
    // integer exactly. The text has characters outside ASCII, so a length counted in characters
    // instead of bytes would show. The empty object checks that the field is written even when
    // there is no play.
    const Json plays[] = {
        parse(R"({"id":"s","n":null,"yes":true,"no":false,"int":-3,"big":9007199254740991,)"
              R"("float":0.25,"text":"Brücke ✓","empty":{},"none":[],)"
              R"("objects":{"a":[1,[2,{"x":"y"}],3.5,null]}})"),
        Json::object(),
    };
    for (const Json& play : plays) {
        SCOPED_TRACE(play.dump());
        const CommunityPost post = fullPost().copyWith({ .strategyData = JsonMap(play) });
        const QByteArray record = encode(BoxValue::object(post));
        // The expected field is the index byte 7 followed by the play encoded as ordinary box
        // values. It is searched for inside the whole record, so the test need not know the
        // lengths of the fields before it.
        const QByteArray field = QByteArray(1, '\x07') + encode(jsonToBoxValue(play));
        const QByteArray exercise = QByteArray(1, '\x08');
        const qsizetype found = record.indexOf(field);
        ASSERT_GE(found, 0) << record.toHex(' ').toStdString();
        // The byte after the play must be the next index. A match alone would not notice surplus
        // bytes written after the play's value.
        EXPECT_EQ(record.mid(found + field.size(), 1), exercise) << "field 8 follows";
        EXPECT_EQ(indexesOf(record).size(), 26u);
        const BoxValue stored = decode(record);
        const auto* back = stored.objectAs<CommunityPost>();
        // objectAs gives a null pointer when the value read is of another type, so this has to
        // stop the test before the pointer is used.
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->strategyData(), JsonMap(play));
    }
}

TEST_F(CommunityBoxForm, EnumerationBytes)
{
    struct Case {
        const char* bytes;
        std::function<bool(const BoxValue&)> check;
    };
    // Makes a check for one expected enumeration value. The type to look for is taken from the
    // value itself, so reading the right number as a different enumeration fails as well.
    auto is = [](auto value) {
        return [value](const BoxValue& read) {
            const auto* got = read.objectAs<decltype(value)>();
            return got && *got == value;
        };
    };
    // A code that is not known reads as a fallback instead of failing: strategy for 8f 02, visible
    // for 96 03 and brilliant for 90 0e and 90 ff. Data holding a code this program lacks can
    // therefore still be opened.
    const Case cases[] = {
        { "8f 00", is(ContentType::strategy) },
        { "8f 01", is(ContentType::exercise) },
        { "8f 02", is(ContentType::strategy) },
        { "96 00", is(ModerationState::visible) },
        { "96 02", is(ModerationState::removed) },
        { "96 03", is(ModerationState::visible) },
        { "90 00", is(ReactionType::brilliant) },
        { "90 05", is(ReactionType::vulnerable) },
        { "90 06", is(ReactionType::greatDrill) },
        { "90 0b", is(ReactionType::effective) },
        { "90 0c", is(ReactionType::love) },
        { "90 0d", is(ReactionType::fire) },
        { "90 0e", is(ReactionType::brilliant) },
        { "90 ff", is(ReactionType::brilliant) },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.check(decode(hex(c.bytes)))) << c.bytes;
    // Every reaction kind is written by its code and reads back as itself.
    for (std::size_t i = 0; i < EnumInfo<ReactionType>::names.size(); ++i) {
        const auto type = static_cast<ReactionType>(i);
        EXPECT_EQ(roundTrip(type), type) << i;
    }
    // Fixed codes are compared as well, since a round trip would still pass if the writer and the
    // reader changed their codes together. Stored data depends on these numbers staying put.
    EXPECT_EQ(encode(BoxValue::object(ReactionType::fire)).toHex(' '), hex("90 0d").toHex(' '));
    EXPECT_EQ(encode(BoxValue::object(ReactionType::usedIt)).toHex(' '), hex("90 07").toHex(' '));
    EXPECT_EQ(encode(BoxValue::object(ContentType::exercise)).toHex(' '), hex("8f 01").toHex(' '));
    EXPECT_EQ(
        encode(BoxValue::object(ModerationState::hidden)).toHex(' '), hex("96 01").toHex(' '));
    // An unknown code is tolerated, but a record that ends before its code is an error.
    EXPECT_THROW(decode(hex("90")), RangeError);
}

TEST_F(CommunityBoxForm, RecordsReadBackEqual)
{
    EXPECT_EQ(roundTrip(fullPost()), fullPost());
    // A post built with nothing set must also be storable, so its defaults have to satisfy the
    // reader's rules for required fields.
    EXPECT_EQ(roundTrip(CommunityPost()), CommunityPost());
    EXPECT_EQ(roundTrip(smallMetadata()), smallMetadata());
    EXPECT_EQ(roundTrip(drill()), drill());
    EXPECT_EQ(roundTrip(reaction()), reaction());
    // Date-times come back cut to the millisecond.
    const CommunityPost precise
        = fullPost().copyWith({ .createdAt = at("2024-01-01T10:00:00.000123Z") });
    // The time 10:00:00.000123 loses its 123 microseconds and comes back as 10:00:00.000. That is
    // the creation time of the full post, so the result equals that post and not the one that was
    // written.
    EXPECT_NE(roundTrip(precise), precise);
    EXPECT_EQ(roundTrip(precise), fullPost());
}

TEST_F(CommunityBoxForm, StoredPostReadingRules)
{
    // The cases below start from this valid field list and change one thing at a time, so a
    // failure can be put down to that change.
    const StoredFields post = fieldsOf(encode(BoxValue::object(fullPost())));

    // Values under 20 to 22 are ignored; so is a repeated index's earlier value.
    StoredFields extra = with(with(with(post, 20, "x"), 21, 7), 22, BoxValue());
    EXPECT_EQ(read<CommunityPost>(ModelTypeIds::communityPost, extra), fullPost());
    EXPECT_EQ(read<CommunityPost>(ModelTypeIds::communityPost, with(post, 4, "Later")).title(),
        QStringLiteral("Later"));

    // Defaults of the optional fields; required ones fail when missing.
    const CommunityPost noContext
        = read<CommunityPost>(ModelTypeIds::communityPost, without(post, 5));
    EXPECT_EQ(noContext.tacticalContext(), QString());
    const CommunityPost visible
        = read<CommunityPost>(ModelTypeIds::communityPost, without(post, 27));
    EXPECT_EQ(visible.moderationState(), ModerationState::visible);
    // Takes out five optional fields at once. Lists and maps come back empty, the count as 0, the
    // flag as false and the exercise as absent.
    const CommunityPost bare = read<CommunityPost>(ModelTypeIds::communityPost,
        without(without(without(without(without(post, 9), 10), 11), 13), 8));
    EXPECT_TRUE(bare.tags().isEmpty());
    EXPECT_TRUE(bare.reactionCounts().isEmpty());
    EXPECT_EQ(bare.viewCount(), 0);
    EXPECT_FALSE(bare.isQuickReaction());
    EXPECT_FALSE(bare.exerciseMetadata());
    // These seven have no default, so leaving out any one of them makes the whole read fail. The
    // play, stored under 7, is among them: an empty play has to be written as an empty map.
    for (int index : { 0, 2, 3, 4, 6, 7, 16 })
        EXPECT_THROW(
            read<CommunityPost>(ModelTypeIds::communityPost, without(post, index)), FormatError)
            << index;

    // Integers take any number and truncate; a wrong kind fails, optional fields included.
    EXPECT_EQ(read<CommunityPost>(ModelTypeIds::communityPost, with(post, 11, 3.7)).viewCount(), 3);
    EXPECT_EQ(
        read<CommunityPost>(ModelTypeIds::communityPost, with(post, 25, -2.9)).videoTrimStartMs(),
        -2);
    // The map itself is of the right kind and only a value inside it is wrong, which shows that
    // the reader checks the counts one by one.
    BoxMap badCounts;
    badCounts.set(BoxValue(QStringLiteral("fire")), BoxValue(QStringLiteral("two")));
    // Each entry is appended after the valid value of the same index and, as the later one, is
    // what gets read. The moderation state under 27 must be a stored enumeration value; the plain
    // number 2 is not accepted in its place. Event tag 14 may be missing, but a number there is
    // still an error.
    const std::pair<int, BoxValue> wrongKinds[] = {
        { 9, BoxValue::list({ BoxValue(1) }) },
        { 10, BoxValue::map(badCounts) },
        { 14, 5 },
        { 13, "yes" },
        { 7, "not a map" },
        { 8, "not a drill" },
        { 27, 2 },
    };
    for (const auto& [index, value] : wrongKinds)
        EXPECT_THROW(
            read<CommunityPost>(ModelTypeIds::communityPost, with(post, index, value)), FormatError)
            << index;

    // Metadata numbers its fields on its own: the moderation state is at 19 here and at 27 in a
    // post. Indexes must not be carried over from one record to the other.
    const StoredFields metadata = fieldsOf(encode(BoxValue::object(smallMetadata())));
    EXPECT_EQ(
        read<CommunityPostMetadata>(ModelTypeIds::communityPostMetadata, without(metadata, 19))
            .moderationState(),
        ModerationState::visible);
    EXPECT_THROW(
        read<CommunityPostMetadata>(ModelTypeIds::communityPostMetadata, without(metadata, 6)),
        FormatError);

    // Fields are written in index order, so front() is index 0, the target skill. With it alone
    // the exercise equals one built from the skill only, so the reader and the constructor must
    // agree on their defaults.
    const StoredFields exercise = fieldsOf(encode(BoxValue::object(drill())));
    const ExerciseMetadata defaults = read<ExerciseMetadata>(
        ModelTypeIds::exerciseMetadata, { exercise.front() }); // only the target skill
    EXPECT_EQ(defaults, ExerciseMetadata({ .targetSkill = QStringLiteral("pass") }));
    EXPECT_EQ(defaults.intensity(), QStringLiteral("medium"));
    EXPECT_THROW(
        read<ExerciseMetadata>(ModelTypeIds::exerciseMetadata, without(exercise, 0)), FormatError);
    const StoredFields reactionFields = fieldsOf(encode(BoxValue::object(reaction())));
    // Covers indexes 0 to 4, the whole reaction, because none of its fields has a default.
    for (int index = 0; index < 5; ++index)
        EXPECT_THROW(read<CommunityReaction>(
                         ModelTypeIds::communityReaction, without(reactionFields, index)),
            FormatError)
            << index;
}

TEST(CommunityRecords, JsonForms)
{
    // Enumerations appear in JSON by their bare names, without the type prefix that toString adds,
    // and dates as text. Unlike the box form, this form is keyed by field name, so renaming a key
    // breaks its readers.
    const Json post = fullPost().toJson();
    expectKeys(post,
        { "id", "authorId", "authorDisplayName", "contentType", "title", "tacticalContext",
            "activityId", "strategyData", "exerciseMetadata", "tags", "reactionCounts", "viewCount",
            "shareCount", "isQuickReaction", "eventTag", "thumbnailUrl", "createdAt", "updatedAt",
            "deletedAt", "encodedStrategyData", "authorHandle", "videoUrl", "videoTrimStartMs",
            "videoTrimEndMs", "moderationState", "moderationReason" });
    EXPECT_EQ(post["contentType"], "exercise");
    EXPECT_EQ(post["moderationState"], "removed");
    EXPECT_TRUE(deepEquals(post["reactionCounts"], parse(R"({"fire":2,"love":1})")));
    EXPECT_TRUE(post["viewCount"].is_number_integer());
    EXPECT_TRUE(deepEquals(post["exerciseMetadata"], drill().toJson()));
    // No Z is added: a time that was not given as UTC keeps that mark in JSON.
    EXPECT_EQ(post["deletedAt"], "2024-01-03T10:00:00.000");

    // Unset optional fields are still present, as null. The play is never null: without content it
    // is an empty object.
    const Json empty = CommunityPost().toJson();
    EXPECT_TRUE(empty["updatedAt"].is_null());
    EXPECT_TRUE(empty["exerciseMetadata"].is_null());
    EXPECT_TRUE(deepEquals(empty["strategyData"], Json::object()));

    const Json metadata = smallMetadata().toJson();
    // The 26 keys of a post less five: the play, its encoded form, the exercise, the update time
    // and the deletion time. That leaves 21.
    expectKeys(metadata,
        { "id", "authorId", "authorDisplayName", "contentType", "title", "tacticalContext",
            "activityId", "tags", "reactionCounts", "viewCount", "shareCount", "isQuickReaction",
            "eventTag", "thumbnailUrl", "createdAt", "authorHandle", "videoUrl", "videoTrimStartMs",
            "videoTrimEndMs", "moderationState", "moderationReason" });
    EXPECT_EQ(metadata["createdAt"], "2024-01-01T00:00:00.000Z");
    expectKeys(reaction().toJson(), { "id", "postId", "userId", "reactionType", "createdAt" });
    EXPECT_EQ(reaction().toJson()["reactionType"], "fire");
    expectKeys(drill().toJson(),
        { "targetSkill", "intensity", "playerCount", "spaceRequired", "durationMinutes", "ageGroup",
            "equipment" });
}

TEST(CommunityRecords, ExerciseMetadataJsonReading)
{
    testing::expectRoundTrip(drill());
    struct Case {
        const char* json;
        std::optional<ExerciseMetadata> expected; // none: the read fails
    };
    // Only the target skill is required, and null counts as missing for it. For the other fields
    // null selects the default, as the intensity shows. Numbers are truncated towards zero, 12.9
    // to 12 and -3.5 to -3, but the text "6" is not taken as a number. One wrong element spoils
    // the whole equipment list.
    const Case cases[] = {
        { R"({"targetSkill":"pass"})",
            ExerciseMetadata({ .targetSkill = QStringLiteral("pass") }) },
        { R"({"targetSkill":"pass","intensity":null,"playerCount":12.9,"durationMinutes":-3.5})",
            ExerciseMetadata({ .targetSkill = QStringLiteral("pass"),
                .playerCount = 12,
                .durationMinutes = -3 }) },
        { R"({"targetSkill":"pass","equipment":["a","b"]})",
            ExerciseMetadata({ .targetSkill = QStringLiteral("pass"),
                .equipment = { QStringLiteral("a"), QStringLiteral("b") } }) },
        { R"({"intensity":"low"})", std::nullopt },
        { R"({"targetSkill":null})", std::nullopt },
        { R"({"targetSkill":3})", std::nullopt },
        { R"({"targetSkill":"pass","equipment":["a",1]})", std::nullopt },
        { R"({"targetSkill":"pass","playerCount":"6"})", std::nullopt },
        { R"(["pass"])", std::nullopt },
    };
    for (const Case& c : cases) {
        if (c.expected)
            EXPECT_EQ(ExerciseMetadata::fromJson(parse(c.json)), *c.expected) << c.json;
        else
            testing::expectReadFails<ExerciseMetadata>(parse(c.json));
    }
}

TEST(CommunityRecords, ValueSemanticsAndScores)
{
    const CommunityPost post = fullPost();
    // Reaction counts compare regardless of order, tags in order.
    const CommunityPost reordered = post.copyWith({ .reactionCounts
        = ReactionCounts { { QStringLiteral("love"), 1 }, { QStringLiteral("fire"), 2 } } });
    EXPECT_EQ(reordered, post);
    // Equal posts must have equal hashes, so the hash may not depend on the order of the reaction
    // counts either.
    EXPECT_EQ(reordered.hash(), post.hash());
    const CommunityPost swapped = post.copyWith(
        { .tags = QStringList { QStringLiteral("attack"), QStringLiteral("backs") } });
    EXPECT_NE(swapped, post);
    // The play map compares deeply, whatever its key order.
    const CommunityPost sameData = post.copyWith({ .strategyData
        = JsonMap(parse(R"({"objects":{"a":[1,2.5]},"name":"S","id":"strategy_1"})")) });
    EXPECT_EQ(sameData, post);
    EXPECT_EQ(sameData.hash(), post.hash());
    // An explicit nullopt removes the exercise, whereas copyWith({}) below changes nothing. The
    // two cases must stay distinguishable for optional fields.
    EXPECT_NE(post.copyWith({ .exerciseMetadata = std::nullopt }), post);
    EXPECT_FALSE(post.copyWith({ .exerciseMetadata = std::nullopt }).exerciseMetadata());
    EXPECT_EQ(post.copyWith({ .viewCount = 11 }).viewCount(), 11);
    EXPECT_EQ(post.copyWith({}).authorHandle(), post.authorHandle());
    // The text form is compared at its start, at one enumeration in the middle and at its end, so
    // field order and the "Type.value" style of enumerations are fixed at these places.
    EXPECT_TRUE(post.toString().startsWith(QStringLiteral(
        "CommunityPost(id: 7c9e6679-7425-40de-944b-e07fc1f90ae7, authorId: user-1, ")));
    EXPECT_TRUE(post.toString().contains(QStringLiteral("contentType: ContentType.exercise, ")));
    EXPECT_TRUE(post.toString().endsWith(
        QStringLiteral("moderationState: ModerationState.removed, moderationReason: spam)")));
    EXPECT_EQ(reaction().toString(),
        QStringLiteral("CommunityReaction(id: r, postId: p, userId: u, reactionType: "
                       "ReactionType.fire, createdAt: 2024-01-01T00:00:00.000Z)"));
    EXPECT_NE(CommunityPostMetadata().hash(), smallMetadata().hash());
    EXPECT_EQ(smallMetadata().copyWith({ .shareCount = 4 }).shareCount(), 4);

    // Trending: views plus three per reaction, whatever the names.
    EXPECT_EQ(smallMetadata()
                  .copyWith({ .reactionCounts = ReactionCounts { { QStringLiteral("fire"), 2 },
                                  { QStringLiteral("love"), 1 } } })
                  .trendingScore(),
        19);
    // The sample has 10 views. With the three reactions above the score is 10 + 3 * 3 = 19;
    // without reactions the views alone remain.
    EXPECT_EQ(smallMetadata().copyWith({ .reactionCounts = ReactionCounts() }).trendingScore(), 10);
    // Counts read from backend rows may be absurd: the score saturates instead of overflowing.
    constexpr int64_t most = std::numeric_limits<int64_t>::max();
    // Adding the two counts would already pass the largest int64_t, and signed overflow is
    // undefined behaviour in C++. The sum and the multiplication by three both have to be bounded.
    EXPECT_EQ(smallMetadata()
                  .copyWith({ .reactionCounts = ReactionCounts { { QStringLiteral("fire"), most },
                                  { QStringLiteral("love"), most } } })
                  .trendingScore(),
        most);
    // The same at the lower end: a hugely negative count together with the smallest view count
    // must stop at the minimum and not wrap round to a positive score.
    EXPECT_EQ(
        CommunityPostMetadata()
            .copyWith({ .reactionCounts = ReactionCounts { { QStringLiteral("fire"), -most } },
                .viewCount = std::numeric_limits<int64_t>::min() })
            .trendingScore(),
        std::numeric_limits<int64_t>::min());

    // Display names are wording for people, with hyphens, and differ from the names used in JSON
    // and in toString.
    EXPECT_EQ(displayName(ReactionType::gameChanger), QStringLiteral("Game-changer"));
    EXPECT_EQ(displayName(ReactionType::beginnerFriendly), QStringLiteral("Beginner-friendly"));
    EXPECT_EQ(displayName(ContentType::exercise), QStringLiteral("Exercise"));
    EXPECT_EQ(enumText(ModerationState::hidden), QStringLiteral("ModerationState.hidden"));
    EXPECT_EQ(enumFromName<CommunityFeedSort>(u"trending"), CommunityFeedSort::trending);
}

TEST(CommunityRecords, MetadataFromRows)
{
    // A row with every metadata column filled, plus a play column that metadata has no field for;
    // it must be passed over without an error. The creation time carries an offset of two hours,
    // and the trim end has a fraction.
    const Json full = parse(R"({"id":"p1","author_id":"u1","author_display_name":"Coach",
        "content_type":"exercise","title":"T","tactical_context":"ctx","activity_id":"soccer",
        "tags":["a","b"],"reaction_counts":{"fire":2,"love":1},"view_count":10,"share_count":2,
        "is_quick_reaction":true,"event_tag":"cup","thumbnail_url":"https://t","created_at":
        "2024-01-01T10:00:00+02:00","author_handle":"coach","video_url":"v",
        "video_trim_start_ms":1000,"video_trim_end_ms":2000.7,"moderation_state":"removed",
        "moderation_reason":"spam","strategy_data":"ignored"})");
    const CommunityPostMetadata read = CommunityPostMetadata::fromDatabase(full);
    // The time 10:00 at +02:00 is expected as 08:00 UTC, and 2000.7 as 2000. The reaction counts
    // are listed in the other order on purpose of the comparison, which ignores it.
    EXPECT_EQ(read,
        CommunityPostMetadata({ .id = QStringLiteral("p1"),
            .authorId = QStringLiteral("u1"),
            .authorDisplayName = QStringLiteral("Coach"),
            .contentType = ContentType::exercise,
            .title = QStringLiteral("T"),
            .tacticalContext = QStringLiteral("ctx"),
            .activityId = QStringLiteral("soccer"),
            .tags = { QStringLiteral("a"), QStringLiteral("b") },
            .reactionCounts = { { QStringLiteral("love"), 1 }, { QStringLiteral("fire"), 2 } },
            .viewCount = 10,
            .shareCount = 2,
            .isQuickReaction = true,
            .eventTag = QStringLiteral("cup"),
            .thumbnailUrl = QStringLiteral("https://t"),
            .createdAt = at("2024-01-01T08:00:00.000Z"),
            .authorHandle = QStringLiteral("coach"),
            .videoUrl = QStringLiteral("v"),
            .videoTrimStartMs = 1000,
            .videoTrimEndMs = 2000,
            .moderationState = ModerationState::removed,
            .moderationReason = QStringLiteral("spam") }))
        << read.toString().toStdString();
    EXPECT_EQ(read.trendingScore(), 19);

    // The four columns that a row cannot do without. It also serves as the base for the altered
    // rows below.
    const Json minimal = parse(
        R"({"id":"p1","content_type":"strategy","title":"T","created_at":"2024-01-01T10:00:00"})");
    const CommunityPostMetadata bare = CommunityPostMetadata::fromDatabase(minimal);
    // A missing activity becomes "rugby". A missing display name becomes an empty text, while a
    // missing author id stays absent.
    EXPECT_EQ(bare.activityId(), QStringLiteral("rugby"));
    EXPECT_EQ(bare.authorDisplayName(), QString());
    EXPECT_FALSE(bare.authorId());
    EXPECT_TRUE(bare.tags().isEmpty());
    // Without an offset or a Z the creation time is not treated as UTC.
    EXPECT_FALSE(bare.createdAt().isUtc);
    EXPECT_EQ(bare.moderationState(), ModerationState::visible);

    struct Case {
        testing::KeyChange change;
        std::function<bool(const CommunityPostMetadata&)> check; // null: the read fails
    };
    // An empty activity is kept, and only null or a missing column gives "rugby". Names of
    // moderation states are matched by exact case, and an unknown one such as "HIDDEN" falls back
    // to visible. An unknown content type fails instead, and so does a moderation state that is
    // not text.
    const Case cases[] = {
        { { "activity_id", "\"\"" }, [](const auto& m) { return m.activityId().isEmpty(); } },
        { { "activity_id", "null" },
            [](const auto& m) { return m.activityId() == QStringLiteral("rugby"); } },
        { { "moderation_state", "\"HIDDEN\"" },
            [](const auto& m) { return m.moderationState() == ModerationState::visible; } },
        { { "moderation_state", "\"hidden\"" },
            [](const auto& m) { return m.moderationState() == ModerationState::hidden; } },
        { { "view_count", "null" }, [](const auto& m) { return m.viewCount() == 0; } },
        { { "tags", "[\"a\",1]" }, nullptr },
        { { "content_type", "\"video\"" }, nullptr },
        { { "content_type", nullptr }, nullptr },
        { { "id", nullptr }, nullptr },
        { { "title", "7" }, nullptr },
        { { "created_at", "\"yesterday\"" }, nullptr },
        { { "event_tag", "5" }, nullptr },
        { { "moderation_state", "1" }, nullptr },
        { { "reaction_counts", "{\"fire\":\"2\"}" }, nullptr },
        { { "is_quick_reaction", "\"true\"" }, nullptr },
    };
    for (const Case& c : cases) {
        const Json row = testing::changed(minimal, c.change);
        // A std::function made from nullptr is empty and tests as false, which selects the branch
        // that expects the read to throw.
        if (c.check)
            EXPECT_TRUE(c.check(CommunityPostMetadata::fromDatabase(row))) << row.dump();
        else
            EXPECT_ANY_THROW(CommunityPostMetadata::fromDatabase(row)) << row.dump();
    }
}

} // namespace
} // namespace velmora
