/*
 * Checks how new plays are created: which names are accepted, what a fresh play contains, and
 * where its field comes from. The functions under test take no registry; they reach it through a
 * lookup, so each test first puts one in place, or none at all. An explicit field comes first,
 * then the default of the registered activity, then the rugby field, which itself falls back to a
 * constant when no rugby activity is registered. The last test sends a play through JSON and back.
 */
#include "activities/core/new_plays.h"

#include "activities/core/activity_registry.h"
#include "activities/support/fake_activity.h"
#include "activities/support/field_render.h"

#include "core/errors/validation_exceptions.h"
#include "core/json.h"
#include "core/platform_errors.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::fakeActivity;

// The order of the members matters: the registry is built on the ball creators, and the lookup
// points to the registry. They are destroyed in reverse, so the lookup goes before what it points
// to.
class NewPlaysTest : public ::testing::Test {
protected:
    std::unique_ptr<BallCreatorRegistry> balls = BallCreatorRegistry::createDetached();
    std::unique_ptr<ActivityRegistry> registry = ActivityRegistry::createDetached(*balls);
    test::ScopedLookup lookup { registry.get() };
};

TEST_F(NewPlaysTest, NameMustHaveOneToHundredCodeUnits)
{
    registry->registerActivity(fakeActivity(QStringLiteral("fake")));
    struct Case {
        QString name;
        bool valid;
    };
    // Length is counted in UTF-16 units and not in visible characters. The emoji takes two units,
    // so 50 of them make 100 and pass, while 51 make 102 and fail. Those strings are built by
    // repeating a single unit and replacing each one with the full pair.
    const Case cases[] = {
        { QString(), false },
        { QStringLiteral("a"), true },
        { QString(100, u'x'), true },
        { QString(101, u'x'), false },
        { QString(50, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F3C9")), true },
        { QString(51, QChar(0xD83D)).replace(QChar(0xD83D), QStringLiteral("\U0001F3C9")), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        if (c.valid) {
            EXPECT_EQ(createStrategy(c.name, QStringLiteral("fake")).name(), c.name);
            continue;
        }
        try {
            (void)createStrategy(c.name, QStringLiteral("fake"));
            // Reached only when nothing was thrown; without it an accepted bad name would pass
            // unnoticed.
            ADD_FAILURE() << "expected a validation failure";
        } catch (const DataValidationException& error) {
            EXPECT_EQ(error.code(), QStringLiteral("INVALID_STRATEGY_NAME_LENGTH"));
            EXPECT_EQ(error.message(),
                QStringLiteral("Strategy name must be between 1 and 100 characters"));
            EXPECT_EQ(error.severity(), ErrorSeverity::warning);
            EXPECT_EQ(error.category(), ErrorCategory::validation);
            EXPECT_TRUE(error.isRecoverable());
        }
    }
}

TEST_F(NewPlaysTest, ANewPlayIsEmptyWithOneKeyframe)
{
    registry->registerActivity(fakeActivity(QStringLiteral("fake")));
    const Strategy play = createStrategy(QStringLiteral("Drill"), QStringLiteral("fake"));
    EXPECT_TRUE(play.id().startsWith(QStringLiteral("strategy_")));
    EXPECT_EQ(play.activityId(), QStringLiteral("fake"));
    EXPECT_EQ(
        play.fieldConfiguration(), registry->tryGet(u"fake")->createDefaultFieldConfiguration());
    EXPECT_TRUE(play.objects().isEmpty());
    ASSERT_EQ(play.frames().size(), 1u);
    EXPECT_EQ(play.frames()[0].frameNumber(), 0);
    // The frame names the branch "main" although the play's list of branches is empty.
    EXPECT_EQ(play.frames()[0].branchId(), QStringLiteral("main"));
    EXPECT_EQ(play.version(), 1);
    EXPECT_FALSE(play.modifiedAt().has_value());
    EXPECT_FALSE(play.createdAt().isUtc);
    EXPECT_TRUE(play.description().isEmpty());
    EXPECT_TRUE(play.tags().isEmpty());
    EXPECT_TRUE(play.branches().isEmpty());
    EXPECT_TRUE(play.visibilityPresets().isEmpty());
    EXPECT_EQ(play.metadata().json(),
        (Json { { "creator", "Velmora Coach App" }, { "platform", "qt" } }));
    // Collects the keys as they are iterated, to check their order as well as the content.
    std::vector<std::string> keys;
    for (const auto& item : play.metadata().json().items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string> { "creator", "platform" }));
    // Same name and activity, yet the id must differ, so it can't be derived from the arguments
    // alone.
    EXPECT_NE(createStrategy(QStringLiteral("Drill"), QStringLiteral("fake")).id(), play.id());
}

TEST_F(NewPlaysTest, HalfFieldDefaultAddsTheThirdMetadataEntry)
{
    auto half = fakeActivity(QStringLiteral("half"));
    // Changed before registration, so the activity offers a half field as its default from the
    // start.
    half->m_field = half->m_field.copyWith(
        { .sportSpecificProperties = JsonMap(Json { { "halfFieldMode", true } }) });
    registry->registerActivity(half);
    const Strategy play = createStrategy(QStringLiteral("Half"), QStringLiteral("half"));
    std::vector<std::string> keys;
    for (const auto& item : play.metadata().json().items())
        keys.push_back(item.key());
    // Sorted keys would put "halfFieldMode" before "platform"; this expects the order of
    // insertion.
    EXPECT_EQ(keys, (std::vector<std::string> { "creator", "platform", "halfFieldMode" }));
    EXPECT_EQ(play.metadata().json()["halfFieldMode"], true);

    // An explicit field wins over the activity's default, and decides the metadata.
    const FieldConfiguration given({ .length = 10, .width = 5 });
    // The given field has no half-field setting, so only the two standard entries remain, even
    // though the activity's default would add a third.
    const Strategy explicitField
        = createStrategy(QStringLiteral("x"), QStringLiteral("half"), given);
    EXPECT_EQ(explicitField.fieldConfiguration(), given);
    EXPECT_EQ(explicitField.metadata().size(), 2u);
}

TEST_F(NewPlaysTest, UnknownActivityGetsTheRugbyFieldAndKeepsItsId)
{
    // Neither "cricket" nor "rugby" is registered here, so the field falls through to the
    // constant. The unknown id is stored as given and not replaced by the fallback's.
    const Strategy play = createStrategy(QStringLiteral("x"), QStringLiteral("cricket"));
    EXPECT_EQ(play.activityId(), QStringLiteral("cricket"));
    EXPECT_EQ(play.fieldConfiguration(), rugbyFieldConstant());
}

TEST_F(NewPlaysTest, RugbyFieldWithoutTheRugbyActivityIsTheConstant)
{
    const FieldConfiguration field = rugbyField();
    EXPECT_EQ(field, rugbyFieldConstant());
    EXPECT_EQ(field.fieldType(), FieldType::rugby);
    EXPECT_EQ(field.length(), 100.0);
    EXPECT_EQ(field.width(), 70.0);
    EXPECT_EQ(field.fieldColor(), 0xFF2E7D32);
    EXPECT_NE(field.fieldColor(), FieldConfiguration::defaultFieldColor);
    EXPECT_EQ(field.sportSpecificProperties().size(), 16u);
    // The settings keep their order too, so the first key is part of what is checked.
    EXPECT_EQ(field.sportSpecificProperties().json().begin().key(), "inGoalDepth");
}

TEST_F(NewPlaysTest, RugbyFieldAsksTheRegisteredRugbyActivity)
{
    auto rugby = fakeActivity(QStringLiteral("rugby"));
    registry->registerActivity(rugby);
    // Once an activity is registered under this id, its own default field is returned in place of
    // the constant.
    EXPECT_EQ(rugbyField(), rugby->m_field);
}

TEST(NewPlaysWithoutLookupTest, CreateAndRugbyFieldNeedTheLookup)
{
    // Puts a null registry in place for this test. The fixture above is not used because it would
    // install a real one.
    test::ScopedLookup none(nullptr);
    EXPECT_THROW((void)createStrategy(QStringLiteral("x"), QStringLiteral("rugby")), StateError);
    EXPECT_THROW((void)rugbyField(), StateError);
    // The name is checked before anything else.
    EXPECT_THROW((void)createStrategy(QString(), QStringLiteral("rugby")), DataValidationException);
}

TEST(NewPlaysJsonTest, AFreshPlayRoundTripsThroughItsJsonMap)
{
    test::registeredActivities();
    const Strategy play = createStrategy(QStringLiteral("Round trip"), QStringLiteral("rugby"));
    const Json json = play.toJson();
    EXPECT_EQ(json.size(), 21u);
    // Unset values are written as null and not left out. at() throws for a missing key, so this
    // tells the two apart.
    for (const char* key : { "modifiedAt", "activePresetId", "checksum", "lastModifiedByDevice",
             "deletedAt", "groupId", "videoReference", "ownerUserId" })
        EXPECT_TRUE(json.at(key).is_null()) << key;
    // Compares the whole play, so a member that is written but not read back would show up here if
    // it differs from its default.
    EXPECT_EQ(Strategy::fromJson(json), play);
}

} // namespace
} // namespace velmora
