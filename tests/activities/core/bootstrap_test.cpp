#include "activities/bootstrap.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"
#include "activities/core/new_plays.h"
#include "activities/support/field_render.h"

#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The fixed registration order of all sixteen sports.
const QStringList fixedOrder { "rugby", "soccer", "handball", "basketball", "volleyball",
    "baseball", "tennis", "badminton", "tableTennis", "americanFootball", "tchoukball",
    "rocketLeague", "dancing", "theater", "synchronized_swimming", "other" };

TEST(BootstrapTest, RegistersInTheFixedOrderWithRugbyAsDefault)
{
    ActivityRegistry& registry = test::registeredActivities();
    EXPECT_EQ(&registry, &ActivityRegistry::instance());
    EXPECT_EQ(&ActivityLookup::instance(), &registry);
    EXPECT_EQ(registry.defaultActivityId(), QStringLiteral("rugby"));
    EXPECT_EQ(registry.ids(), fixedOrder);
    EXPECT_EQ(registry.count(), 16);
}

TEST(BootstrapTest, BallCreatorsFollowTheBallKind)
{
    test::registeredActivities();
    for (const char* id : { "dancing", "theater", "synchronized_swimming", "unknown" })
        EXPECT_EQ(BallCreatorRegistry::instance().get(QString::fromLatin1(id)), nullptr) << id;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        if (activity->supportsObjectType(StrategyObjectType::ball)) {
            EXPECT_EQ(BallCreatorRegistry::instance().get(activity->id()), activity);
        }
    }
}

TEST(BootstrapTest, ASecondCallFailsOnRugbyAndKeepsTheRegistry)
{
    ActivityRegistry& registry = test::registeredActivities();
    const QStringList before = registry.ids();
    try {
        registerAllActivities();
        FAIL() << "expected the duplicate-id error";
    } catch (const ArgumentError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Activity with id \"rugby\" is already "
                           "registered. Each activity must have a unique "
                           "ID."));
    }
    EXPECT_EQ(registry.ids(), before);
}

TEST(BootstrapTest, NewPlaysForEverySportGetItsDefaultField)
{
    for (const auto& activity : test::registeredActivities().getAllActivities()) {
        SCOPED_TRACE(activity->id().toStdString());
        const Strategy play = createStrategy(QStringLiteral("Play"), activity->id());
        EXPECT_EQ(play.activityId(), activity->id());
        EXPECT_EQ(play.fieldConfiguration(), activity->createDefaultFieldConfiguration());
    }
    const Strategy unknown = createStrategy(QStringLiteral("Play"), QStringLiteral("quidditch"));
    EXPECT_EQ(unknown.fieldConfiguration(),
        test::registeredActivities().tryGet(u"rugby")->createDefaultFieldConfiguration());
    EXPECT_EQ(unknown.activityId(), QStringLiteral("quidditch"));
    EXPECT_EQ(rugbyField(), rugbyFieldConstant());
}

// Every registered sport's default field, drawn at 20 px per metre: the background covers the
// canvas inside its rounded corners, the playable field's centre is painted, and the bounds
// reach exactly to the canvas. VELMORA_WRITE_RENDERS=dir writes every render for review.
TEST(BootstrapTest, EverySportsDefaultFieldRenders)
{
    for (const auto& activity : test::registeredActivities().getAllActivities()) {
        SCOPED_TRACE(activity->id().toStdString());
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        const auto renderer = activity->createFieldRenderer(field);
        const test::FieldRender render(*renderer);
        render.writeIfRequested(activity->id());
        // The stages paint marks only; their floor is the field component's.
        const bool paintsFloor = activity->id() != QStringLiteral("dancing")
            && activity->id() != QStringLiteral("theater");
        if (paintsFloor) {
            EXPECT_GT(render.atFieldMeters(field.length() / 4, field.width() / 3).alpha(), 0);
        }
        const QRectF bounds = renderer->getValidPositionBounds();
        EXPECT_LT(bounds.left(), 0.0 + 1e-12);
        EXPECT_GT(bounds.right(), 1.0 - 1e-12);
        EXPECT_FALSE(activity->createPerspective3DScene(field).lines.empty());
    }
}

} // namespace
} // namespace velmora
