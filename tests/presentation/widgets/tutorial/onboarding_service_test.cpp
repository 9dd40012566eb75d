/*
 * Exercises how tutorial progress is worked out and which stored flags the onboarding service
 * writes, reads and removes. The first test passes maps straight to the progress function and then
 * reads completions through the service. The others call the service and look at the same metadata
 * store directly, so a wrong key shows up even where the service agrees with itself. The fixture
 * starts the provider environment before a test body runs, and asynchronous results are awaited
 * before they are compared.
 */
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/services/onboarding_service.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "data/providers/provider_test_support.h"

namespace velmora::testing {
namespace {

class OnboardingServiceTest : public ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        startUp();
    }
    // Fetched on first use and then kept, so a test talks to one service instance throughout, and
    // the shared pointer keeps that instance alive behind the reference handed out.
    OnboardingService& service()
    {
        if (!m_service)
            m_service = valueOf(onboardingServiceProvider);
        return *m_service;
    }
    BoxMetadataRepository& metadata() { return valueOf(storageRepositoryProvider)->metadata(); }
    // An absent key gives nullopt, which lets the reset test tell a removed flag from one stored
    // as false.
    std::optional<bool> stored(const QString& key) { return await(metadata().getValue<bool>(key)); }
    void put(const QString& key, bool value) { await(metadata().setValue(key, value)); }

private:
    std::shared_ptr<OnboardingService> m_service;
};

TEST_F(OnboardingServiceTest, ProgressFollowsTheRolesListAndThePlays)
{
    QMap<QString, bool> none;
    EXPECT_EQ(resolveTutorialProgress(none, false, tutorialIdsForRole(false)),
        (TutorialProgress { 0, QStringLiteral("create_first"), 7 }));
    // With the second argument true the suggestion moves past create_first, although the map still
    // holds nothing and no tutorial counts as done.
    EXPECT_EQ(resolveTutorialProgress(none, true, tutorialIdsForRole(false)).suggestionId,
        QStringLiteral("editor_workspace"));
    // Three of the four ids are done. With the second argument true nothing is left to suggest,
    // yet the count stays at 3 of 4; with false the same map suggests import_strategy. So that
    // argument silences a suggestion without counting as a completion.
    const QMap<QString, bool> player { { QStringLiteral("explore_strategy"), true },
        { QStringLiteral("watch_animations"), true }, { QStringLiteral("annotate_field"), true } };
    EXPECT_EQ(resolveTutorialProgress(player, true, tutorialIdsForRole(true)),
        (TutorialProgress { 3, std::nullopt, 4 }));
    EXPECT_EQ(resolveTutorialProgress(player, false, tutorialIdsForRole(true)).suggestionId,
        QStringLiteral("import_strategy"));

    // The completions read from the store: a false flag and a missing one are not done.
    put(QStringLiteral("tutorial_create_first_completed"), false);
    await(service().completeTutorial(QStringLiteral("editor_workspace")));
    const QMap<QString, bool> coach = await(service().getTutorialCompletions(UserRole::coach));
    EXPECT_EQ(coach.size(), 7);
    // The default of true makes this strict: an id left out of the map would read as true and
    // fail, so the service has to return an explicit false for it.
    EXPECT_FALSE(coach.value(QStringLiteral("create_first"), true));
    EXPECT_TRUE(coach.value(QStringLiteral("editor_workspace")));
    EXPECT_FALSE(coach.value(QStringLiteral("customize_objects"), true));
}

TEST_F(OnboardingServiceTest, TheSharedBrowserTourCompletesOnlyTheRoleThatRanIt)
{
    EXPECT_TRUE(await(service().needsOnboarding(UserRole::coach)));
    await(service().completeTour(QStringLiteral("browser"), UserRole::coach));
    EXPECT_TRUE(await(service().hasCompletedTour(QStringLiteral("browser"), UserRole::player)));
    EXPECT_FALSE(await(service().needsOnboarding(UserRole::coach)));
    EXPECT_TRUE(await(service().needsOnboarding(UserRole::player)))
        << "only the player's own tour end writes the player's completed flag";
    EXPECT_EQ(await(metadata().getValue<QString>(QStringLiteral("onboarding_version"))),
        QStringLiteral("1.0.0"));
    const auto lastShown
        = await(metadata().getValue<QString>(QStringLiteral("onboarding_last_shown")));
    // Has to stop the test when the entry is missing, since the next check dereferences the
    // optional.
    ASSERT_TRUE(lastShown);
    EXPECT_FALSE(lastShown->endsWith(u'Z')) << "local time, no zone";
    await(service().completeTour(QStringLiteral("browser"), UserRole::player));
    EXPECT_FALSE(await(service().needsOnboarding(UserRole::player)));
}

TEST_F(OnboardingServiceTest, ResetsRemoveExactlyTheirKeys)
{
    const char* const names[] = { "completed", "welcome", "browser", "field_editor", "lateral_menu",
        "timeline", "share", "import" };
    // Two roles by eight names give 16 keys, from onboarding_coach_completed to
    // onboarding_player_import, written directly to the store without running a tour.
    for (const char* role : { "coach", "player" })
        for (const char* name : names)
            put(QStringLiteral("onboarding_%1_%2").arg(QLatin1String(role), QLatin1String(name)),
                true);
    await(metadata().setValue(QStringLiteral("onboarding_version"), QStringLiteral("1.0.0")));
    await(metadata().setValue(QStringLiteral("onboarding_last_shown"), QStringLiteral("x")));
    // Shares the prefix of the coach's keys but not one of the names. It must survive, which shows
    // that the reset goes by exact names and not by prefix.
    put(QStringLiteral("onboarding_coach_other"), true);
    for (const QString& id : tutorialIdsForRole(false) + tutorialIdsForRole(true))
        await(service().completeTutorial(id));

    // Tutorial flags are reset for one role, whereas resetOnboarding() further down takes no role
    // and clears both. The two id lists must not overlap, or this call would remove a flag that
    // the player loop expects to find.
    await(service().resetTutorials(UserRole::coach));
    for (const QString& id : tutorialIdsForRole(false))
        EXPECT_EQ(
            stored(QStringLiteral("tutorial_") + id + QStringLiteral("_completed")), std::nullopt)
            << id.toStdString();
    for (const QString& id : tutorialIdsForRole(true))
        EXPECT_EQ(stored(QStringLiteral("tutorial_") + id + QStringLiteral("_completed")), true)
            << "the player's flags stay: " << id.toStdString();

    await(service().resetOnboarding());
    for (const char* role : { "coach", "player" })
        for (const char* name : names)
            EXPECT_EQ(stored(QStringLiteral("onboarding_%1_%2")
                                 .arg(QLatin1String(role), QLatin1String(name))),
                std::nullopt)
                << role << " " << name;
    EXPECT_EQ(
        await(metadata().getValue<QString>(QStringLiteral("onboarding_version"))), std::nullopt);
    EXPECT_EQ(
        await(metadata().getValue<QString>(QStringLiteral("onboarding_last_shown"))), std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("onboarding_coach_other")), true) << "not one of its names";
}

} // namespace
} // namespace velmora::testing
