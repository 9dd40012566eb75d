#include "domain/document/strategy_save_pipeline.h"

#include "data/models/field_configuration.h"

#include "core/crypto/sha256.h"
#include "core/json.h"

#include <QFile>

#include <memory>
#include <vector>

#include "support/test_paths.h"
#include <gtest/gtest.h>

namespace velmora {
namespace {

Json fieldOf(double length, double width)
{
    FieldConfiguration::Fields field;
    field.length = length;
    field.width = width;
    return FieldConfiguration(field).toJson();
}

// A small play map: two objects, two keyframes with one state each.
Json samplePlay()
{
    Json map = parseJson(R"({
        "id": "strategy_1", "name": "Switch", "fieldConfiguration": {"length": 100.0, "width": 70.0},
        "objects": {
            "o1": {"id": "o1", "name": "P1", "type": "player", "color": 4294901760,
                   "properties": {}, "createdAt": "2024-01-01T10:00:00.000",
                   "isGloballyVisible": true},
            "o2": {"id": "o2", "name": "Ball", "type": "ball", "color": 4294967295,
                   "properties": {}, "createdAt": "2024-01-01T10:00:00.000",
                   "isGloballyVisible": true}
        },
        "frames": [
            {"frameNumber": 0, "objectStates": {"o1": {"position": {"x": 0.25, "y": 0.5},
                "rotation": 0.0, "isVisible": true, "scale": 1.0, "customProperties": {}}},
             "createdAt": "2024-01-01T10:00:00.000", "duration": 1000},
            {"frameNumber": 1, "objectStates": {"o1": {"position": {"x": 0.75, "y": 0.5},
                "rotation": 0.0, "isVisible": true, "scale": 1.0, "customProperties": {}}},
             "createdAt": "2024-01-01T10:00:00.000", "duration": 800}
        ],
        "createdAt": "2024-01-01T10:00:00.000", "modifiedAt": "2024-01-01T10:00:00.000",
        "metadata": {"viewport_zoom": 1.0}, "version": 4
    })");
    map["fieldConfiguration"] = fieldOf(100.0, 70.0);
    return map;
}

QString checksumOf(const Json& map)
{
    return StrategyFingerprint::snapshotChecksum(map);
}

TEST(SaveSnapshot, LegacyDefaultsFillMissingValues)
{
    Json map = samplePlay();
    map.erase("version");
    map["frames"][0].erase("duration");
    map["frames"][0].erase("frameNumber");
    Json& state = map["frames"][0]["objectStates"]["o1"];
    state.erase("scale");
    state["rotation"] = nullptr;
    state["position"].erase("y");

    const Json snapshot = canonicalSnapshot(map);
    EXPECT_EQ(snapshot["version"], 1);
    EXPECT_EQ(snapshot["frames"][0]["duration"], 1000);
    EXPECT_EQ(snapshot["frames"][0]["frameNumber"], 0);
    const Json& filled = snapshot["frames"][0]["objectStates"]["o1"];
    EXPECT_TRUE(filled["scale"].is_number_float());
    EXPECT_EQ(filled["scale"], 1.0);
    EXPECT_EQ(filled["rotation"], 0.0);
    EXPECT_EQ(filled["position"]["y"], 0.0);
    EXPECT_FALSE(map.contains("version")) << "the live map is not touched";

    const StrategySaveResult saved = computeStrategySave({ map, std::nullopt });
    EXPECT_EQ(saved.savedStrategy.frames()[0].duration(), 1000);
    EXPECT_EQ(saved.savedStrategy.version(), 2) << "legacy 1, then one higher";
    // Unchanged against its own baseline: version 1 stays.
    EXPECT_EQ(computeStrategySave({ map, checksumOf(map) }).savedStrategy.version(), 1);
}

TEST(SaveSnapshot, ActivePresetGivesWayToTheObjectsOwnVisibility)
{
    Json map = samplePlay();
    map["activePresetId"] = "preset_1";
    map["defaultVisibilityMap"] = { { "o1", false } };
    const Json snapshot = canonicalSnapshot(map);
    EXPECT_EQ(snapshot["objects"]["o1"]["isGloballyVisible"], false);
    EXPECT_EQ(snapshot["objects"]["o2"]["isGloballyVisible"], true);
    EXPECT_FALSE(snapshot.contains("activePresetId"));
    EXPECT_FALSE(snapshot.contains("defaultVisibilityMap"));

    // Without an active preset the map stays as it is.
    map.erase("activePresetId");
    const Json untouched = canonicalSnapshot(map);
    EXPECT_TRUE(untouched.contains("defaultVisibilityMap"));
    EXPECT_EQ(untouched["objects"]["o1"]["isGloballyVisible"], true);
}

TEST(SaveFingerprint, ContentAndViewAreToldApart)
{
    const Json base = samplePlay();
    const QString baseChecksum = checksumOf(base);
    const QString baseSignature = StrategyFingerprint::viewSignature(base["metadata"]);
    EXPECT_EQ(baseChecksum.size(), 64);

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool contentChanges;
        bool viewChanges;
    };
    const Case cases[] = {
        { "zoom", [](Json& m) { m["metadata"]["viewport_zoom"] = 2.0; }, false, true },
        { "community view key", [](Json& m) { m["metadata"]["community_view_width"] = 0.5; }, false,
            true },
        { "null view key counts for the view",
            [](Json& m) { m["metadata"]["viewport_pan_x"] = nullptr; }, false, true },
        { "authored viewer frame", [](Json& m) { m["metadata"]["viewer_frame_center_x"] = 0.5; },
            true, false },
        { "other metadata", [](Json& m) { m["metadata"]["creator"] = "coach"; }, true, false },
        { "keyframe time stamps",
            [](Json& m) { m["frames"][1]["createdAt"] = "2025-05-05T00:00:00.000"; }, false,
            false },
        { "stamps, version, folder, trash",
            [](Json& m) {
                m["modifiedAt"] = "2030-01-01T00:00:00.000";
                m["createdAt"] = "2020-01-01T00:00:00.000";
                m["version"] = 9;
                m["groupId"] = "folder_1";
                m["deletedAt"] = "2030-01-02T00:00:00.000";
                m["checksum"] = "abc";
                m["lastModifiedByDevice"] = "device";
            },
            false, false },
        { "field viewport values", [](Json& m) { m["fieldConfiguration"]["viewportZoom"] = 3.0; },
            false, false },
        { "name", [](Json& m) { m["name"] = "Other"; }, true, false },
        { "object state",
            [](Json& m) { m["frames"][0]["objectStates"]["o1"]["position"]["x"] = 0.3; }, true,
            false },
        { "keyframe duration", [](Json& m) { m["frames"][0]["duration"] = 500; }, true, false },
        { "object visibility", [](Json& m) { m["objects"]["o2"]["isGloballyVisible"] = false; },
            true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json map = base;
        c.change(map);
        EXPECT_EQ(checksumOf(map) != baseChecksum, c.contentChanges);
        EXPECT_EQ(
            StrategyFingerprint::viewSignature(map["metadata"]) != baseSignature, c.viewChanges);
    }
}

TEST(SaveFingerprint, ViewSignatureKeepsTheFixedKeyOrder)
{
    const Json metadata = parseJson(
        R"({"global_object_scale": 0.5, "creator": "x", "viewport_zoom": 2.0, "viewport_pan_x": null})");
    EXPECT_EQ(StrategyFingerprint::viewSignature(metadata),
        QStringLiteral(R"({"viewport_zoom":2.0,"viewport_pan_x":null,"global_object_scale":0.5})"));
    EXPECT_EQ(StrategyFingerprint::viewSignature(Json()), QStringLiteral("{}"));
}

TEST(ComputeStrategySave, VersionRisesOnlyWithTheContent)
{
    const Json map = samplePlay();
    const StrategySaveResult first = computeStrategySave({ map, std::nullopt });
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.savedStrategy.version(), 5);
    EXPECT_FALSE(first.savedStrategy.checksum().has_value());
    ASSERT_TRUE(first.savedStrategy.modifiedAt().has_value());
    EXPECT_NE(first.persistedJson["modifiedAt"], map["modifiedAt"]);
    EXPECT_EQ(first.persistedJson["version"], 5);
    EXPECT_TRUE(deepEquals(first.persistedJson, first.savedStrategy.toJson()));

