/*
 * Turns packaged play files into Strategy objects through DefaultContentService and checks what is
 * changed on the way. rugbyPlay() builds the JSON, entryFor() writes it to the folder and returns
 * the entry that points to it, and a service then loads it as a new strategy or as a cached
 * thumbnail. Loading fills in translated texts and the source id, and may move the play to the
 * field of another sport. The activity registry and the locale are shared by the whole process, so
 * SetUp prepares the first and the tests that change the second set it back to English.
 */
#include "../../repositories/storage_test_support.h"

#include "data/services/content/default_content_service.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/assets/asset_bundle.h"
#include "data/models/strategy.h"
#include "domain/editor/object_factory.h"
#include "i18n/locale_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace velmora::testing {
namespace {

// One play file per test, under a folder bundle with a manifest of the given version.
class EntryPlays : public ::testing::Test {
protected:
    // The registry outlives each test, so the activities are registered just when it is still
    // empty. The manifest starts at version 1.
    void SetUp() override
    {
        if (!ActivityRegistry::instance().isNotEmpty())
            registerAllActivities();
        // Another test may have filled the registry without installing the lookup.
        ActivityLookup::setInstance(&ActivityRegistry::instance());
        QDir().mkpath(m_dir.path() + QStringLiteral("/assets/defaults"));
        setVersion(1);
    }
    // Finishes queued work while the folder still exists, since `m_dir` is removed after this.
    void TearDown() override { drainMicrotasks(); }
    QString folder() const { return m_dir.path(); }

