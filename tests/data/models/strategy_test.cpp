/*
 * Tests a whole Strategy: its JSON form, the limits it accepts, the choice of the visible branch,
 * presets and copies. samplePlay() supplies a play with many fields filled and minimalPlay() one
 * with just the required keys. Each test builds its own and derives variants through copyWith or
 * altered JSON, so the tests can run in any order. Only GoldenFixture touches the disk, and it
 * writes there only on request.
 */
#include "data/models/strategy.h"

#include "model_test_support.h"
#include "sample_play.h"

#include <QFile>

namespace velmora {
using namespace velmora::testing;

namespace {

// The single empty frame matters: a play with no frames is not valid, and IsValid starts from this
// one.
const char* kRequiredOnly = R"({"id":"strategy_x","name":"Play",
  "fieldConfiguration":{"fieldType":"rugby","length":100,"width":70},
  "objects":{},"frames":[{"frameNumber":0,"objectStates":{},"createdAt":"2024-01-01T00:00:00.000"}],
  "createdAt":"2024-01-01T00:00:00.000"})";

// Goes through fromJson, so the defaults seen in the tests are those of the reader and not only of
// a default-built Strategy.
Strategy minimalPlay()
{
    return Strategy::fromJson(parse(kRequiredOnly));
}

// The number in the id keeps the keys distinct, so the map really holds count entries.
StrategyObjectMap manyObjects(int count)
{
    StrategyObjectMap objects;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("cone_") + QString::number(i);
        objects.set(id, StrategyObject({ .id = id, .name = id, .type = StrategyObjectType::cone }));
    }
    return objects;
}

} // namespace

TEST(Strategy, GoldenFixture)
{
    const Strategy play = samplePlay();
    // The fixture is compared as exact text, so the indent of two and the final newline are part
    // of it.
    const std::string written = play.toJson().dump(2) + "\n";
    // With this variable set the fixture is replaced by what the code writes now. The comparison
    // below then matches by itself, so the changed file has to be looked over by hand.
    if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN")) {
        // The file object ends with this block, which flushes and closes it before the same path
        // is opened for reading.
        QFile out(goldenPath());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(written.data(), static_cast<qint64>(written.size()));
    }
    QFile file(goldenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << goldenPath().toStdString();
    const QByteArray golden = file.readAll();
    EXPECT_EQ(written, golden.toStdString());

    // Reads from the file's text and not from the map in memory, so the play passes through real
    // parsing.
    const Strategy read = Strategy::fromJson(parseJson(golden.toStdString()));
    EXPECT_EQ(read, play);
    EXPECT_EQ(read.hash(), play.hash());
    EXPECT_EQ(read.toString(), play.toString());
    EXPECT_EQ(Strategy::tryFromJson(parseJson(golden.toStdString())), play);
    expectRoundTrip(play);
}

TEST(Strategy, RequiredFieldsOnly)
{
    const Strategy play = minimalPlay();
    EXPECT_EQ(play.description(), QString());
    EXPECT_TRUE(play.tags().isEmpty());
    EXPECT_TRUE(play.metadata().isEmpty());
    EXPECT_EQ(play.version(), 1);
    EXPECT_TRUE(play.branches().isEmpty());
    EXPECT_TRUE(play.visibilityPresets().isEmpty());
    EXPECT_EQ(play.activityId(), QStringLiteral("rugby"));

    const Json json = play.toJson();
    // All 21 keys are written even for the smallest play; values that are not set appear as null.
    expectKeys(json,
        { "id", "name", "fieldConfiguration", "objects", "frames", "createdAt", "modifiedAt",
            "description", "tags", "metadata", "version", "branches", "visibilityPresets",
            "activePresetId", "activityId", "checksum", "lastModifiedByDevice", "deletedAt",
            "groupId", "videoReference", "ownerUserId" });
    for (const char* key : { "modifiedAt", "activePresetId", "checksum", "lastModifiedByDevice",
             "deletedAt", "groupId", "videoReference", "ownerUserId" })
        EXPECT_TRUE(json[key].is_null()) << key;
    // Compares the text because JSON numbers 1 and 1.0 are equal as values, and the version has to
    // be written as an integer.
    EXPECT_EQ(json["version"].dump(), "1");

    // For the keys that have a default, null has to mean the same as a missing key.
    Json nulls = json;
    for (const char* key : { "description", "tags", "metadata", "version", "branches",
             "visibilityPresets", "activityId" })
        nulls[key] = nullptr;
    EXPECT_EQ(Strategy::fromJson(nulls), play);

    Json extra = json;
    // An unknown key is ignored, so a play from a newer writer can still be read.
    extra["somethingNew"] = { 1, 2 };
    extra["version"] = 2.9;
    EXPECT_EQ(Strategy::fromJson(extra).version(), 2);
}