    const StrategySaveResult again = computeStrategySave({ map, first.newChecksum });
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.newChecksum, first.newChecksum);
    EXPECT_EQ(again.savedStrategy.version(), 4);
    EXPECT_FALSE(again.isTemplate());
    EXPECT_TRUE(deepEquals(again.persistedJson, again.savedStrategy.toJson()));

    Json templ = map;
    templ["id"] = "template_9";
    EXPECT_TRUE(computeStrategySave({ templ, std::nullopt }).isTemplate());
}

TEST(ComputeStrategySave, LibraryEntryListsTheCountsInOrder)
{
    const StrategySaveResult result = computeStrategySave({ samplePlay(), std::nullopt });
    std::vector<std::string> keys;
    for (const auto& [key, value] : result.metadataEntry.items()) {
        (void)value;
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
        (std::vector<std::string> { "id", "name", "createdAt", "modifiedAt", "metadata",
            "objectCount", "frameCount", "visibilityPresetsCount", "hasVideoReference",
            "activityId", "groupId", "deletedAt", "ownerUserId" }));
    EXPECT_EQ(result.metadataEntry["objectCount"], 2);
    EXPECT_EQ(result.metadataEntry["frameCount"], 2);
    EXPECT_EQ(result.metadataEntry["modifiedAt"], result.persistedJson["modifiedAt"]);
}