    void write(const QString& name, const QByteArray& text)
    {
        QFile file(m_dir.path() + QStringLiteral("/assets/defaults/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    // Replaces the manifest on disk. A service that has loaded the old one is not told, so call
    // this before service().
    void setVersion(int version)
    {
        write(QStringLiteral("manifest.json"),
            QByteArray::fromStdString(dumpJson(Json { { "version", version },
                { "strategies", Json::array() }, { "templates", Json::array() } })));
    }
    // A service over the folder, its manifest loaded.
    std::shared_ptr<DefaultContentService> service()
    {
        // An empty opener: these tests need no stored state, and loading the manifest has to cope
        // without a box.
        auto s = std::make_shared<DefaultContentService>(DefaultContentService::StateBoxOpener {},
            std::make_shared<FolderAssetBundle>(m_dir.path()));
        // Must be done before thumbnails are asked for, because their dates are derived from the
        // manifest's version.
        await(s->loadManifest());
        return s;
    }
    // Always writes to the same play.json, so a second call replaces the play of the first. A
    // service that has already read the file keeps the old content, which is why tests with
    // several plays use a new service for each.
    DefaultEntry entryFor(const Json& play, const char* sport = "rugby",
        const char* nameKey = "defaults.rugby.strategies.basicAttack.name")
    {
        write(QStringLiteral("play.json"), QByteArray::fromStdString(dumpJson(play)));
        return { .id = QStringLiteral("basicAttack"),
            .activityId = QString::fromLatin1(sport),
            .asset = QStringLiteral("play.json"),
            .nameKey = QString::fromLatin1(nameKey) };
    }

    // A rugby play with players posed at `xs` (y 0.5) over two keyframes.
    static Json rugbyPlay(std::vector<double> xs, std::optional<double> scale = 0.5)
    {
        const auto rugby = ActivityRegistry::instance().tryGet(QStringLiteral("rugby"));
        Json objects = Json::object();
        Json states = Json::object();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const std::string id = "p" + std::to_string(i);
            Json player = ObjectFactoryComponent::createPlayer(
                QString::number(i + 1), 0xFF1565C0, QStringLiteral("A"))
                              .toJson();
            // Replaces the id made by the factory, so that tests can look players up by a known
            // name.
            player["id"] = id;
            objects[id] = player;
            states[id] = ObjectState::atPosition(Position(xs[i], 0.5)).toJson();
        }
        Json ball
            = ObjectFactoryComponent::createBall(QStringLiteral("rugby"), 0xFFFFFFFF).toJson();
        ball["id"] = "ball";
        ball["properties"]["linkedPlayerId"] = "p0";
        objects["ball"] = ball;
        Json frame = TimelineFrame({ .frameNumber = 0 }).toJson();
        frame["objectStates"] = states;
        // The second keyframe repeats the poses of the first, so a change that reaches just one
        // frame can be noticed.
        Json second = frame;
        second["frameNumber"] = 1;
        Json play { { "name", "File name" },
            { "fieldConfiguration", rugby->createDefaultFieldConfiguration().toJson() },
            { "objects", objects }, { "frames", Json::array({ frame, second }) },
            { "activityId", "rugby" } };
        if (scale)
            play["metadata"] = Json { { "global_object_scale", *scale } };
        return play;
    }

private:
    QTemporaryDir m_dir;
};

// Two loads of one entry must be separate plays for the user to edit, hence the different ids. A
// thumbnail has the fixed id "<entry>_<language>" and compares equal on the second request.
TEST_F(EntryPlays, EveryLoadIsANewPlayAndThumbnailsAreStableAndCached)
{
    const DefaultEntry entry = entryFor(rugbyPlay({ 0.3 }));
    const auto s = service();
    const Strategy a = await(s->loadAsStrategy(entry));
    const Strategy b = await(s->loadAsStrategy(entry));
    EXPECT_TRUE(a.id().startsWith(QStringLiteral("strategy_")));
    EXPECT_NE(a.id(), b.id());
    // The translated name replaces the "File name" written in the file.
    EXPECT_EQ(a.name(), QStringLiteral("Basic Attack"));
    EXPECT_EQ(a.version(), 1);
    // Records which default entry the new play was made from.
    EXPECT_EQ(a.metadata().json()["sourceDefaultId"], "basicAttack");
    const Strategy thumb = await(s->loadForThumbnail(entry, QStringLiteral("en")));
    EXPECT_EQ(thumb.id(), QStringLiteral("basicAttack_en"));
    EXPECT_EQ(await(s->loadForThumbnail(entry, QStringLiteral("en"))), thumb);
    EXPECT_EQ(s->thumbnailCacheSize(), 1u);
}

// Uses one service throughout, so the kept play file serves two languages and two sports. Neither
// a German nor a soccer load may leave traces in the rugby play loaded after it.
TEST_F(EntryPlays, KeptPlaysFollowTheLanguageAndTheFieldAskedFor)
{
    const DefaultEntry entry = entryFor(rugbyPlay({ 0.3 }));
    const auto s = service();
    const Strategy english = await(s->loadAsStrategy(entry));
    await(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::de));
    const Strategy german = await(s->loadAsStrategy(entry));
    // The locale is a setting of the whole process, so it goes back to English before the
    // expectations run.
    await(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en));
    EXPECT_EQ(english.name(), QStringLiteral("Basic Attack"));
    EXPECT_EQ(german.name(), QStringLiteral("Einfacher Angriff"));
    EXPECT_EQ(await(s->loadAsStrategy(entry)).name(), QStringLiteral("Basic Attack"));
    const Strategy moved = await(s->loadAsStrategy(entry, QStringLiteral("soccer")));
    EXPECT_EQ(moved.activityId(), QStringLiteral("soccer"));
    // Without a target sport the entry's own field is used; with "soccer" the field changes along
    // with the activity id.
    EXPECT_NE(moved.fieldConfiguration(), english.fieldConfiguration());
    const Strategy again = await(s->loadAsStrategy(entry));
    EXPECT_EQ(again.activityId(), QStringLiteral("rugby"));
    // Apart from its identity, every load is the same play.
    EXPECT_EQ(again.copyWith({ .id = english.id(),
                  .createdAt = english.createdAt(),
                  .modifiedAt = CopyArg<DateTime>(*english.modifiedAt()) }),
        english);
}

// The folder's files, counting the reads of each.
class CountingBundle final : public AssetBundle {
public:
    explicit CountingBundle(const QString& folder)
        : m_folder(folder)
    {
    }
    // Counts the request before passing it on, so a failed read is counted too.
    QString readText(const QString& path) const override
    {
        ++reads[path];
        return m_folder.readText(path);
    }
    // Mutable because readText() is const in the base class, and open to the test, which reads the
    // counts directly.
    mutable std::map<QString, int> reads;

private:
    FolderAssetBundle m_folder;
};

TEST_F(EntryPlays, APlayFileIsReadOnceAndNoLoadChangesWhatTheNextOneStartsFrom)
{
    Json play = rugbyPlay({ 0.3 });
    // Gives one object a text key, so that each load has something to translate and to take out of
    // its map.
    play["objects"]["p0"]["properties"]["textKey"] = "defaults.rugby.strategies.basicAttack.name";
    const DefaultEntry entry = entryFor(play);
    // Held by the test as well as by the service, so that the counts can be read at the end.
    const auto bundle = std::make_shared<CountingBundle>(folder());
    DefaultContentService s(DefaultContentService::StateBoxOpener {}, bundle);
    await(s.loadManifest());
    // Returns the object's caption, or a null Json when the object or the caption is missing, so a
    // lost text fails the comparison instead of crashing.
    const auto caption = [](const Strategy& made) {
        const StrategyObject* object = made.objects().find(QStringLiteral("p0"));
        return object ? object->properties().json().value("annotationText", Json()) : Json();
    };
    // Each load localises its own map in the language of its time: the first load's texts, and
    // its taking of the text keys, stay with the first play.
    EXPECT_EQ(caption(await(s.loadForThumbnail(entry, QStringLiteral("en")))), "Basic Attack");
    await(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::de));
    const Strategy second = await(s.loadAsStrategy(entry));
    const Strategy third = await(s.loadForThumbnail(entry, QStringLiteral("de")));
    await(i18n::LocaleSettings::instance().setLocale(i18n::AppLocale::en));
    const Strategy fourth = await(s.loadAsStrategy(entry, QStringLiteral("soccer")));
    EXPECT_EQ(caption(second), "Einfacher Angriff");
    EXPECT_EQ(caption(third), "Einfacher Angriff");
    EXPECT_EQ(caption(fourth), "Basic Attack");
    // Four loads, in two languages and for two sports, share a single read and a single cache
    // entry.
    EXPECT_EQ(bundle->reads[QStringLiteral("assets/defaults/play.json")], 1);
    EXPECT_EQ(s.playFileCacheSize(), 1u);
}

