/*
 * Exercises the onboarding flags that a state provider exposes, and how they follow the chosen
 * role, a completed tour and a failed read. The tests change the role through its notifier or
 * write to the metadata store directly, let queued microtasks run and read the flags again. The
 * container keeps the state for the length of a test, so after a direct write the last test
 * invalidates the service provider to have the flags read anew.
 */
#include "core/errors/storage_exceptions.h"
#include "data/providers/storage_providers.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/services/onboarding_service.h"
#include "presentation/widgets/tutorial/onboarding_state.h"

#include "data/providers/provider_test_support.h"

namespace velmora::testing {
namespace {

class OnboardingStateTest : public ProviderTest {
protected:
    // Throws when the state holds an error, which the test of the unreadable flag relies on.
    OnboardingFlags flags() { return valueOf(onboardingStateProvider); }
    OnboardingState& onboarding() { return *container().notifier(onboardingStateProvider); }
    std::optional<bool> stored(const char* key)
    {
        return await(valueOf(storageRepositoryProvider)
                         ->metadata()
                         .getValue<bool>(QString::fromLatin1(key)));
    }
    // The drain runs the work that the role change has queued, so that flags() read straight
    // afterwards shows the new role.
    void chooseRole(UserRole role)
    {
        await(container().notifier(userRoleManagerProvider)->setRole(role));
        drainMicrotasks();
    }
};

TEST_F(OnboardingStateTest, WithoutARoleOneEntryAndCompletingTheTourDoesNothing)
{
    startUp();
    // The first value says whether onboarding is needed, the second whether the tour was
    // completed. Without a role the second has no answer, hence nullopt rather than false.
    EXPECT_EQ(flags(), (OnboardingFlags { false, std::nullopt }));
    await(onboarding().completeTour());
    EXPECT_EQ(flags(), (OnboardingFlags { false, std::nullopt }));
    for (const char* key : { "onboarding_coach_browser", "onboarding_player_browser",
             "onboarding_coach_completed", "onboarding_player_completed" })
        EXPECT_EQ(stored(key), std::nullopt) << key;
}

TEST_F(OnboardingStateTest, TheRolesFlagsFollowTheRoleAndTheCompletedTour)
{
    startUp();
    // Read once before any role is chosen, as a screen watching it would.
    EXPECT_EQ(flags(), (OnboardingFlags { false, std::nullopt }));

    chooseRole(UserRole::player);
    EXPECT_EQ(flags(), (OnboardingFlags { true, false })) << "a player who has not seen the tour";
    await(onboarding().completeTour());
    EXPECT_EQ(flags(), (OnboardingFlags { false, true }));
    EXPECT_EQ(stored("onboarding_player_completed"), true);

    // The tour counts for both roles; onboarding only for the role that finished it.
    chooseRole(UserRole::coach);
    EXPECT_EQ(flags(), (OnboardingFlags { true, true }));
    EXPECT_EQ(stored("onboarding_coach_completed"), std::nullopt);
}

// The flags are the service's answers: an entry that cannot be read fails the state rather than
// reading as "needs onboarding"; a new service reads them again.
TEST_F(OnboardingStateTest, AnUnreadableFlagFailsTheState)
{
    startUp();
    // A string under a key that is read as a bool makes the read fail. It is written before the
    // role is chosen, so the player's first read already meets it.
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(QStringLiteral("onboarding_player_completed"), QStringLiteral("yes")));
    chooseRole(UserRole::player);
    EXPECT_THROW(flags(), StorageException);
    EXPECT_TRUE(container().read(onboardingStateProvider).hasError());

    // The coach's own entries are readable, so changing the role takes the state out of its error.
    chooseRole(UserRole::coach);
    EXPECT_EQ(flags(), (OnboardingFlags { true, false }));
    // Just the coach's completed flag is written, nothing about the tour itself, so the new read
    // gives onboarding as done and the tour as still unseen.
    await(valueOf(storageRepositoryProvider)
              ->metadata()
              .setValue(QStringLiteral("onboarding_coach_completed"), true));
    container().invalidate(onboardingServiceProvider);
    drainMicrotasks();
    EXPECT_EQ(flags(), (OnboardingFlags { false, false })) << "read again with the new service";
}

} // namespace
} // namespace velmora::testing