TEST(ComputeStrategySave, MapsThatAreNoPlayFailCleanly)
{
    for (const char* text : { "[]", "null", R"({"id": 3})", R"({"id": "a", "name": "n"})",
             R"({"id": "a", "name": "n", "fieldConfiguration": [], "frames": "x"})" }) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(computeStrategySave({ parseJson(text), std::nullopt }));
    }
    Json maxed = samplePlay();
    maxed["version"] = std::numeric_limits<int64_t>::max();
    EXPECT_ANY_THROW(computeStrategySave({ maxed, std::nullopt }));
    EXPECT_NO_THROW(computeStrategySave({ maxed, checksumOf(maxed) }));
}

// A play whose text runs to many hashed pieces gets the digest of its stripped text written
// whole; the play's stamps and the keyframes' stamps are what the stripping removes.
TEST(SaveFingerprint, LargePlayDigestsItsWholeStrippedText)
{
    Json map = samplePlay();
    const Json keyframe = map["frames"][0];
    map["frames"] = Json::array();
    for (int f = 0; f < 600; ++f) {
        Json frame = keyframe;
        frame["frameNumber"] = f;
        frame["objectStates"]["o1"]["position"]["x"] = f / 1000.0;
        frame["modifiedAt"] = "2024-01-02T10:00:00.000";
        map["frames"].push_back(frame);
    }
    const Strategy play = Strategy::fromJson(map);
    Json stripped = play.toJson();
    for (const char* key : { "modifiedAt", "createdAt", "version", "checksum",
             "lastModifiedByDevice", "deletedAt", "groupId" })
        stripped.erase(key);
    for (const char* key : StrategyFingerprint::viewKeys)
        stripped["metadata"].erase(key);
    for (Json& frame : stripped["frames"]) {
        frame.erase("createdAt");
        frame.erase("modifiedAt");
    }
    const std::string text = dumpJson(stripped);
    ASSERT_GT(text.size(), 100000u); // several hashed pieces
    EXPECT_EQ(StrategyFingerprint::contentChecksum(play), sha256Hex(text));
    EXPECT_EQ(computeStrategySave({ map, std::nullopt }).newChecksum, sha256Hex(text));
}