TEST(Strategy, LocalTimesKeepMicrosecondsAndZone)
{
    // The last digit is one microsecond, which would vanish if the time passed through
    // milliseconds.
    const DateTime local = at("2024-07-01T23:59:59.000001");
    const Strategy play = minimalPlay().copyWith({ .createdAt = local, .deletedAt = local });
    const Strategy back = Strategy::fromJson(play.toJson());
    EXPECT_EQ(back, play);
    EXPECT_FALSE(back.createdAt().isUtc);
    EXPECT_EQ(back.createdAt().microsecondsSinceEpoch, local.microsecondsSinceEpoch);
    EXPECT_EQ(play.toJson()["createdAt"], "2024-07-01T23:59:59.000001");

    // A numeric offset reads as UTC.
    Json offset = play.toJson();
    offset["createdAt"] = "2024-07-01T23:59:59.000+02:00";
    const Strategy shifted = Strategy::fromJson(offset);
    EXPECT_TRUE(shifted.createdAt().isUtc);
    // 23:59:59 at two hours ahead is 21:59:59 in UTC; the original offset itself is not kept.
    EXPECT_EQ(shifted.createdAt(), at("2024-07-01T21:59:59.000Z"));
}

TEST(Strategy, MalformedMapsFailWhole)
{
    const Json good = samplePlay().toJson();
    // Each case replaces one key of a good play with the given JSON text, or removes it for
    // nullptr, so a failure has a single cause. Some break a nested entry, such as an object with
    // nothing but an id, and still fail the whole play. A version of 1e300 is a number but fits no
    // integer, so it is refused, unlike 2.9, which is cut to 2.
    const KeyChange cases[] = {
        { "id", nullptr },
        { "id", "1" },
        { "name", "null" },
        { "fieldConfiguration", "[]" },
        { "fieldConfiguration", R"({"fieldType":"cricket","length":1,"width":1})" },
        { "objects", "[]" },
        { "objects", R"({"a":{"id":"a"}})" },
        { "frames", "{}" },
        { "frames", R"([{"frameNumber":0}])" },
        { "createdAt", "1709287200000" },
        { "createdAt", "\"1 March 2024\"" },
        { "modifiedAt", "\"2024-03-01T25:00:00\"" },
        { "deletedAt", "true" },
        { "description", "[]" },
        { "tags", R"(["a",2])" },
        { "tags", R"("a")" },
        { "metadata", "[]" },
        { "version", "\"7\"" },
        { "version", "1e300" },
        { "branches", "[]" },
        { "branches", R"({"main":{"id":"main"}})" },
        { "visibilityPresets",
            R"({"p":{"id":"p","name":"P","visibilityMap":{"a":1},"createdAt":"2024-01-01T00:00:00.000"}})" },
        { "activePresetId", "5" },
        { "activityId", "{}" },
        { "checksum", "false" },
        { "videoReference", R"({"url":"u"})" },
        { "videoReference", "\"dQw4w9WgXcQ\"" },
        { "ownerUserId", "[]" },
    };
    for (const KeyChange& c : cases) {
        const Json broken = changed(good, c);
        EXPECT_ANY_THROW(Strategy::fromJson(broken)) << c.key << " = " << (c.value ? c.value : "-");
        // The same input that makes fromJson throw gives an empty result here, with no partly
        // filled play.
        EXPECT_FALSE(Strategy::tryFromJson(broken)) << c.key;
    }
    for (const char* notAMap : { "[]", "null", "\"play\"", "3" }) {
        EXPECT_ANY_THROW(Strategy::fromJson(parse(notAMap)));
        EXPECT_FALSE(Strategy::tryFromJson(parse(notAMap)));
    }
}