// The date is 1 January 2025 plus (version - 1) days, so an unchanged manifest always gives equal
// thumbnails. Version 3 gives 3 January, 0 goes back to 31 December 2024, and 33 is 32 days on,
// which crosses into 2 February.
TEST_F(EntryPlays, ThumbnailDatesFollowTheManifestVersion)
{
    const struct {
        int version;
        const char* stamp;
    } cases[] = { { 3, "2025-01-03T00:00:00.000Z" }, { 0, "2024-12-31T00:00:00.000Z" },
        { 33, "2025-02-02T00:00:00.000Z" } };
    for (const auto& c : cases) {
        // The version has to be on disk before service() below loads the manifest.
        setVersion(c.version);
        const DefaultEntry entry = entryFor(rugbyPlay({ 0.3 }));
        const Strategy thumb = await(service()->loadForThumbnail(entry, QStringLiteral("de")));
        EXPECT_EQ(thumb.createdAt().toIso8601(), QString::fromLatin1(c.stamp)) << c.version;
        EXPECT_EQ(thumb.modifiedAt()->toIso8601(), QString::fromLatin1(c.stamp));
    }
}

// The file's own activity id is missing, so the entry's "handball" is taken. With no metadata in
// the file, the new play carries the source id and nothing else.
TEST_F(EntryPlays, AFileWithoutActivityOrMetadataTakesTheEntrysAndOnlyTheSource)
{
    Json play = rugbyPlay({ 0.3 }, std::nullopt);
    play.erase("activityId");
    const Strategy made = await(service()->loadAsStrategy(entryFor(play, "handball")));
    EXPECT_EQ(made.activityId(), QStringLiteral("handball"));
    EXPECT_TRUE(deepEquals(made.metadata().json(), Json { { "sourceDefaultId", "basicAttack" } }));

    Json broken = rugbyPlay({ 0.3 });
    // Metadata of the wrong type must fail the load. Unlike the manifest, which reads as empty
    // when malformed, a play file reports its errors to the caller, and so does a missing file.
    broken["metadata"] = Json::array();
    EXPECT_THROW(await(service()->loadAsStrategy(entryFor(broken))), std::exception);
    EXPECT_THROW(await(service()->loadAsStrategy(DefaultEntry {
                     .id = QStringLiteral("none"), .asset = QStringLiteral("missing.json") })),
        std::exception);
}

