/*
 * Runs the local team stores against real boxes on disk: teams and members, shared plays, study
 * progress, exercise memories and folder manifests. Each test builds a store from the fixture's
 * opener, initializes it, writes records and reads them back, in some cases after restart() has
 * forced a read from disk. The stores share one life cycle: operations before initialize() end in
 * a StateError with a text of the class's own. The tests also fix what a cache call leaves in
 * place, how lists are ordered and filtered, and how far each clearing call reaches.
 */
#include "data/repositories/team/local_plan_study_repository.h"
#include "data/repositories/team/local_team_folder_repository.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"

#include "core/platform_errors.h"

#include "storage_test_support.h"

#include <QDir>
#include <QFile>

namespace velmora {
namespace {

using testing::at;
using testing::await;

// The name follows from the id, so team("a") and team("a", true) differ in leaderboardEnabled
// alone. That lets a test compare a whole team after updateTeam.
Team team(const char* id, bool leaderboard = false)
{
    return Team({ .id = QString::fromLatin1(id),
        .encryptedName = QStringLiteral("ZW5j"),
        .nameNonce = QStringLiteral("bm9uY2U="),
        .createdAt = at("2025-01-01T00:00:00.000Z"),
        .updatedAt = at("2025-01-01T00:00:00.000Z"),
        .decryptedName = QStringLiteral("Name ") + QLatin1String(id),
        .leaderboardEnabled = leaderboard });
}

// The status has no default because getTeamMembers filters by it, so each test has to choose one.
TeamMember member(const char* id, const char* teamId, TeamMemberStatus status)
{
    return TeamMember({ .id = QString::fromLatin1(id),
        .teamId = QString::fromLatin1(teamId),
        .userId = QStringLiteral("u-") + QLatin1String(id),
        .role = TeamRole::player,
        .status = status,
        .invitedAt = at("2025-01-01T00:00:00.000Z") });
}

// Keeps the order of the records, so comparing the result with a list checks the sorting as well
// as the contents.
QStringList idsOf(const auto& records)
{
    QStringList ids;
    for (const auto& record : records)
        ids.push_back(record.id());
    return ids;
}

// Gives the message of the StateError that the task carries, or a fixed text if it ends without
// one, so a missing error shows up as a plain text mismatch. The call that makes the task runs
// before this function is entered, so an error thrown directly by that call is not caught here.
// Exceptions of other types pass through and fail the test.
template<typename T> QString teamStoreStateErrorOf(Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const StateError& e) {
        return e.message();
    }
    return QStringLiteral("no StateError");
}

class TeamStoresTest : public testing::StorageTest {
protected:
    // Builds a new object from what opener() gives at the time of the call. A store made after
    // restart() therefore calls this again instead of reusing an earlier pointer.
    std::shared_ptr<const BoxOpener> sharedOpener()
    {
        return std::make_shared<const BoxOpener>(opener());
    }
};

TEST_F(TeamStoresTest, TeamsAndMembersStayAcrossRestarts)
{
    auto store = std::make_unique<LocalTeamRepository>(sharedOpener());
    await(store->initialize());
    // "b" goes in before "a", so the later expectation of "a", "b" shows that getUserTeams does
    // not list in order of insertion.
    await(store->cacheTeam(team("b")));
    await(store->cacheTeam(team("a")));
    // One member for each status. Only the removed m2 is missing from getTeamMembers below;
    // invited and suspended members are still listed. m5 belongs to the other team and shows that
    // the list is kept apart by team.
    await(store->cacheMembers({ member("m1", "a", TeamMemberStatus::active),
        member("m2", "a", TeamMemberStatus::removed), member("m3", "a", TeamMemberStatus::invited),
        member("m4", "a", TeamMemberStatus::suspended),
        member("m5", "b", TeamMemberStatus::active) }));
    // A shorter list later keeps the members it leaves out.
    await(store->cacheMembers({ member("m1", "a", TeamMemberStatus::active) }));
    await(store->updateTeam(QStringLiteral("a"), true));
    // Updating an unknown id does not fail and creates no team: getTeam("missing") is still empty
    // after the restart.
    await(store->updateTeam(QStringLiteral("missing"), true));

    await(store->close());
    restart();
    // A new object holds nothing in memory, so whatever it returns from here on was read from the
    // disk.
    store = std::make_unique<LocalTeamRepository>(sharedOpener());
    await(store->initialize());
    EXPECT_EQ(idsOf(await(store->getUserTeams())), QStringList({ "a", "b" }));
    EXPECT_EQ(await(store->getTeam(QStringLiteral("a"))), team("a", true));
    EXPECT_EQ(await(store->getTeam(QStringLiteral("missing"))), std::nullopt);
    EXPECT_EQ(idsOf(await(store->getTeamMembers(QStringLiteral("a")))),
        QStringList({ "m1", "m3", "m4" }));

    // Clearing a team takes its members along and leaves other teams alone: "b" and its m5
    // survive. An id that was never cached is accepted without an error.
    await(store->clearTeamCache(QStringLiteral("a")));
    await(store->clearTeamCache(QStringLiteral("never")));
    EXPECT_EQ(idsOf(await(store->getUserTeams())), QStringList({ "b" }));
    EXPECT_TRUE(await(store->getTeamMembers(QStringLiteral("a"))).empty());
    EXPECT_EQ(idsOf(await(store->getTeamMembers(QStringLiteral("b")))), QStringList({ "m5" }));
}

TEST_F(TeamStoresTest, OperationsNeedInitialize)
{
    LocalTeamRepository store(sharedOpener());
    // The text differs between the classes: this one has no "Call initialize() first." at its end,
    // while the folder store below does.
    const QString text = QStringLiteral("LocalTeamRepository not initialized");
    EXPECT_EQ(teamStoreStateErrorOf(store.getUserTeams()), text);
    EXPECT_EQ(teamStoreStateErrorOf(store.cacheTeam(team("a"))), text);
    EXPECT_EQ(teamStoreStateErrorOf(store.getTeamMembers(QStringLiteral("a"))), text);
    // clearAll opens the boxes itself and leaves them empty and open.
    await(store.clearAll());
    EXPECT_TRUE(store.isInitialized());
    EXPECT_TRUE(await(store.getUserTeams()).empty());
    // Closing puts the store back in its state before initialize(), so the next read gives the
    // same error text.
    await(store.close());
    EXPECT_EQ(teamStoreStateErrorOf(store.getTeam(QStringLiteral("a"))), text);

    LocalTeamFolderRepository folders(sharedOpener());
    const QString folderText
        = QStringLiteral("LocalTeamFolderRepository not initialized. Call initialize() first.");
    // get() returns its value directly and not through a task, so its error is thrown at the call
    // and needs EXPECT_THROW. The calls below carry theirs in the task. Unlike
    // LocalTeamRepository, this store also refuses clearAll() until it is initialized.
    EXPECT_THROW(folders.get(QStringLiteral("t")), StateError);
    EXPECT_EQ(teamStoreStateErrorOf(folders.clearAll()), folderText);
    EXPECT_EQ(teamStoreStateErrorOf(folders.cache(QStringLiteral("t"), TeamFolderManifest())),
        folderText);

    // The constructor accepts a null opener; the failure comes at initialize(), which must leave
    // the store marked as not initialized.
    LocalTeamRepository withoutStorage(nullptr);
    EXPECT_ANY_THROW(await(withoutStorage.initialize()));
    EXPECT_FALSE(withoutStorage.isInitialized());
}

// sharedAt decides the place in the list and status whether the play is listed at all; the
// remaining texts are fillers.
TeamStrategy play(const char* id, const char* teamId, const char* sharedAt,
    TeamStrategyStatus status = TeamStrategyStatus::active)
{
    return TeamStrategy({ .id = QString::fromLatin1(id),
        .teamId = QString::fromLatin1(teamId),
        .wrappedDek = QStringLiteral("w"),
        .dekWrapNonce = QStringLiteral("n"),
        .encryptedData = QStringLiteral("e"),
        .dataNonce = QStringLiteral("d"),
        .contentChecksum = QStringLiteral("c"),
        .sharedAt = at(sharedAt),
        .status = status });
}

TEST_F(TeamStoresTest, TeamPlaysListNewestFirstWithoutTheDeleted)
{
    LocalTeamStrategyRepository cache(sharedOpener());
    EXPECT_EQ(teamStoreStateErrorOf(cache.getTeamStrategies(QStringLiteral("t"))),
        QStringLiteral("LocalTeamStrategyRepository not initialized. Call initialize() first."));
    await(cache.initialize());
    // For team "t" the order is b (3 January), d (2 January), a (1 January). c shares its date
    // with d but is deleted and drops out, while the archived d stays. e is the newest of all and
    // belongs to "u", so it must not appear under "t".
    await(cache.cacheTeamStrategies(
        { play("a", "t", "2025-01-01T00:00:00.000Z"), play("b", "t", "2025-01-03T00:00:00.000Z"),
            play("c", "t", "2025-01-02T00:00:00.000Z", TeamStrategyStatus::deleted),
            play("d", "t", "2025-01-02T00:00:00.000Z", TeamStrategyStatus::archived),
            play("e", "u", "2025-01-05T00:00:00.000Z") }));
    // A shorter list later, and an empty one, keep what they leave out.
    await(cache.cacheTeamStrategies({ play("a", "t", "2025-01-01T00:00:00.000Z") }));
    await(cache.cacheTeamStrategies({}));
    EXPECT_EQ(
        idsOf(await(cache.getTeamStrategies(QStringLiteral("t")))), QStringList({ "b", "d", "a" }));
    await(cache.clearTeamCache(QStringLiteral("t")));
    await(cache.clearTeamCache(QStringLiteral("none")));
    EXPECT_TRUE(await(cache.getTeamStrategies(QStringLiteral("t"))).empty());
    EXPECT_EQ(idsOf(await(cache.getTeamStrategies(QStringLiteral("u")))), QStringList({ "e" }));
    await(cache.close());
    EXPECT_FALSE(cache.isInitialized());
    // clearAll() on a closed store opens it again: the read that follows gives an empty list where
    // a closed store would give a StateError.
    await(cache.clearAll());
    EXPECT_TRUE(await(cache.getTeamStrategies(QStringLiteral("u"))).empty());
}

TEST_F(TeamStoresTest, StudyProgressAndExerciseMemories)
{
    LocalPlanStudyRepository study(sharedOpener());
    EXPECT_EQ(teamStoreStateErrorOf(study.getProgress(QStringLiteral("p"))),
        QStringLiteral("LocalPlanStudyRepository not initialized. Call initialize() first."));
    await(study.initialize());
    await(study.saveProgress(
        PlanStudyProgress({ .planId = QStringLiteral("p1"), .teamId = QStringLiteral("a") })));
    await(study.saveProgress(
        PlanStudyProgress({ .planId = QStringLiteral("p2"), .teamId = QStringLiteral("b") })));
    // Saving the same plan again replaces its record, so the total read back is 3.
    await(study.saveProgress(PlanStudyProgress(
        { .planId = QStringLiteral("p1"), .teamId = QStringLiteral("a"), .totalItems = 3 })));
    EXPECT_EQ(await(study.getProgress(QStringLiteral("p1")))->totalItems(), 3);
    // clearCache takes a team id, not a plan id: "a" removes p1, while p2 of team "b" stays.
    await(study.clearCache(QStringLiteral("a")));
    await(study.clearCache(QStringLiteral("none")));
    EXPECT_EQ(await(study.getProgress(QStringLiteral("p1"))), std::nullopt);
    EXPECT_TRUE(await(study.getProgress(QStringLiteral("p2"))).has_value());

    LocalExerciseMemoryRepository memories(sharedOpener());
    const ExerciseMemory first({ .planId = QStringLiteral("p"),
        .teamId = QStringLiteral("a"),
        .itemKey = QStringLiteral("i"),
        .kind = QStringLiteral("quiz") });
    EXPECT_EQ(teamStoreStateErrorOf(memories.save(first)),
        QStringLiteral("LocalExerciseMemoryRepository not initialized. Call initialize() first."));
    await(memories.initialize());
    await(memories.save(first));
    // Same plan, item and kind as the save before, so this replaces that record and raises its box
    // to 2. The next save differs in kind alone and becomes a record of its own.
    await(memories.save(first.copyWith({ .box = 2 })));
    await(memories.save(ExerciseMemory({ .planId = QStringLiteral("p"),
        .teamId = QStringLiteral("a"),
        .itemKey = QStringLiteral("i"),
        .kind = QStringLiteral("order") })));
    await(memories.save(ExerciseMemory({ .planId = QStringLiteral("q"),
        .teamId = QStringLiteral("a"),
        .itemKey = QStringLiteral("i"),
        .kind = QStringLiteral("quiz") })));
    const auto ofPlan = await(memories.getForPlan(QStringLiteral("p")));
    // Three of the four saves are for plan "p", and two of those share one record, which leaves
    // two. The check is an ASSERT because the next line reads index 1.
    ASSERT_EQ(ofPlan.size(), 2u);
    // The record with box 2 is the "quiz" one. It was saved first yet comes second, after "order",
    // so the list does not follow the order of saving.
    EXPECT_EQ(ofPlan[1].box(), 2);
    EXPECT_TRUE(await(memories.getForPlan(QStringLiteral("none"))).empty());
    await(memories.clearAll());
    EXPECT_TRUE(await(memories.getForPlan(QStringLiteral("p"))).empty());
}

TEST_F(TeamStoresTest, FolderManifestsKeepTheirVersion)
{
    LocalTeamFolderRepository folders(sharedOpener());
    await(folders.initialize());
    TeamFolder::Fields fields;
    fields.id = QStringLiteral("f");
    fields.name = QStringLiteral("Corners");
    const TeamFolderManifest manifest(
        { .folders = std::vector<TeamFolder> { TeamFolder(fields) }, .version = 6 });
    await(folders.cache(QStringLiteral("t1"), manifest));
    // A cached empty manifest is not the same as no manifest: "t2" reads back as empty() until
    // clearAll(), and only then as nullopt.
    await(folders.cache(QStringLiteral("t2"), TeamFolderManifest::empty()));
    EXPECT_EQ(folders.get(QStringLiteral("t1")), manifest);
    EXPECT_EQ(folders.get(QStringLiteral("t1"))->version(), 6);
    await(folders.clearTeam(QStringLiteral("t1")));
    EXPECT_EQ(folders.get(QStringLiteral("t1")), std::nullopt);
    EXPECT_EQ(folders.get(QStringLiteral("t2")), TeamFolderManifest::empty());
    await(folders.clearAll());
    EXPECT_EQ(folders.get(QStringLiteral("t2")), std::nullopt);
}

TEST_F(TeamStoresTest, CorruptFolderCacheIsMadeAnew)
{
    {
        LocalTeamFolderRepository folders(sharedOpener());
        await(folders.initialize());
        await(folders.cache(QStringLiteral("t1"), TeamFolderManifest({ .version = 2 })));
    }
    // The scope above has already destroyed the first store, so no store object is left over the
    // box when its files are overwritten.
    restart();
    // Garbage over every file of the box.
    const QDir dir(folder());
    int damaged = 0;
    // Goes by the prefix of the name, so every file the box keeps under that name is hit, however
    // many there are.
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (!name.startsWith(QStringLiteral("team_folders_cache")))
            continue;
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(64, '\xff'));
        ++damaged;
    }
    // Proves that the loop found something to damage; without it the rest could run against an
    // intact box.
    ASSERT_GT(damaged, 0);
    LocalTeamFolderRepository folders(sharedOpener());
    // Must not throw on the damaged files. The old manifest is lost, and the box made in its place
    // takes new writes, as version 3 shows.
    await(folders.initialize());
    EXPECT_TRUE(folders.isInitialized());
    EXPECT_EQ(folders.get(QStringLiteral("t1")), std::nullopt);
    await(folders.cache(QStringLiteral("t1"), TeamFolderManifest({ .version = 3 })));
    EXPECT_EQ(folders.get(QStringLiteral("t1"))->version(), 3);
}

} // namespace
} // namespace velmora