TEST(Strategy, IsValid)
{
    const Strategy base = minimalPlay();
    EXPECT_TRUE(base.isValid());
    // A copy of the one frame of the base play, repeated below to reach the limits.
    const TimelineFrame frame = base.frames().front();
    // The cases sit on both sides of each limit: 1 to 100 frames and up to 100 objects. The 100
    // frames all carry number 0 and are still valid, so repeated frame numbers are not what
    // isValid() looks at.
    struct Case {
        const char* what;
        Strategy play;
        bool valid;
    } cases[] = {
        { "no frames", base.copyWith({ .frames = std::vector<TimelineFrame>() }), false },
        { "100 frames", base.copyWith({ .frames = std::vector<TimelineFrame>(100, frame) }), true },
        { "101 frames", base.copyWith({ .frames = std::vector<TimelineFrame>(101, frame) }),
            false },
        { "100 objects", base.copyWith({ .objects = manyObjects(100) }), true },
        { "101 objects", base.copyWith({ .objects = manyObjects(101) }), false },
        { "empty name", base.copyWith({ .name = QString() }), false },
        { "zero width",
            base.copyWith(
                { .fieldConfiguration = base.fieldConfiguration().copyWith({ .width = 0 }) }),
            false },
        { "zero grid",
            base.copyWith(
                { .fieldConfiguration = base.fieldConfiguration().copyWith({ .gridSpacing = 0 }) }),
            false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.play.isValid(), c.valid) << c.what;
}

TEST(Strategy, VisibleBranchId)
{
    const Strategy base = minimalPlay();
    // With no branches at all the answer is still "main".
    EXPECT_EQ(base.visibleBranchId(), QStringLiteral("main"));
    const auto branch = [](const char* id, bool visible) {
        return TimelineBranch({ .id = QString::fromLatin1(id),
            .name = QString::fromLatin1(id),
            .createdAt = at("2024-01-01T00:00:00.000"),
            .isVisible = visible });
    };
    const auto with = [&](std::initializer_list<TimelineBranch> list) {
        TimelineBranchMap map;
        for (const TimelineBranch& b : list)
            map.set(b.id(), b);
        return base.copyWith({ .branches = map }).visibleBranchId();
    };
    // A visible main branch wins over the others.
    EXPECT_EQ(with({ branch("main", true), branch("b_1", true) }), QStringLiteral("main"));
    // With main hidden, the visible branch whose id sorts first as text is chosen: "b_10" comes
    // before "b_2" because '1' is less than '2'. Neither the numbers nor the insertion order
    // count.
    EXPECT_EQ(with({ branch("b_2", true), branch("main", false), branch("b_10", true) }),
        QStringLiteral("b_10"));
    EXPECT_EQ(with({ branch("main", false), branch("b_1", false) }), QStringLiteral("main"));
    // "main" is also the answer when nothing is visible, even if the map has no such branch.
    EXPECT_EQ(with({ branch("b_1", false) }), QStringLiteral("main"));
    // The comparison respects case, and a capital B sorts before a small b.
    EXPECT_EQ(with({ branch("main", false), branch("b_z", true), branch("B_z", true) }),
        QStringLiteral("B_z"));
}

TEST(Strategy, ApplyPreset)
{
    // The sample already has an active preset; clearing it lets the test see the id being set.
    const Strategy play = samplePlay().copyWith({ .activePresetId = std::nullopt });
    const QString presetId = QStringLiteral("7d444840-9dc0-41fe-8a2d-c5a1a3b59d8b");
    // An unknown preset id returns the play unchanged.
    EXPECT_EQ(play.applyPreset(QStringLiteral("missing")), play);

    // A preset that names only two objects changes only those.
    const QString player = play.objects().entries()[0].first;
    // Entry 5 is the one object the sample hides. The preset below shows it and hides the player,
    // so both values really flip.
    const QString coneId = play.objects().entries()[5].first;
    VisibilityPresetMap presets = play.visibilityPresets();
    // Copied from the full preset, so it keeps that preset's branch map, which shows the side
    // branch that the sample hides.
    presets.set(QStringLiteral("partial"),
        presets.find(presetId)->copyWith({ .id = QStringLiteral("partial"),
            .visibilityMap = VisibilityMap { { player, false }, { coneId, true } } }));
    const Strategy withPartial = play.copyWith({ .visibilityPresets = presets });
    const Strategy applied = withPartial.applyPreset(QStringLiteral("partial"));
    EXPECT_EQ(applied.activePresetId(), QStringLiteral("partial"));
    EXPECT_FALSE(applied.objects().find(player)->isGloballyVisible());
    EXPECT_TRUE(applied.objects().find(coneId)->isGloballyVisible());
    for (const auto& [id, object] : applied.objects())
        if (id != player && id != coneId) {
            EXPECT_EQ(object, *withPartial.objects().find(id));
        }
    // Map equality ignores order, so the order of the keys is checked separately.
    EXPECT_EQ(applied.objects().keys(), withPartial.objects().keys());
    EXPECT_TRUE(applied.branches().find(QStringLiteral("b_1709290000000"))->isVisible());
    EXPECT_EQ(applied.frames(), withPartial.frames());
    // Putting back the objects, the branches and the active id gives the original play, so
    // applying a preset changes nothing else, the modification time included.
    EXPECT_EQ(applied.copyWith({ .objects = withPartial.objects(),
                  .branches = withPartial.branches(),
                  .activePresetId = std::nullopt }),
        withPartial);
}

TEST(Strategy, CopyWithEqualityAndOrder)
{
    const Strategy play = samplePlay();
    EXPECT_EQ(play.copyWith({}), play);
    // The name cannot be empty of value, so nullopt here means "not given" and keeps it. For
    // optional fields such as groupId, in the list below, nullopt clears the value.
    EXPECT_EQ(play.copyWith({ .name = std::nullopt }).name(), play.name());
    for (const Strategy& cleared :
        { play.copyWith({ .modifiedAt = std::nullopt }), play.copyWith({ .groupId = std::nullopt }),
            play.copyWith({ .videoReference = std::nullopt }),
            play.copyWith({ .checksum = std::nullopt }),
            play.copyWith({ .ownerUserId = std::nullopt }) })
        EXPECT_NE(cleared, play);
    EXPECT_FALSE(play.copyWith({ .videoReference = std::nullopt }).videoReference());
    EXPECT_EQ(play.copyWith({ .groupId = QStringLiteral("g") }).groupId(), QStringLiteral("g"));

    // Objects in another insertion order: equal; tags in another order: not.
    StrategyObjectMap reversed;
    // The entries come in insertion order; walking them backwards gives the same objects in the
    // opposite order.
    const auto& entries = play.objects().entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        reversed.set(it->first, it->second);
    const Strategy reordered = play.copyWith({ .objects = reversed });
    EXPECT_EQ(reordered, play);
    // Equal plays need equal hashes, so the hash must not depend on the order of the objects
    // either. The JSON text does depend on it, as the next check shows.
    EXPECT_EQ(reordered.hash(), play.hash());
    EXPECT_NE(dumpJson(reordered.toJson()), dumpJson(play.toJson()));
    EXPECT_NE(play.copyWith(
                  { .tags = QStringList { QStringLiteral("attack"), QStringLiteral("lineout") } }),
        play);
    // Only the two ends of the text are pinned: the id comes first and the owner last.
    EXPECT_TRUE(play.toString().startsWith(
        QStringLiteral("Strategy(id: strategy_3f2c8a10-5b7e-4d21-9c3a-0e6f1b2d4a58, name: ")));
    EXPECT_TRUE(play.toString().endsWith(QStringLiteral(", ownerUserId: user-42)")));
}

} // namespace velmora
