/*
 * Registers fake sports and reads back what the activity registry and its ball-creator registry
 * then hold. A registration adds the sport at the end of the list and, when the sport has a ball,
 * enters it as a ball creator too, so several tests check both sides. Fixture tests get a fresh
 * pair of detached registries, which lets them start from empty. The lookup tests put a registry,
 * or none, behind the global ActivityLookup and resolve ids through it.
 */
#include "activities/core/activity_registry.h"

#include "activities/support/fake_activity.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::fakeActivity;

class ActivityRegistryTest : public ::testing::Test {
protected:
    // Must stay above the registry, which is handed a reference to it: members are built in this
    // order and destroyed in reverse, so the ball registry is there for the registry's whole life.
    std::unique_ptr<BallCreatorRegistry> balls = BallCreatorRegistry::createDetached();
    std::unique_ptr<ActivityRegistry> registry = ActivityRegistry::createDetached(*balls);
};

TEST_F(ActivityRegistryTest, EmptyRegistryHasNoDefault)
{
    EXPECT_EQ(registry->count(), 0);
    EXPECT_FALSE(registry->isNotEmpty());
    EXPECT_FALSE(registry->defaultActivityId().has_value());
    EXPECT_TRUE(registry->getAllActivities().empty());
    EXPECT_EQ(registry->toString(), QStringLiteral("ActivityRegistry(count: 0, activities: )"));
}

TEST_F(ActivityRegistryTest, KeepsRegistrationOrderAndTheFirstIdAsDefault)
{
    registry->registerActivity(fakeActivity(QStringLiteral("rugby")));
    // Checked after one registration and again after three, so a default that followed the latest
    // sport would fail at the second check.
    EXPECT_EQ(registry->defaultActivityId(), QStringLiteral("rugby"));
    registry->registerActivity(fakeActivity(QStringLiteral("soccer")));
    registry->registerActivity(fakeActivity(QStringLiteral("handball")));

    EXPECT_EQ(registry->count(), 3);
    EXPECT_TRUE(registry->isNotEmpty());
    EXPECT_EQ(registry->defaultActivityId(), QStringLiteral("rugby"));
    QStringList ids;
    for (const auto& activity : registry->getAllActivities())
        ids << activity->id();
    // The parentheses around the braced list keep the preprocessor from splitting it at its commas
    // into extra macro arguments.
    EXPECT_EQ(ids, (QStringList { "rugby", "soccer", "handball" }));
    EXPECT_EQ(registry->toString(),
        QStringLiteral("ActivityRegistry(count: 3, activities: rugby, soccer, handball)"));
    EXPECT_EQ(registry->tryGet(u"soccer")->id(), QStringLiteral("soccer"));
    EXPECT_EQ(registry->tryGet(u"Soccer"), nullptr); // ids are exact
    EXPECT_EQ(registry->tryGet(u""), nullptr);
}

TEST_F(ActivityRegistryTest, DuplicateIdFailsAndKeepsTheEarlierEntry)
{
    // Both fakes share the id and differ in the colour, and the last check compares pointers, so
    // it tells which of the two was kept.
    const auto first = fakeActivity(QStringLiteral("rugby"), 0xFF000001);
    registry->registerActivity(first);
    try {
        registry->registerActivity(fakeActivity(QStringLiteral("rugby"), 0xFF000002));
        // Reached only when the duplicate was accepted without an exception.
        FAIL() << "expected the duplicate-id error";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Activity with id \"rugby\" is already "
                           "registered. Each activity must have a unique "
                           "ID."));
    }
    EXPECT_EQ(registry->count(), 1);
    EXPECT_EQ(registry->tryGet(u"rugby"), first);
}

TEST_F(ActivityRegistryTest, OnlySportsWithBallsBecomeBallCreators)
{
    const auto withBall = fakeActivity(QStringLiteral("soccer"));
    auto withoutBall = fakeActivity(QStringLiteral("dancing"));
    // Narrowed before registering, because registration is what decides whether the sport enters
    // the ball registry. A fake left alone supports the ball.
    withoutBall->m_types = { StrategyObjectType::player, StrategyObjectType::cone };
    registry->registerActivity(withBall);
    registry->registerActivity(withoutBall);

    EXPECT_EQ(balls->get(u"soccer"), withBall);
    // A registered sport without a ball and an id nobody registered both give null, so a caller
    // cannot tell them apart here.
    EXPECT_EQ(balls->get(u"dancing"), nullptr);
    EXPECT_EQ(balls->get(u"unknown"), nullptr);
}