TEST_F(EntryPlays, ReskinningMovesThePlayOntoTheTargetField)
{
    // The expected values are taken from the registered activities rather than written as numbers,
    // so they follow a change of the default fields or balls.
    const auto soccer = ActivityRegistry::instance().tryGet(QStringLiteral("soccer"));
    const FieldConfiguration soccerField = soccer->createDefaultFieldConfiguration();
    const Json ballTemplate = soccer->createBall().toJson();
    const double rugbyLength = ActivityRegistry::instance()
                                   .tryGet(QStringLiteral("rugby"))
                                   ->createDefaultFieldConfiguration()
                                   .length();

    // Same sport: nothing moves. Unregistered: only the id.
    const auto s = service();
    const DefaultEntry entry = entryFor(rugbyPlay({ 0.3, 0.6 }));
    const Strategy own = await(s->loadAsStrategy(entry, QStringLiteral("rugby")));
    EXPECT_FALSE(own.metadata().json().contains("global_object_scale") == false
        && own.metadata().json()["global_object_scale"] != 0.5);
    EXPECT_FALSE(own.metadata().json().contains("viewport_view_width"));
    // "curling" is not registered, so there is no field to move to. The requested id is taken and
    // the rugby field stays.
    const Strategy unknown = await(s->loadAsStrategy(entry, QStringLiteral("curling")));
    EXPECT_EQ(unknown.activityId(), QStringLiteral("curling"));
    EXPECT_EQ(unknown.fieldConfiguration(), own.fieldConfiguration());

    // Rugby to soccer: the field, every ball and the object scale.
    const Strategy moved = await(s->loadAsStrategy(entry, QStringLiteral("soccer")));
    EXPECT_EQ(moved.activityId(), QStringLiteral("soccer"));
    EXPECT_EQ(moved.fieldConfiguration(), soccerField);
    const StrategyObject* ball = moved.objects().find(QStringLiteral("ball"));
    ASSERT_NE(ball, nullptr);
    // The ball takes its name, colour and physical properties from the soccer ball, but it remains
    // the same object with its id and its link to "p0".
    EXPECT_EQ(ball->name(), toQString(ballTemplate["name"].get<std::string>()));
    EXPECT_EQ(ball->color(), ballTemplate["color"].get<int64_t>());
    for (const char* key : { "ballType", "ballShape", "ballDimensions", "ballTexture", "mass",
             "bounceFactor", "rollingResistance", "airResistance" })
        EXPECT_EQ(ball->properties().json()[key], ballTemplate["properties"][key]) << key;
    EXPECT_EQ(ball->properties().json()["linkedPlayerId"], "p0") << "links stay";
    // The scale grows with the length of the field: 0.5 times soccer length over rugby length,
    // held between 0.1 and 1.0.
    EXPECT_DOUBLE_EQ(moved.metadata().json()["global_object_scale"].get<double>(),
        std::clamp(0.5 * soccerField.length() / rugbyLength, 0.1, 1.0));
    EXPECT_TRUE(moved.metadata().json().contains("viewer_frame_center_x"));
    // A new service is needed, because entryFor() has just replaced play.json and `s` still keeps
    // the old one. With no scale in the file there is nothing to convert, so the default of the
    // target sport is used.
    const Strategy unscaled = await(service()->loadAsStrategy(
        entryFor(rugbyPlay({ 0.3 }, std::nullopt)), QStringLiteral("soccer")));
    EXPECT_DOUBLE_EQ(unscaled.metadata().json()["global_object_scale"].get<double>(),
        soccer->defaultGlobalObjectScale());
}

// On a net field the play must fit on the left half. Positions from 0.2 to 0.9 span 0.7 and are
// squeezed into 0.05 to 0.45. From 0.6 to 0.8 the span of 0.2 fits, so it is kept and moved to
// start at 0.05. Two players at 0.7 have no span and go to the middle, 0.25. The play from 0.1 to
// 0.4 is on that half already and stays.
TEST_F(EntryPlays, NetFieldsKeepThePlayOnItsOwnHalf)
{
    const struct {
        std::vector<double> xs;
        std::vector<double> expected;
    } cases[] = {
        { { 0.2, 0.9 }, { 0.05, 0.45 } },
        { { 0.6, 0.8 }, { 0.05, 0.25 } },
        { { 0.7, 0.7 }, { 0.25, 0.25 } },
        { { 0.1, 0.4 }, { 0.1, 0.4 } },
    };
    for (const auto& c : cases) {
        const Strategy moved
            = await(service()->loadAsStrategy(entryFor(rugbyPlay(c.xs)), QStringLiteral("tennis")));
        // Both keyframes are checked, since moving them differently would add motion that the play
        // does not have.
        for (const TimelineFrame& frame : moved.frames()) {
            for (std::size_t i = 0; i < c.xs.size(); ++i) {
                const ObjectState* state
                    = frame.objectStates().find(QStringLiteral("p") + QString::number(i));
                ASSERT_NE(state, nullptr);
                // The squeeze involves a division, so x is compared with a tiny tolerance. The y
                // value must not be touched.
                EXPECT_NEAR(state->position().x(), c.expected[i], 1e-12) << c.xs[i];
                EXPECT_DOUBLE_EQ(state->position().y(), 0.5);
            }
        }
    }
}

