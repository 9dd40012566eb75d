/*
 * Checks how the strategy repository stores, lists, trashes and deletes plays, templates, team
 * copies and backups. A play sits in its box under its id, beside a smaller entry under the id
 * plus "_meta" that serves the metadata listings. Many tests put raw values into that box, or read
 * them from it, to pin down what the repository accepts, rebuilds or refuses. The fixture opens a
 * coach repository before each test, and tests that need another role or viewer open a second one
 * on the same engine. Around a restart the order is flush, drop the repository, restart, open a
 * new one.
 */
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/stored_values.h"

#include "data/models/strategy_metadata.h"

#include "box_store/box/box.h"
#include "core/json.h"

#include "storage_test_support.h"

#include <nlohmann/json.hpp>

#include <thread>

namespace velmora::testing {
namespace {

using box_store::BoxKey;
using box_store::BoxMap;
using box_store::BoxValue;

// Adds a ready coach repository and short ways to its plays and its raw box to the engine of the
// base fixture.
class StrategyRepositoryTest : public StorageTest {
protected:
    void SetUp() override
    {
        // The base creates the engine that storage() opens its boxes in, so it has to run first.
        StorageTest::SetUp();
        repository = storage(UserRole::coach);
    }
    BoxStrategyRepository& strategies() { return repository->strategies(); }
    std::shared_ptr<box_store::Box> box()
    {
        // Looked up on each call instead of being kept, so that after restart() it gives the box
        // of the new engine.
        return engine().box(QStringLiteral("strategies_coach"));
    }
    // Works for plays and metadata entries alike, as it needs nothing but id(). The order is kept,
    // so comparing two lists also checks how they are sorted.
    template<typename T> QStringList ids(const std::vector<T>& items)
    {
        QStringList list;
        for (const auto& s : items)
            list.push_back(s.id());
        return list;
    }

    // Tests that call restart() reset this beforehand and fill it again from storage() afterwards.
    std::unique_ptr<StorageRepository> repository;
};

// Takes plays through their whole life, with a restart while one of them lies in the trash, to
// show that the trashed state is stored and not just held in memory.
TEST_F(StrategyRepositoryTest, SaveListTrashRestoreDeleteAndReopen)
{
    await(strategies().createStrategy(
        play(QStringLiteral("strategy_old"), QStringLiteral("Old"), at("2024-01-01T09:00:00"))));
    await(strategies().createStrategy(
        play(QStringLiteral("strategy_new"), QStringLiteral("New"), at("2024-02-01T09:00:00"))));
    await(strategies().createStrategy(
        play(QStringLiteral("template_t"), QStringLiteral("Tpl"), at("2024-03-01T09:00:00"))));
    // Listings run newest first, so February comes before January. The template was saved by the
    // same call as the plays and is told apart by the prefix of its id.
    EXPECT_EQ(ids(await(strategies().getAllStrategies())),
        (QStringList { QStringLiteral("strategy_new"), QStringLiteral("strategy_old") }));
    EXPECT_EQ(
        ids(await(strategies().getAllTemplates())), QStringList { QStringLiteral("template_t") });

    const auto stored = await(strategies().getStrategy(QStringLiteral("strategy_old")));
    ASSERT_TRUE(stored);
    // play() sets no metadata, so the tag was added by createStrategy() from the repository's
    // role.
    EXPECT_EQ(stored->metadata().json().value("userRole", ""), "coach");

    await(strategies().trashStrategy(QStringLiteral("strategy_old")));
    const auto trashed = await(strategies().getStrategy(QStringLiteral("strategy_old")));
    ASSERT_TRUE(trashed && trashed->deletedAt());
    // Trashing is not an edit: it sets deletedAt but leaves the modification time and the version
    // alone.
    EXPECT_EQ(trashed->modifiedAt(), stored->modifiedAt());
    EXPECT_EQ(trashed->version(), stored->version());
    EXPECT_EQ(ids(await(strategies().getAllStrategies())),
        QStringList { QStringLiteral("strategy_new") });
    EXPECT_EQ(ids(await(strategies().getTrashedStrategies())),
        QStringList { QStringLiteral("strategy_old") });
    // Counts the live and the trashed play; the template stays out of this listing as well.
    EXPECT_EQ(await(strategies().getAllStrategiesIncludingTrashed()).size(), 2u);

    await(repository->flush());
    repository.reset();
    restart();
    repository = storage(UserRole::coach);

    EXPECT_EQ(ids(await(strategies().getTrashedStrategies())),
        QStringList { QStringLiteral("strategy_old") });
    await(strategies().restoreStrategy(QStringLiteral("strategy_old")));
    EXPECT_EQ(await(strategies().getAllStrategies()).size(), 2u);
    EXPECT_TRUE(await(strategies().getTrashedStrategies()).empty());
    const auto entries = await(strategies().getAllStrategiesMetadata());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id(), QStringLiteral("strategy_new"));