// A test's own sport leaves with its scope: the ids, the look-up and the ball creator are as
// before, and the id can be registered again.
TEST_F(ActivityRegistryTest, AScopedRegistrationLeavesTheRegistriesAsItFoundThem)
{
    const auto rugby = fakeActivity(QStringLiteral("rugby"));
    registry->registerActivity(rugby);
    registry->registerActivity(fakeActivity(QStringLiteral("soccer")));
    {
        const auto captains = fakeActivity(QStringLiteral("captains"));
        // Registers on construction and takes the sport out again at the closing brace. Declared
        // after the sport, it is destroyed first, while that pointer is still held.
        test::ScopedActivityRegistration scoped(captains, *registry);
        EXPECT_EQ(registry->ids(), (QStringList { "rugby", "soccer", "captains" }));
        EXPECT_EQ(balls->get(u"captains"), captains);
    }
    EXPECT_EQ(registry->ids(), (QStringList { "rugby", "soccer" }));
    EXPECT_EQ(registry->count(), 2);
    EXPECT_EQ(registry->tryGet(u"captains"), nullptr);
    EXPECT_EQ(balls->get(u"captains"), nullptr);
    EXPECT_NO_THROW(registry->registerActivity(fakeActivity(QStringLiteral("captains"))));

    // An unknown id changes nothing; a ball creator put in by someone else stays.
    registry->unregisterForTesting(u"nobody");
    // Still three: rugby, soccer and the captains registered again above.
    EXPECT_EQ(registry->count(), 3);
    const auto other = fakeActivity(QStringLiteral("other"));
    // Replaces the creator that registering rugby had entered. Unregistering rugby may then drop
    // the sport but not this entry, which belongs to another activity.
    balls->registerCreator(QStringLiteral("rugby"), other);
    registry->unregisterForTesting(u"rugby");
    EXPECT_EQ(registry->ids(), (QStringList { "soccer", "captains" }));
    EXPECT_EQ(balls->get(u"rugby"), other);
}

TEST_F(ActivityRegistryTest, PositionBoundsComeFromTheSportsRenderer)
{
    registry->registerActivity(fakeActivity(QStringLiteral("fake")));
    // At 20 px/m this field is 800 x 400 px, and 40 px of run-off on each side makes the canvas
    // 880 x 480 px.
    const FieldConfiguration field({ .length = 40, .width = 20 });
    // 2 m of run-off at 20 px/m on a 800 x 400 px field, the field 40 px in.
    const QRectF bounds = registry->positionBoundsFor(u"fake", field);
    // Bounds are fractions of the playable field, so 0 to 1 is the field and the run-off lies
    // outside it: left -0.05, top -0.1, right 1.05, bottom 1.1.
    EXPECT_DOUBLE_EQ(bounds.left(), -40.0 / 800);
    EXPECT_DOUBLE_EQ(bounds.top(), -40.0 / 400);
    EXPECT_DOUBLE_EQ(bounds.right(), (880.0 - 40) / 800);
    EXPECT_DOUBLE_EQ(bounds.bottom(), (480.0 - 40) / 400);

    // An unknown sport has no renderer to ask, so the answer is the bare field without run-off.
    EXPECT_EQ(registry->positionBoundsFor(u"nobody", field), QRectF(0, 0, 1, 1));
}

TEST(ActivityLookupTest, UnsetLookupIsAStateError)
{
    test::ScopedLookup none(nullptr);
    EXPECT_FALSE(ActivityLookup::hasInstance());
    try {
        (void)ActivityLookup::instance();
        FAIL() << "expected a state error";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("ActivityLookup.instance has not been set. Call "
                           "ActivityLookup.setInstance() at app startup."));
    }
}

TEST(ActivityLookupTest, InstalledLookupResolvesThroughTheRegistry)
{
    auto balls = BallCreatorRegistry::createDetached();
    auto registry = ActivityRegistry::createDetached(*balls);
    const auto rugby = fakeActivity(QStringLiteral("rugby"));
    registry->registerActivity(rugby);
    // Takes a raw pointer, so it is declared last and goes before the registry it points to.
    test::ScopedLookup installed(registry.get());
    EXPECT_EQ(ActivityLookup::instance().tryGet(u"rugby"), rugby);
    EXPECT_EQ(ActivityLookup::instance().tryGet(u"cricket"), nullptr);
}

TEST(BallCreatorRegistryTest, RegisteringAgainReplacesTheCreator)
{
    auto balls = BallCreatorRegistry::createDetached();
    const auto a = fakeActivity(QStringLiteral("a"));
    const auto b = fakeActivity(QStringLiteral("b"));
    // Creators are filed under the key given here, not under the activity's own id, and a repeated
    // key replaces the entry where registerActivity would throw.
    balls->registerCreator(QStringLiteral("x"), a);
    balls->registerCreator(QStringLiteral("x"), b);
    EXPECT_EQ(balls->get(u"x"), b);
}

} // namespace
} // namespace velmora