TEST_F(EntryPlays, TextsComeFromTheTreeAndUntranslatedKeysLeaveTheFileText)
{
    // Three players for three situations: "p0" has a role and a number, "p1" has a role without a
    // number plus a caption and a label, and "p2" has a key and a role that cannot be resolved.
    Json play = rugbyPlay({ 0.3, 0.4, 0.5 });
    Json& objects = play["objects"];
    objects["p0"]["properties"]["nameToken"] = "defender";
    objects["p0"]["properties"]["jerseyNumber"] = "4";
    objects["p1"]["properties"]["nameToken"] = "defender";
    objects["p1"]["properties"]["jerseyNumber"] = "";
    objects["p1"]["properties"]["textKey"]
        = "defaults.rugby.strategies.autourDuRuck.captions.setup";
    objects["p1"]["properties"]["labelKey"]
        = "defaults.americanFootball.strategies.angleDePoursuite.labels.los";
    objects["p2"]["properties"]["textKey"] = "defaults.nowhere.caption";
    objects["p2"]["properties"]["annotationText"] = "Written in the file";
    objects["p2"]["properties"]["nameToken"] = "referee";
    // A branch carries its own name key, and its translation replaces "File branch".
    play["branches"] = Json { { "b",
        Json { { "id", "b" }, { "name", "File branch" },
            { "nameKey",
                "defaults.rugby.strategies.autourDuRuck."
                "branches.twoTwo" },
            { "branchPoint", 0 }, { "createdAt", "2025-01-01T00:00:00.000Z" } } } };
    // The entry's name key does not resolve either, so the play keeps the name from the file.
    const Strategy made
        = await(service()->loadAsStrategy(entryFor(play, "rugby", "defaults.none")));
    EXPECT_EQ(made.name(), QStringLiteral("File name"));
    const Json p0 = made.objects().find(QStringLiteral("p0"))->toJson();
    // Role and jersey number are joined into one name, which goes both to the object and to its
    // playerName property.
    EXPECT_EQ(p0["name"], "Defender 4");
    EXPECT_EQ(p0["properties"]["playerName"], "Defender 4");
    const Json p1 = made.objects().find(QStringLiteral("p1"))->toJson();
    // "p1" also has the role "defender", but a label key takes precedence for the object's name.
    // The caption is separate and goes to annotationText.
    EXPECT_EQ(p1["name"], "Line of scrimmage") << "the label wins";
    EXPECT_EQ(p1["properties"]["annotationText"],
        "6 v 6 at the ruck, defence with their backs to the play");
    EXPECT_FALSE(p1["properties"].contains("textKey"));
    EXPECT_FALSE(p1["properties"].contains("labelKey"));
    const Json p2 = made.objects().find(QStringLiteral("p2"))->toJson();
    // The key is removed even though it has no translation, and the text written in the file
    // remains as the caption.
    EXPECT_FALSE(p2["properties"].contains("textKey"));
    EXPECT_EQ(p2["properties"]["annotationText"], "Written in the file");
    EXPECT_EQ(p2["name"], "Player 3") << "an unknown role token leaves the name";
    EXPECT_EQ(
        made.branches().find(QStringLiteral("b"))->name(), QStringLiteral("Two on each side"));
}

// The entry has no clip for the sport, so the file's own reference must come through the load with
// its url unchanged.
TEST_F(EntryPlays, AVideoReferenceWithoutASportClipStaysAsWritten)
{
    Json play = rugbyPlay({ 0.3 });
    const Json reference { { "url", "https://example.org/v" }, { "videoId", "v1" },
        { "platform", "youtube" } };
    play["videoReference"] = reference;
    const Strategy made = await(service()->loadAsStrategy(entryFor(play)));
    ASSERT_TRUE(made.videoReference().has_value());
    EXPECT_EQ(made.videoReference()->toJson()["url"], "https://example.org/v");
}

} // namespace
} // namespace velmora::testing
