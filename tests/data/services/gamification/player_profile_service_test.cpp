/*
 * Saves player profiles through the service into a real box store in a temporary folder and reads
 * them back. The tests also open the same box directly, to see the stored form and to plant
 * entries the service cannot read. The service and the tests share one opener, so both work on the
 * same data.
 */
#include "data/services/gamification/player_profile_service.h"

#include "data/models/box/box_json.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/binary/box_value.h"
#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"

#include "core/async/microtask_queue.h"
#include "core/async/task.h"
#include "core/json.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The service's work finishes within the step; its result, or its failure rethrown.
template<typename T> T awaitProfile(Task<T> task)
{
    drainMicrotasks();
    EXPECT_TRUE(task.isReady());
    return task.result();
}

class PlayerProfileServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.init(dir.path());
        opener = std::make_shared<const BoxOpener>(engine, dir.path() + QStringLiteral("/safe"),
            std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x07')));
        service = std::make_unique<PlayerProfileService>(opener);
    }

    // Members are destroyed in reverse order: the service and the opener go before the engine they
    // use, and the folder goes last.
    QTemporaryDir dir;
    box_store::BoxStore engine;
    std::shared_ptr<const BoxOpener> opener;
    std::unique_ptr<PlayerProfileService> service;
};

TEST_F(PlayerProfileServiceTest, SavedProfilesReadBackEqual)
{
    // An id that was never saved gives an empty result, not an error.
    EXPECT_FALSE(awaitProfile(service->getProfile("u-1")).has_value());
    PlayerProfile::Fields f = PlayerProfile::empty("u-1").fields();
    f.totalPoints = 35;
    f.achievements
        = { AchievementRecord({ "firstSteps", DateTime { 1'740'000'000'000'000, true }, 1, 1 }) };
    // The two times differ in their second field, so the equality check below covers both kinds of
    // time.
    f.lastAchievementCheck = DateTime { 1'740'000'000'500'000, false };
    const PlayerProfile profile(f);
    awaitProfile(service->saveProfile(profile));
    EXPECT_EQ(awaitProfile(service->getProfile("u-1")), profile);
    // stored as plain maps and texts
    const Json stored
        = boxValueToJson(opener->openBox("player_profile")->get(box_store::BoxKey("u-1")));
    // Reading through the service would not show this. Times are kept as text, so the entry needs
    // no special type to be read.
    EXPECT_TRUE(stored["lastAchievementCheck"].is_string());
    EXPECT_TRUE(stored["achievements"][0]["unlockedAt"].is_string());
    // replaced whole
    awaitProfile(service->saveProfile(PlayerProfile::empty("u-1")));
    // The points and the achievement from the first save are gone, so saving does not merge with
    // the old entry.
    EXPECT_EQ(awaitProfile(service->getProfile("u-1")), PlayerProfile::empty("u-1"));
}

TEST_F(PlayerProfileServiceTest, UnreadableEntriesAreNoProfileAndStay)
{
    const auto box = opener->openBox("player_profile");
    // The achievement has only its id. That one incomplete record makes the whole profile
    // unreadable, and the service does not return a partial one.
    const Json broken
        = Json::parse(R"({"userId": "u-2", "achievements": [{"achievementId": "firstSteps"}]})");
    box->put(box_store::BoxKey("u-2"), jsonToBoxValue(broken));
    box->put(box_store::BoxKey("u-3"), box_store::BoxValue("not a map"));
    EXPECT_FALSE(awaitProfile(service->getProfile("u-2")).has_value());
    EXPECT_FALSE(awaitProfile(service->getProfile("u-3")).has_value());
    // Reading must neither delete nor repair the entry, so the data is still there unchanged.
    EXPECT_TRUE(box->containsKey(box_store::BoxKey("u-2")));
    EXPECT_EQ(boxValueToJson(box->get(box_store::BoxKey("u-2"))), broken);
}

} // namespace
} // namespace velmora