    // Deleting for good takes the "_meta" entry along, as a leftover would describe a play that no
    // longer exists.
    await(strategies().permanentDeleteStrategy(QStringLiteral("strategy_old")));
    EXPECT_FALSE(await(strategies().getStrategy(QStringLiteral("strategy_old"))));
    EXPECT_FALSE(box()->containsKey(BoxKey(QStringLiteral("strategy_old_meta"))));
    // An unknown id is accepted here, whereas trashing or restoring one fails with
    // STRATEGY_NOT_FOUND.
    EXPECT_NO_THROW(await(strategies().permanentDeleteStrategy(QStringLiteral("strategy_none"))));

    const StorageException missing
        = awaitStorageError(strategies().trashStrategy(QStringLiteral("strategy_none")));
    EXPECT_EQ(missing.code(), QStringLiteral("STRATEGY_NOT_FOUND"));
    EXPECT_EQ(missing.message(), QStringLiteral("Strategy strategy_none not found"));
    EXPECT_EQ(
        awaitStorageError(strategies().restoreStrategy(QStringLiteral("strategy_none"))).code(),
        QStringLiteral("STRATEGY_NOT_FOUND"));
}

// A paced read awaits its pause between two plays and gives what a straight read gives, in the
// same order; a play deleted during a pause is left out.
TEST_F(StrategyRepositoryTest, APacedReadPausesBetweenPlaysAndGivesTheSameList)
{
    const char* days[] = { "2024-01-01T09:00:00", "2024-01-02T09:00:00", "2024-01-03T09:00:00",
        "2024-01-04T09:00:00", "2024-01-05T09:00:00" };
    for (int i = 0; i < 5; ++i)
        await(strategies().createStrategy(
            play(QStringLiteral("strategy_%1").arg(i), QStringLiteral("P%1").arg(i), at(days[i]))));
    const QStringList straight = ids(await(strategies().getAllStrategies()));
    ASSERT_EQ(straight.size(), 5);
    int pauses = 0;
    // The returned task is already complete, so this pause only counts how often it is asked for.
    const auto counted = [&pauses]() -> Task<void> {
        ++pauses;
        return Task<void>::ready();
    };
    EXPECT_EQ(ids(await(strategies().getAllStrategies(counted))), straight);
    // Five plays leave four gaps between them.
    EXPECT_EQ(pauses, 4) << "between two reads, not before the first";

    std::optional<QString> removed;
    // Deletes on the first pause only; once `removed` is set, later pauses just return. The play
    // taken out is the front of the newest-first list, strategy_4.
    const auto deleting = [&]() -> Task<void> {
        if (!removed) {
            removed = straight.front();
            await(strategies().permanentDeleteStrategy(*removed));
        }
        return Task<void>::ready();
    };
    const QStringList paced = ids(await(strategies().getAllStrategies(deleting)));
    // Without a single pause nothing would have been deleted, and the dereference below would read
    // an empty optional.
    ASSERT_TRUE(removed);
    EXPECT_EQ(paced.size(), 4);
    EXPECT_FALSE(paced.contains(*removed));
}

// The listings a restore compares against pause the same way, plays and templates alike.
TEST_F(StrategyRepositoryTest, APacedListingPausesBetweenEntriesAndGivesTheSameEntries)
{
    const char* days[] = { "2024-01-01T09:00:00", "2024-01-02T09:00:00", "2024-01-03T09:00:00" };
    // Plays and templates are created in turn in the same box, so each listing has to pick its own
    // kind from the mixture.
    for (int i = 0; i < 3; ++i) {
        await(strategies().createStrategy(
            play(QStringLiteral("strategy_%1").arg(i), QStringLiteral("P%1").arg(i), at(days[i]))));
        await(strategies().createStrategy(
            play(QStringLiteral("template_%1").arg(i), QStringLiteral("T%1").arg(i), at(days[i]))));
    }
    int pauses = 0;
    const auto counted = [&pauses]() -> Task<void> {
        ++pauses;
        return Task<void>::ready();
    };
    const QStringList plays = ids(await(strategies().getAllStrategiesMetadata()));
    ASSERT_EQ(plays.size(), 3);
    EXPECT_EQ(ids(await(strategies().getAllStrategiesMetadata(counted))), plays);
    // Three plays leave two gaps. The three templates in the same box add no pauses, or the count
    // would be higher.
    EXPECT_EQ(pauses, 2) << "between two entries, not before the first";

    // The counter is shared by both halves of the test, so it starts again from zero for the
    // templates.
    pauses = 0;
    const QStringList templates = ids(await(strategies().getAllTemplatesMetadata()));
    ASSERT_EQ(templates.size(), 3);
    EXPECT_EQ(ids(await(strategies().getAllTemplatesMetadata(counted))), templates);
    EXPECT_EQ(pauses, 2);
}

TEST_F(StrategyRepositoryTest, UpdateStampsRoleAndTimeUnlessPreserved)
{
    // Gives the play a fixed modification time in the past, so that a kept time and a newly
    // stamped one cannot be confused.
    const Strategy original
        = play(QStringLiteral("strategy_u"), QStringLiteral("U"), at("2024-01-01T09:00:00"))
              .copyWith({ .modifiedAt = at("2024-01-02T09:00:00") });
    // With true as the second argument the play is stored untouched. Equality on the next line
    // would fail if a role tag or a new time had been added. The id is not in the box yet, so an
    // update also serves as a first save.
    await(strategies().updateStrategy(original, true));
    EXPECT_EQ(*await(strategies().getStrategy(QStringLiteral("strategy_u"))), original);

    // The player's box does not hold this play either, so the default update below starts from the
    // same situation and differs only in the stamping.
    auto player = storage(UserRole::player);
    await(player->strategies().updateStrategy(original));
    const auto updated = await(player->strategies().getStrategy(QStringLiteral("strategy_u")));
    ASSERT_TRUE(updated);
    EXPECT_EQ(updated->metadata().json().value("userRole", ""), "player");
    EXPECT_TRUE(updated->modifiedAt()->isAfter(*original.modifiedAt()));
    // The stamping covers the role and the time; the version is not raised.
    EXPECT_EQ(updated->version(), original.version());
}

// A save hands over the play's map with its keyframes kept apart: what lands in the box is
// the value of the whole map, keys in the same order, and reads back as the same play.
TEST_F(StrategyRepositoryTest, ARawWriteWithKeyframesKeptApartStoresTheWholeMap)
{
    const Strategy original
        = play(QStringLiteral("strategy_k"), QStringLiteral("K"), at("2024-01-01T09:00:00"))
              .copyWith(
                  { .frames = std::vector<TimelineFrame> {
                        TimelineFrame({ .frameNumber = 0, .createdAt = at("2024-01-01T09:00:00") }),
                        TimelineFrame({ .frameNumber = 1,
                            .createdAt = at("2024-01-01T09:01:00"),
                            .duration = 1500 }) } });
    const Json whole = original.toJson();
    // "frames" is emptied rather than removed, so the key keeps its place in the map and the
    // keyframes can be filled in there.
    Json head = whole;
    head["frames"] = Json::array();
    // Each keyframe is handed over as its own shared, read-only value, separate from the rest of
    // the play.
    std::vector<std::shared_ptr<const Json>> frames;
    for (const Json& frame : whole["frames"])
        frames.push_back(std::make_shared<const Json>(frame));
    const Json entry = StrategyMetadata::fromStrategy(original).toJson();
    // Lists the keys in stored order, so the order is checked in its own right and does not depend
    // on what comparing two values covers.
    const auto keysOf = [](const BoxValue& map) {
        QStringList keys;
        for (const auto& [key, value] : map.toMap().entries())
            keys.push_back(key.toString());
        return keys;
    };

    // The caller supplies the metadata entry along with the play, so it is built above from the
    // same original.
    await(strategies().updateStrategyRaw(QStringLiteral("strategy_k"), head, frames, entry));
    const BoxValue stored = box()->get(BoxKey(QStringLiteral("strategy_k")));
    EXPECT_EQ(stored, stored::fromJson(whole));
    EXPECT_EQ(keysOf(stored), keysOf(stored::fromJson(whole)));
    EXPECT_EQ(*await(strategies().getStrategy(QStringLiteral("strategy_k"))), original);

    // A map without a "frames" entry gets the list at its end.
    head.erase("frames");
    // With the key gone there is no place to fill, so the list is appended after the other keys.
    EXPECT_EQ(keysOf(stored::playFromJson(head, frames)).last(), QStringLiteral("frames"));
    EXPECT_EQ(stored::playFromJson(head, frames), stored::fromJson(whole));
}

// A play prepared on another thread is stored as createStrategy stores it: both maps, the
// role's tag included.
TEST_F(StrategyRepositoryTest, APreparedPlayIsStoredAsACreatedOne)
{
    const Strategy original
        = play(QStringLiteral("strategy_w"), QStringLiteral("W"), at("2024-01-01T09:00:00"));
    // Written by the worker and read here only after join(), which orders the two accesses, so no
    // lock is needed.
    std::shared_ptr<const BoxStrategyRepository::PreparedPlay> prepared;
    // prepareCreate() is called on the class and given the role, so the worker touches neither the
    // repository nor the box.
    std::thread worker(
        [&] { prepared = BoxStrategyRepository::prepareCreate(original, UserRole::coach); });
    worker.join();
    ASSERT_TRUE(prepared);
    EXPECT_FALSE(box()->containsKey(BoxKey(QStringLiteral("strategy_w"))))
        << "preparing stores nothing";
    // This is the step that stores, back on the test's thread. Nothing is awaited: the box is read
    // right after the call.
    strategies().createPrepared(*prepared);
    // Takes both values out of the box, because createStrategy() below writes to the same two keys
    // and the earlier pair is still needed for the comparison.
    const auto storedNow = [&] {
        return std::pair { box()->get(BoxKey(QStringLiteral("strategy_w"))),
            box()->get(BoxKey(BoxStrategyRepository::metaKey(QStringLiteral("strategy_w")))) };
    };
    const auto fromPrepared = storedNow();
    await(strategies().createStrategy(original));
    EXPECT_EQ(fromPrepared, storedNow());
    const auto stored = await(strategies().getStrategy(QStringLiteral("strategy_w")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->metadata().json().value("userRole", ""), "coach");
}

// Three kinds of value can turn up under a play's key: a whole Strategy object, a map, or
// something else. The first two are read as plays, the last is refused.
TEST_F(StrategyRepositoryTest, ReadsRecordsAndMapsOfMixedKeysAndRefusesOtherValues)
{
    const Strategy p
        = play(QStringLiteral("strategy_r"), QStringLiteral("Record"), at("2024-01-01T09:00:00"));
    // Stored as the object itself, not as a map of its fields. It must read back equal and count
    // in the listing.
    box()->put(BoxKey(QStringLiteral("strategy_r")), BoxValue::object(p));
    EXPECT_EQ(*await(strategies().getStrategy(QStringLiteral("strategy_r"))), p);
    EXPECT_EQ(await(strategies().getAllStrategies()).size(), 1u);

    // A map whose nested maps carry an integer key reads like the all-text map.
    BoxMap map
        = stored::fromJson(p.copyWith({ .id = QStringLiteral("strategy_m") }).toJson()).toMap();
    BoxMap metadata;
    // JSON object keys are texts, so the integer key 7 is expected back as "7".
    metadata.set(BoxValue(7), BoxValue(QStringLiteral("seven")));
    map.set(BoxValue(QStringLiteral("metadata")), BoxValue::map(metadata));
    box()->put(BoxKey(QStringLiteral("strategy_m")), BoxValue::map(map));
    const auto read = await(strategies().getStrategy(QStringLiteral("strategy_m")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->metadata().json().value("7", ""), "seven");

    // A number is neither of the accepted kinds, so reading it names the kind that was found.
    box()->put(BoxKey(QStringLiteral("strategy_n")), 42);
    const StorageException invalid
        = awaitStorageError(strategies().getStrategy(QStringLiteral("strategy_n")));
    EXPECT_EQ(invalid.code(), QStringLiteral("INVALID_DATA_FORMAT"));
    EXPECT_EQ(invalid.message(),
        QStringLiteral("Invalid strategy data format: expected Map or Strategy, got ")
            + BoxValue::kindName(BoxValue::Kind::Int));
    // One unreadable value fails the whole listing instead of being skipped, and the error carries
    // the listing's own code rather than INVALID_DATA_FORMAT.
    const StorageException list = awaitStorageError(strategies().getAllStrategies());
    EXPECT_EQ(list.code(), QStringLiteral("STRATEGIES_GET_ALL_FAILED"));
    EXPECT_TRUE(list.message().startsWith(QStringLiteral("Failed to get all strategies: ")));

    // An empty map has an accepted kind but lacks the fields of a play. The failure therefore
    // comes from reading the play and has a different code from the number above.
    box()->put(BoxKey(QStringLiteral("strategy_n")), BoxValue::map({}));
    EXPECT_EQ(awaitStorageError(strategies().getStrategy(QStringLiteral("strategy_n"))).code(),
        QStringLiteral("STRATEGY_GET_FAILED"));
}

// Sets up three plays whose entries are missing, stale and kept, lists them once and checks which
// entries were rebuilt from the play.
TEST_F(StrategyRepositoryTest, MetadataListRebuildsMissingAndStaleEntries)
{
    Json withObjects
        = play(QStringLiteral("strategy_a"), QStringLiteral("A"), at("2024-01-01T09:00:00"))
              .toJson();
    // One object under "objects", so an entry rebuilt from this map must count 1.
    withObjects["objects"] = { { "o1", { { "x", 1 } } } };
    // Without a name and an activity the rebuilt entry has to fall back on defaults, checked below
    // as "Unnamed Strategy" and "rugby".
    withObjects.erase("name");
    withObjects.erase("activityId");
    // Missing entry.
    box()->put(BoxKey(QStringLiteral("strategy_a")), stored::fromJson(withObjects));
    // Stale entry: says 0 objects for a play that has one.
    Json b = withObjects;
    // The copy still carries the single object but has a name again, so a rebuilt entry can be
    // recognised by "B" where the stale one says "Wrong".
    b["id"] = "strategy_b";
    b["name"] = "B";
    // No "objectCount" is given, which reads as 0.
    StrategyMetadata staleEntry = StrategyMetadata::fromJson({ { "id", "strategy_b" },
        { "name", "Wrong" }, { "createdAt", "2024-01-01T09:00:00.000" } });
    box()->putAll({ { BoxKey(QStringLiteral("strategy_b")), stored::fromJson(b) },
        { BoxKey(QStringLiteral("strategy_b_meta")), stored::fromJson(staleEntry.toJson()) } });
    // An entry with a wrong name but a non-zero count is kept as it is.
    Json c = b;
    c["id"] = "strategy_c";
    Json keptEntry = staleEntry.toJson();
    keptEntry["id"] = "strategy_c";
    // 5 does not match the single object of the play either, but only a count of zero leads to a
    // rebuild. The name "Wrong" therefore survives in the listing.
    keptEntry["objectCount"] = 5;
    box()->putAll({ { BoxKey(QStringLiteral("strategy_c")), stored::fromJson(c) },
        { BoxKey(QStringLiteral("strategy_c_meta")), stored::fromJson(keptEntry) } });

    const auto entries = await(strategies().getAllStrategiesMetadata());
    ASSERT_EQ(entries.size(), 3u);
    // Looked up by id because the three plays share one creation time, so the test does not rely
    // on their order.
    QHash<QString, StrategyMetadata> byId;
    for (const auto& e : entries)
        byId.insert(e.id(), e);
    EXPECT_EQ(byId.value(QStringLiteral("strategy_a")).name(), QStringLiteral("Unnamed Strategy"));
    EXPECT_EQ(byId.value(QStringLiteral("strategy_a")).activityId(), QStringLiteral("rugby"));
    EXPECT_EQ(byId.value(QStringLiteral("strategy_a")).objectCount(), 1);
    EXPECT_EQ(byId.value(QStringLiteral("strategy_b")).name(), QStringLiteral("B"));
    EXPECT_EQ(byId.value(QStringLiteral("strategy_c")).name(), QStringLiteral("Wrong"));
    // Listing also writes: the entry rebuilt for strategy_a is now in the box.
    EXPECT_TRUE(box()->containsKey(BoxKey(QStringLiteral("strategy_a_meta"))));
    // "_meta" keys are never listed, whatever they start with.
    EXPECT_FALSE(BoxStrategyRepository::isPlayKey(QStringLiteral("strategy_a_meta")));
    EXPECT_FALSE(BoxStrategyRepository::isPlayKey(QStringLiteral("template_t_meta")));
    EXPECT_FALSE(BoxStrategyRepository::isTemplateKey(QStringLiteral("template_t_meta")));
    EXPECT_TRUE(BoxStrategyRepository::isTemplateKey(QStringLiteral("template_t")));
}

// A play's entry is rebuilt from its values in their text form; a template's texts must be texts.
TEST_F(StrategyRepositoryTest, ARebuiltPlayEntryTakesItsValuesAsTextATemplateEntryOnlyTexts)
{
    // The same faulty values go under a play's key and a template's key, so the prefix alone
    // accounts for the different results.
    for (const char* key : { "strategy_n", "template_n" }) {
        Json value = play(QString::fromLatin1(key), QStringLiteral("N"), at("2024-01-01T09:00:00"))
                         .toJson();
        // Numbers where texts belong: the play's entry turns them into "42" and "7".
        value["name"] = 42;
        value["groupId"] = 7;
        box()->put(BoxKey(QString::fromLatin1(key)), stored::fromJson(value));
    }
    const auto plays = await(strategies().getAllStrategiesMetadata());
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name(), QStringLiteral("42"));
    EXPECT_EQ(plays[0].groupId(), QStringLiteral("7"));
    // The listing leaves such a template out and still succeeds, so one odd template does not hide
    // the others behind an error.
    EXPECT_TRUE(await(strategies().getAllTemplatesMetadata()).empty())
        << "a template named by a number is no entry";
}

// Covers two filters on the listings: team copies are kept out of them, and a viewer narrows them
// by owner.
TEST_F(StrategyRepositoryTest, TeamCopiesAndViewers)
{
    const auto teamCopy = [](const char* id) {
        return play(QString::fromLatin1(id), QStringLiteral("Team"), at("2024-01-01"))
            .copyWith({ .metadata = JsonMap(Json { { "isTeamCopy", true } }) });
    };
    // Saved with true as the second argument, so the metadata with "isTeamCopy" is stored as
    // given.
    await(strategies().updateStrategy(teamCopy("strategy_t1"), true));
    await(strategies().updateStrategy(teamCopy("strategy_t2"), true));
    await(strategies().createStrategy(play(QStringLiteral("strategy_mine"), QStringLiteral("Mine"),
        at("2024-01-02"), QStringLiteral("user-1"))));
    await(strategies().createStrategy(play(QStringLiteral("strategy_theirs"),
        QStringLiteral("Theirs"), at("2024-01-03"), QStringLiteral("user-2"))));
    await(strategies().createStrategy(
        play(QStringLiteral("strategy_nobody"), QStringLiteral("Nobody"), at("2024-01-04"))));
    // One copy is trashed so that the trash listing and the final deletion are tested on it too.
    await(strategies().trashStrategy(QStringLiteral("strategy_t2")));

    // The three plays that are not team copies. The listing that includes trashed plays gives the
    // same number, and the trash looks empty although strategy_t2 is in it.
    EXPECT_EQ(await(strategies().getAllStrategies()).size(), 3u);
    EXPECT_EQ(await(strategies().getAllStrategiesIncludingTrashed()).size(), 3u);
    EXPECT_TRUE(await(strategies().getTrashedStrategies()).empty());
    EXPECT_EQ(await(strategies().getAllStrategiesMetadata()).size(), 3u);
    // Only the listings hide a team copy; asking for it by id still finds it.
    EXPECT_TRUE(await(strategies().getStrategy(QStringLiteral("strategy_t1"))));

    std::optional<QString> viewerId = QStringLiteral("*");
    // The viewer is a function that reads `viewerId` through a reference, so the assignments below
    // change what this one repository lists, without opening another.
    auto filtered = storage(UserRole::coach, RecordViewer([&] { return viewerId; }));
    // "*" stands for no restriction: the plays of both owners and the one without an owner are
    // listed.
    EXPECT_EQ(await(filtered->strategies().getAllStrategies()).size(), 3u);
    viewerId = QStringLiteral("user-1");
    // A viewer sees their own plays and those without an owner. strategy_nobody is the newer of
    // the two and comes first.
    EXPECT_EQ(ids(await(filtered->strategies().getAllStrategies())),
        (QStringList { QStringLiteral("strategy_nobody"), QStringLiteral("strategy_mine") }));
    // Without a viewer id only the play without an owner is left.
    viewerId = std::nullopt;
    EXPECT_EQ(ids(await(filtered->strategies().getAllStrategies())),
        QStringList { QStringLiteral("strategy_nobody") });

    // Counts both copies, the trashed one included, and removes their "_meta" entries with them.
    EXPECT_EQ(await(strategies().deleteTeamCopies()), 2);
    EXPECT_FALSE(box()->containsKey(BoxKey(QStringLiteral("strategy_t1"))));
    EXPECT_FALSE(box()->containsKey(BoxKey(QStringLiteral("strategy_t2_meta"))));
}

// Backups are a side matter that must not disturb the caller: a missing backup or a failing box
// shows up as an empty result, not as an exception.
TEST_F(StrategyRepositoryTest, BackupsNeverFail)
{
    EXPECT_FALSE(await(strategies().readBackup(QStringLiteral("strategy_x"))));
    // Written in the order b, a, while the ids are expected as a, b: the list is sorted and does
    // not follow the order of writing.
    await(strategies().writeBackup(QStringLiteral("strategy_b"), QStringLiteral("{\"v\":1}")));
    await(strategies().writeBackup(QStringLiteral("strategy_a"), QStringLiteral("{}")));
    EXPECT_EQ(
        await(strategies().readBackup(QStringLiteral("strategy_b"))), QStringLiteral("{\"v\":1}"));
    EXPECT_EQ(await(strategies().listBackupIds()),
        (QStringList { QStringLiteral("strategy_a"), QStringLiteral("strategy_b") }));
    // Backups have their own box and their own flush, awaited here before the engine is replaced.
    await(strategies().flushBackups());
    repository.reset();
    restart();
    repository = storage(UserRole::coach);
    EXPECT_EQ(await(strategies().listBackupIds()).size(), 2);
    await(strategies().clearBackup(QStringLiteral("strategy_a")));
    EXPECT_EQ(await(strategies().listBackupIds()), QStringList { QStringLiteral("strategy_b") });

    // With the box closed underneath, the calls below cannot reach the stored backups. Writing,
    // clearing and flushing still complete without an exception.
    engine().box(QStringLiteral("strategy_backups_coach"))->close();
    EXPECT_NO_THROW(
        await(strategies().writeBackup(QStringLiteral("strategy_c"), QStringLiteral("{}"))));
    EXPECT_NO_THROW(await(strategies().clearBackup(QStringLiteral("strategy_b"))));
    EXPECT_NO_THROW(await(strategies().flushBackups()));
    // strategy_b was readable before the box was closed. An empty answer therefore does not prove
    // that no backup was ever stored.
    EXPECT_FALSE(await(strategies().readBackup(QStringLiteral("strategy_b"))));
    EXPECT_TRUE(await(strategies().listBackupIds()).isEmpty());
}

} // namespace
} // namespace velmora::testing
