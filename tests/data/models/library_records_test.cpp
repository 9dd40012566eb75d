/*
 * Checks the records that a play library keeps in its lists and folders: how they are built,
 * copied, compared, hashed and turned into JSON and back. Records come from a sample play, a small
 * template builder or JSON text, then pass through shared helpers that write and reread them, pin
 * the written keys, or break one key at a time. Reading follows one pattern: some missing keys get
 * defaults, while a missing required key or a value of the wrong type makes fromJson throw. No
 * test changes shared state, so they can run in any order.
 */
#include "data/models/id_utils.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"
#include "data/models/strategy_template.h"

#include "model_test_support.h"
#include "sample_play.h"

#include <type_traits>

namespace velmora {
using namespace velmora::testing;

namespace {

// Builds a template with the given number of cones, by default a valid one with two. With
// allStates false the first cone gets no starting state, which is enough to make the template
// invalid. The id and creation time are fixed, so templates from separate calls can be compared.
Template sampleTemplate(int objects = 2, bool allStates = true)
{
    StrategyObjectMap map;
    ObjectStateMap states;
    for (int i = 0; i < objects; ++i) {
        const QString id = QStringLiteral("cone_") + QString::number(i);
        // The id is the map key, the object's own id and the key of its state below; the three
        // must agree for the state to belong to the object.
        map.set(id,
            StrategyObject({ .id = id,
                .name = id,
                .type = StrategyObjectType::cone,
                .createdAt = at("2024-01-01T00:00:00.000") }));
        // Only index 0 can be skipped: sampleTemplate(2, false) holds cone_0 and cone_1 but a
        // state for cone_1 alone. x grows by 0.1 per cone, so the hundredth cone sits at 9.9, and
        // that template is still expected to be valid.
        if (allStates || i > 0)
            states.set(id, ObjectState::atPosition({ 0.1 * i, 0.5 }));
    }
    // Designated initializers must keep the order in which the fields are declared. Frames,
    // version, description and activityId stay unset, which lets a template read without those
    // keys compare equal to this one.
    return Template({ .id = QStringLiteral("template_0f8fad5b-d9cb-469f-a165-70867728950e"),
        .name = QStringLiteral("Cone drill"),
        .fieldConfiguration
        = FieldConfiguration({ .fieldType = FieldType::custom, .length = 40, .width = 20 }),
        .objects = map,
        .initialStates = states,
        .metadata
        = TemplateMetadata::createDefault(QStringLiteral("Warm-up"), { QStringLiteral("cones") }),
        .createdAt = at("2024-01-01T00:00:00.000") });
}

// Only the keys a folder cannot do without. The text is read both as a StrategyGroup and as a
// TemplateGroup, so reading must not reject an id because of its prefix.
const char* kFolderJson
    = R"({"id":"strategygroup_0f8fad5b-d9cb-469f-a165-70867728950e","name":"Attack","createdAt":"2024-01-01T00:00:00.000"})";

} // namespace

TEST(StrategyMetadata, FromStrategyAndJson)
{
    const Strategy play = samplePlay();
    const StrategyMetadata entry = StrategyMetadata::fromStrategy(play);
    EXPECT_EQ(entry.id(), play.id());
    // These counts describe the sample play, so a change to samplePlay has to be matched here.
    EXPECT_EQ(entry.objectCount(), 13);
    EXPECT_EQ(entry.frameCount(), 3);
    EXPECT_EQ(entry.visibilityPresetsCount(), 1);
    EXPECT_TRUE(entry.hasVideoReference());
    EXPECT_EQ(entry.metadata(), play.metadata());
    EXPECT_EQ(entry.groupId(), play.groupId());
    expectRoundTrip(entry);

    // Empties everything the entry counts or flags, so each derived value is seen at its low end
    // as well. The metadata is not named and must therefore carry over, as the creator check below
    // shows.
    const Strategy fresh = play.copyWith({ .objects = StrategyObjectMap(),
        .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
        .modifiedAt = std::nullopt,
        .visibilityPresets = VisibilityPresetMap(),
        .videoReference = std::nullopt });
    const StrategyMetadata freshEntry = StrategyMetadata::fromStrategy(fresh);
    EXPECT_EQ(freshEntry.objectCount(), 0);
    EXPECT_EQ(freshEntry.frameCount(), 1);
    EXPECT_EQ(freshEntry.visibilityPresetsCount(), 0);
    EXPECT_FALSE(freshEntry.hasVideoReference());
    EXPECT_FALSE(freshEntry.modifiedAt());
    EXPECT_EQ(freshEntry.metadata().json()["creator"], "coach");

    // Counts accept a fractional number and drop the fraction, so 3.7 reads as 3. The missing
    // objectCount becomes 0 and the missing activityId becomes rugby.
    const StrategyMetadata minimal = StrategyMetadata::fromJson(
        parse(R"({"id":"s","name":"S","createdAt":"2024-01-01T00:00:00.000Z","frameCount":3.7})"));
    EXPECT_EQ(minimal.objectCount(), 0);
    EXPECT_EQ(minimal.frameCount(), 3);
    EXPECT_FALSE(minimal.hasVideoReference());
    EXPECT_EQ(minimal.activityId(), QStringLiteral("rugby"));
    EXPECT_TRUE(minimal.metadata().isEmpty());
    const Json json = minimal.toJson();
    // Absent values are still written, as null, so the set of keys is the same for a sparse record
    // as for a full one.
    expectKeys(json,
        { "id", "name", "createdAt", "modifiedAt", "metadata", "objectCount", "frameCount",
            "visibilityPresetsCount", "hasVideoReference", "activityId", "groupId", "deletedAt",
            "ownerUserId" });
    EXPECT_TRUE(json["groupId"].is_null());

    // The two maps hold the same entries in a different key order. Equality must ignore that
    // order, and the hash has to follow, or equal entries would land in different buckets of a
    // hash container.
    const StrategyMetadata a
        = entry.copyWith({ .metadata = JsonMap(parse(R"({"x":1,"y":{"z":[true]}})")) });
    const StrategyMetadata b
        = entry.copyWith({ .metadata = JsonMap(parse(R"({"y":{"z":[true]},"x":1})")) });
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    // Naming a field with nullopt clears it, while leaving it out keeps the old value. copyWith
    // has to tell these two apart.
    EXPECT_FALSE(entry.copyWith({ .groupId = std::nullopt }).groupId());
    EXPECT_EQ(entry.copyWith({}).groupId(), entry.groupId());

    // One key is broken at a time in an otherwise good entry, so a failure can only come from that
    // key. A nullptr removes the key; other values are JSON text, so "1" is a number where a name
    // is expected, and 1 does not pass for true.
    for (const KeyChange& c : { KeyChange { "id", nullptr }, KeyChange { "name", "1" },
             KeyChange { "createdAt", "\"soon\"" }, KeyChange { "modifiedAt", "\"x\"" },
             KeyChange { "objectCount", "\"3\"" }, KeyChange { "hasVideoReference", "1" },
             KeyChange { "metadata", "[]" }, KeyChange { "groupId", "{}" } })
        expectReadFails<StrategyMetadata>(changed(entry.toJson(), c));
    EXPECT_TRUE(entry.toString().startsWith(QStringLiteral("StrategyMetadata(id: strategy_")));
}

TEST(TemplateMetadata, DefaultsAndJson)
{
    const TemplateMetadata empty = TemplateMetadata::fromJson(parse("{}"));
    EXPECT_EQ(empty.category(), QStringLiteral("General"));
    EXPECT_TRUE(empty.tags().isEmpty());
    EXPECT_EQ(empty.usageCount(), 0);
    EXPECT_FALSE(empty.lastUsed());
    EXPECT_EQ(empty.averageRating(), 5.0);
    EXPECT_EQ(empty.ratingCount(), 0);
    EXPECT_TRUE(empty.additionalInfo().isEmpty());
    // An empty category must end up as General here too, or the record made in code would differ
    // from the one read from an empty map.
    EXPECT_EQ(empty, TemplateMetadata::createDefault(QString(), {}));
    const Json json = empty.toJson();
    expectKeys(json,
        { "category", "tags", "description", "usageCount", "lastUsed", "averageRating",
            "ratingCount", "additionalInfo" });
    // The rating has to stay a floating-point number in JSON; stored as an integer it would be
    // written as 5.
    EXPECT_EQ(json["averageRating"].dump(), "5.0");

    const TemplateMetadata full({ .category = QStringLiteral("Scrum"),
        .tags = { QStringLiteral("a") },
        .description = QStringLiteral("d"),
        .usageCount = 3,
        .lastUsed = at("2024-01-01T00:00:00.000Z"),
        .averageRating = 4.25,
        .ratingCount = 8,
        .additionalInfo = JsonMap(parse(R"({"k":"v"})")) });
    expectRoundTrip(full);
    // The whole number 4 is accepted for a rating, and a usage count of 2.9 is cut to 2.
    EXPECT_EQ(
        TemplateMetadata::fromJson(parse(R"({"usageCount":2.9,"averageRating":4})")).usageCount(),
        2);
    // An empty map reads without error, so each of these fails because of its single entry.
    for (const char* bad : { R"({"tags":[1]})", R"({"usageCount":"1"})", R"({"category":5})",
             R"({"lastUsed":"yesterday"})", R"({"additionalInfo":[]})" })
        expectReadFails<TemplateMetadata>(parse(bad));
    EXPECT_TRUE(full.toString().startsWith(QStringLiteral("TemplateMetadata(category: Scrum")));
    EXPECT_EQ(enumText(TemplateCategory::lineout), QStringLiteral("TemplateCategory.lineout"));
    EXPECT_EQ(enumText(TemplateDifficulty::expert), QStringLiteral("TemplateDifficulty.expert"));
}

TEST(Template, JsonDefaultsAndFailures)
{
    const Template t = sampleTemplate();
    const Json json = t.toJson();
    expectKeys(json,
        { "id", "name", "fieldConfiguration", "objects", "initialStates", "metadata", "createdAt",
            "modifiedAt", "version", "frames", "thumbnailPath", "groupId", "description",
            "activityId", "checksum", "lastModifiedByDevice", "deletedAt", "ownerUserId" });
    for (const char* key : { "modifiedAt", "thumbnailPath", "groupId", "checksum",
             "lastModifiedByDevice", "deletedAt", "ownerUserId" })
        EXPECT_TRUE(json[key].is_null()) << key;
    expectRoundTrip(t);
    // Mixes a local time with a UTC one, so the round trip also shows that the difference
    // survives.
    expectRoundTrip(t.copyWith({ .modifiedAt = at("2024-02-01T00:00:00.000"),
        .frames = std::vector<TimelineFrame> { TimelineFrame::createEmpty() },
        .thumbnailPath = QStringLiteral("/tmp/t.png"),
        .deletedAt = at("2024-02-02T00:00:00.000Z") }));

    // Removes the keys that have defaults. The result can equal t only because sampleTemplate
    // leaves those fields at the same defaults.
    Json sparse = json;
    for (const char* key : { "frames", "version", "description", "activityId" })
        sparse.erase(key);
    const Template read = Template::fromJson(sparse);
    EXPECT_TRUE(read.frames().empty());
    EXPECT_EQ(read.version(), 1);
    EXPECT_EQ(read.description(), QString());
    EXPECT_EQ(read.activityId(), QStringLiteral("rugby"));
    EXPECT_EQ(read, t);

    // Unlike the keys above, metadata has no default: both its removal and a null fail. The bad
    // tag list shows that an error inside a nested record fails the whole template.
    for (const KeyChange& c : { KeyChange { "metadata", nullptr }, KeyChange { "metadata", "null" },
             KeyChange { "initialStates", nullptr }, KeyChange { "objects", "[]" },
             KeyChange { "fieldConfiguration", "null" }, KeyChange { "id", "1" },
             KeyChange { "createdAt", nullptr }, KeyChange { "version", "\"2\"" },
             KeyChange { "frames", "{}" }, KeyChange { "metadata", R"({"tags":[1]})" },
             KeyChange { "groupId", "5" } })
        expectReadFails<Template>(changed(json, c));
}

TEST(Template, IsValidAndCopyWith)
{
    // The limit is 100 objects inclusive, so 101 is the first count refused.
    EXPECT_TRUE(sampleTemplate(100).isValid());
    EXPECT_FALSE(sampleTemplate(101).isValid());
    EXPECT_FALSE(sampleTemplate(2, false).isValid());
    EXPECT_FALSE(sampleTemplate().copyWith({ .name = QString() }).isValid());
    const Template t = sampleTemplate();
    EXPECT_FALSE(
        t.copyWith({ .fieldConfiguration = t.fieldConfiguration().copyWith({ .gridSpacing = 0 }) })
            .isValid());
    // The limit on objects does not extend to frames: 101 of them are still valid.
    EXPECT_TRUE(
        t.copyWith({ .frames = std::vector<TimelineFrame>(101, TimelineFrame::createEmpty()) })
            .isValid());

    const Template filed = t.copyWith({ .groupId = QStringLiteral("templategroup_x") });
    EXPECT_EQ(filed.copyWith({}).groupId(), QStringLiteral("templategroup_x"));
    EXPECT_FALSE(filed.copyWith({ .groupId = std::nullopt }).groupId());
    // Setting and then clearing the group leads back to the starting template, so copyWith must
    // not touch any other field that equality compares.
    EXPECT_EQ(filed.copyWith({ .groupId = std::nullopt }), t);
    EXPECT_TRUE(t.toString().startsWith(QStringLiteral("Template(id: template_")));
}

TEST(Folders, CreateJsonAndCopyWith)
{
    const StrategyGroup root
        = StrategyGroup::createRoot(QStringLiteral("Attack"), QStringLiteral("Moves"), 0xFFFF0000);
    EXPECT_TRUE(IdUtils::isValidStrategyGroupId(root.id()));
    EXPECT_FALSE(root.parentGroupId());
    EXPECT_EQ(root.version(), 1);
    EXPECT_EQ(root.userRole(), QStringLiteral("coach"));
    EXPECT_FALSE(root.createdAt().isUtc);

    const StrategyGroup child = StrategyGroup::createNested(
        QStringLiteral("Lineouts"), root.id(), QString(), std::nullopt);
    // The parent is passed by id only, so the link is recorded in the child alone. Code that needs
    // the root to list its children has to update childGroupIds itself.
    EXPECT_EQ(child.parentGroupId(), root.id());
    EXPECT_TRUE(root.childGroupIds().isEmpty());
    EXPECT_NE(child.id(), root.id());
    EXPECT_TRUE(IdUtils::isValidTemplateGroupId(
        TemplateGroup::createRoot(QStringLiteral("T"), QString(), std::nullopt).id()));

    const Json json = root.toJson();
    expectKeys(json,
        { "id", "name", "description", "color", "childGroupIds", "parentGroupId", "createdAt",
            "modifiedAt", "sortOrder", "isExpanded", "version", "checksum", "lastModifiedByDevice",
            "userRole", "ownerUserId" });
    // 0xFFFF0000 is 4294901760, above the signed 32-bit maximum of 2147483647, so the color must
    // be read as 64 bits to stay positive.
    EXPECT_EQ(json["color"].get<int64_t>(), 4294901760);
    EXPECT_TRUE(child.toJson()["color"].is_null());
    expectRoundTrip(root);
    // Gives the fields values other than their defaults, since a field lost in writing would
    // otherwise come back unnoticed as its default.
    expectRoundTrip(
        child.copyWith({ .childGroupIds = QStringList { QStringLiteral("a"), QStringLiteral("b") },
            .modifiedAt = at("2024-01-02T00:00:00.000"),
            .sortOrder = -3,
            .isExpanded = false,
            .checksum = QStringLiteral("c"),
            .userRole = QStringLiteral("player") }));

    const StrategyGroup minimal = StrategyGroup::fromJson(parse(kFolderJson));
    EXPECT_EQ(minimal.description(), QString());
    EXPECT_FALSE(minimal.color());
    EXPECT_TRUE(minimal.childGroupIds().isEmpty());
    EXPECT_EQ(minimal.sortOrder(), 0);
    EXPECT_TRUE(minimal.isExpanded());
    EXPECT_EQ(minimal.version(), 1);
    EXPECT_EQ(minimal.userRole(), QStringLiteral("coach"));

    EXPECT_FALSE(child.copyWith({ .parentGroupId = std::nullopt }).parentGroupId());
    EXPECT_EQ(root.copyWith({ .name = QStringLiteral("N") }).color(), root.color());
    EXPECT_FALSE(root.copyWith({ .color = std::nullopt }).color());
    // The order of the children is part of the record, so the same two ids swapped make a
    // different folder.
    EXPECT_NE(root.copyWith(
                  { .childGroupIds = QStringList { QStringLiteral("b"), QStringLiteral("a") } }),
        root.copyWith(
            { .childGroupIds = QStringList { QStringLiteral("a"), QStringLiteral("b") } }));

    // A color must be an integer: even 4294901760.0, which has no fraction to lose, is refused.
    // sortOrder is more lenient, as the next check shows by cutting 2.9 to 2.
    for (const KeyChange& c : { KeyChange { "id", nullptr }, KeyChange { "name", "null" },
             KeyChange { "createdAt", nullptr }, KeyChange { "color", "\"red\"" },
             KeyChange { "color", "4294901760.0" }, KeyChange { "isExpanded", "\"yes\"" },
             KeyChange { "childGroupIds", "[1]" }, KeyChange { "sortOrder", "\"1\"" },
             KeyChange { "version", "true" } })
        expectReadFails<StrategyGroup>(changed(parse(kFolderJson), c));
    EXPECT_EQ(
        StrategyGroup::fromJson(changed(parse(kFolderJson), { "sortOrder", "2.9" })).sortOrder(),
        2);

    // The two kinds never compare equal, and their texts name their kind.
    static_assert(
        !std::is_invocable_v<std::equal_to<>, const StrategyGroup&, const TemplateGroup&>);
    const TemplateGroup sameFields = TemplateGroup::fromJson(parse(kFolderJson));
    EXPECT_TRUE(sameFields.toString().startsWith(QStringLiteral("TemplateGroup(id: ")));
    EXPECT_TRUE(minimal.toString().startsWith(QStringLiteral("StrategyGroup(id: ")));
    // Both were read from the same text, so the hashes can differ only if the kind of folder goes
    // into them.
    EXPECT_NE(sameFields.hash(), minimal.hash());
    // Reads through the shared base type must give the same values as reads through the concrete
    // folder.
    const SyncableGroup& syncable = sameFields;
    EXPECT_EQ(syncable.id(), sameFields.id());
    EXPECT_EQ(syncable.version(), 1);
}

} // namespace velmora