Json goldenPlay()
{
    QFile file(test::sourcePath(QStringLiteral("tests/data/models/golden_play.json")));
    if (!file.open(QIODevice::ReadOnly))
        return Json();
    const QByteArray text = file.readAll();
    return parseJson(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

// The small play, the golden one and one with an active preset.
std::vector<Json> sharedFramePlays()
{
    Json paced = samplePlay();
    paced["activePresetId"] = "preset_1";
    paced["defaultVisibilityMap"] = Json { { "o1", false } };
    return { samplePlay(), goldenPlay(), paced };
}

// The keyframes of a play map as the live document keeps them.
std::vector<std::shared_ptr<const Json>> sharedFramesOf(const Strategy& play)
{
    std::vector<std::shared_ptr<const Json>> frames;
    for (const TimelineFrame& frame : play.frames())
        frames.push_back(std::make_shared<const Json>(frame.toJson()));
    return frames;
}

// The live document hands the worker its keyframes as the stored maps it keeps: the save must
// store and digest exactly what it does for a plain copy of the play.
TEST(ComputeStrategySave, SharedKeyframesGiveTheSameStoredMapChecksumAndPlay)
{
    for (const Json& map : sharedFramePlays()) {
        ASSERT_TRUE(map.is_object());
        SCOPED_TRACE(map["name"].get<std::string>());
        const Strategy play = Strategy::fromJson(canonicalSnapshot(map));
        const std::vector<std::shared_ptr<const Json>> frames = sharedFramesOf(play);

        const StrategySaveRequest request = saveRequestOf(map, frames, std::nullopt);
        EXPECT_EQ(request.liveJson["frames"], Json::array()) << "the keyframes are not copied";
        std::vector<std::string> keys;
        for (const auto& [key, value] : request.liveJson.items())
            keys.push_back(key);
        std::vector<std::string> mapKeys;
        for (const auto& [key, value] : map.items())
            mapKeys.push_back(key);
        EXPECT_EQ(keys, mapKeys) << "the keys keep their order";

        StrategySaveResult shared = computeStrategySave(request);
        StrategySaveResult plain = computeStrategySave({ map, std::nullopt });
        EXPECT_EQ(shared.newChecksum, plain.newChecksum);
        EXPECT_EQ(shared.savedStrategy.frames(), plain.savedStrategy.frames());
        EXPECT_EQ(shared.savedStrategy.copyWith({ .modifiedAt = DateTime {} }),
            plain.savedStrategy.copyWith({ .modifiedAt = DateTime {} }));
        EXPECT_TRUE(shared.persistedFrames) << "the keyframes are stored from where they are";
        EXPECT_FALSE(plain.persistedFrames);
        EXPECT_TRUE(deepEquals(plain.storedMap(), plain.persistedJson));
        Json sharedMap = shared.storedMap();
        Json plainMap = plain.storedMap();
        for (Json* stored : { &sharedMap, &plainMap })
            stored->erase("modifiedAt");
        EXPECT_EQ(dumpJson(sharedMap), dumpJson(plainMap));
        EXPECT_EQ(dumpJson(*frames[0]), dumpJson(play.frames()[0].toJson()))
            << "the shared maps are left as they were";
    }

    std::vector<std::shared_ptr<const Json>> broken {
        std::make_shared<const Json>(parseJson(R"({"frameNumber": "x"})")), nullptr
    };
    for (std::size_t keep : { 1u, 2u }) {
        SCOPED_TRACE(keep);
        EXPECT_ANY_THROW(computeStrategySave(saveRequestOf(samplePlay(),
            std::vector(broken.begin() + (keep - 1), broken.begin() + keep), std::nullopt)));
    }
    EXPECT_ANY_THROW(computeStrategySave(saveRequestOf(parseJson("[]"), {}, std::nullopt)));
}

// The baseline of an opened play is kept as a save request keeps the map and summed by the first
// save: an untouched play must count as unchanged, any content edit as a change.
TEST(ComputeStrategySave, AKeptBaselineSumsAsASaveOfTheSameMap)
{
    for (const Json& map : sharedFramePlays()) {
        ASSERT_TRUE(map.is_object());
        SCOPED_TRACE(map["name"].get<std::string>());
        const auto frames = sharedFramesOf(Strategy::fromJson(canonicalSnapshot(map)));
        StrategySaveRequest kept = saveRequestOf(map, frames, std::nullopt);
        const auto baseline
            = std::make_shared<const SaveBaseline>(SaveBaseline { kept.liveJson, *kept.frames });
        EXPECT_EQ(StrategyFingerprint::baselineChecksum(*baseline), checksumOf(map));

        StrategySaveRequest same = saveRequestOf(map, frames, std::nullopt);
        same.baseline = baseline;
        const StrategySaveResult unchanged = computeStrategySave(same);
        EXPECT_FALSE(unchanged.changed);
        EXPECT_EQ(unchanged.newChecksum, StrategyFingerprint::baselineChecksum(*baseline));

        Json renamed = map;
        renamed["name"] = "Renamed";
        StrategySaveRequest edited = saveRequestOf(renamed, frames, std::nullopt);
        edited.baseline = baseline;
        EXPECT_TRUE(computeStrategySave(edited).changed);

        auto moved = frames;
        Json frame = *moved.back();
        frame["duration"] = 1234;
        moved.back() = std::make_shared<const Json>(frame);
        StrategySaveRequest retimed = saveRequestOf(map, moved, std::nullopt);
        retimed.baseline = baseline;
        EXPECT_TRUE(computeStrategySave(retimed).changed) << "a keyframe edit is a change";

        // A checksum already known is what the save compares against.
        StrategySaveRequest known = saveRequestOf(map, frames, QStringLiteral("0"));
        known.baseline = baseline;
        EXPECT_TRUE(computeStrategySave(known).changed);
    }

    // A baseline that is no play is none: the save goes ahead as a change.
    StrategySaveRequest request = saveRequestOf(samplePlay(), {}, std::nullopt);
    request.baseline
        = std::make_shared<const SaveBaseline>(SaveBaseline { parseJson(R"({"id": 1})"), {} });
    EXPECT_TRUE(computeStrategySave(request).changed);
}

TEST(SaveFingerprint, GoldenPlayDigest)
{
    const Json map = goldenPlay();
    ASSERT_TRUE(map.is_object());
    // Checksums are compared only with checksums made here; this one guards the hashed text
    // (key order, number spelling, stripped keys) against silent change.
    EXPECT_EQ(checksumOf(map).toStdString(),
        "ccf20510073f994c60c6d116ca9defc9de67be2cc25e4dc48b47e78f1c9a6bf2");
}

} // namespace
} // namespace velmora
