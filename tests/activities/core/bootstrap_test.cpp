/*
 * Runs the real registration of the built-in sports and checks what follows from it: the order,
 * the ball creators, the fields of new plays and the rendering of each default field. The tests
 * share one global registry, obtained through test::registeredActivities(), so they must leave it
 * as they found it. The field-settings tests damage one stored setting at a time and draw again.
 * They look at the sport's own markings, where an error may surface, and at the editor component,
 * which must absorb it.
 */
#include "activities/bootstrap.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/field_renderer_base.h"
#include "activities/core/field_renderer_component.h"
#include "activities/core/new_plays.h"
#include "activities/support/field_render.h"

#include "core/platform_errors.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <variant>

namespace velmora {
namespace {

// The fixed registration order of all sixteen sports.
const QStringList fixedOrder { "rugby", "soccer", "handball", "basketball", "volleyball",
    "baseball", "tennis", "badminton", "tableTennis", "americanFootball", "tchoukball",
    "rocketLeague", "dancing", "theater", "synchronized_swimming", "other" };

TEST(BootstrapTest, RegistersInTheFixedOrderWithRugbyAsDefault)
{
    ActivityRegistry& registry = test::registeredActivities();
    // Compares addresses: the helper, the registry's own instance and the lookup must all lead to
    // the same object, not to equal copies.
    EXPECT_EQ(&registry, &ActivityRegistry::instance());
    EXPECT_EQ(&ActivityLookup::instance(), &registry);
    EXPECT_EQ(registry.defaultActivityId(), QStringLiteral("rugby"));
    // The whole list is compared, so a sport added, removed or moved needs the same change in
    // fixedOrder and in the count below.
    EXPECT_EQ(registry.ids(), fixedOrder);
    EXPECT_EQ(registry.count(), 16);
}

TEST(BootstrapTest, BallCreatorsFollowTheBallKind)
{
    // Called for its effect: the instances read below are filled by the registration.
    test::registeredActivities();
    for (const char* id : { "dancing", "theater", "synchronized_swimming", "unknown" })
        EXPECT_EQ(BallCreatorRegistry::instance().get(QString::fromLatin1(id)), nullptr) << id;
    for (const auto& activity : ActivityRegistry::instance().getAllActivities()) {
        // Sports without a ball are passed over here; the loop above has checked that they have no
        // creator.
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
        // Rugby comes first in the order, so the repeat is refused at its very first registration
        // and no later sport is reached.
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
        // The field is compared by value with a newly made default, so the play needs no link to
        // the sport's own object.
        EXPECT_EQ(play.fieldConfiguration(), activity->createDefaultFieldConfiguration());
    }
    // An id without a sport is not refused: the play keeps the id it was given and takes the field
    // of rugby, the default sport.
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
            // Any paint at all passes; the colour is left open because it differs from sport to
            // sport.
            EXPECT_GT(render.atFieldMeters(field.length() / 4, field.width() / 3).alpha(), 0);
        }
        const QRectF bounds = renderer->getValidPositionBounds();
        // Bounds are fractions of the playable field and must reach at least from 0 to 1. The tiny
        // margin lets a field without run-off, whose bounds are 0 and 1 themselves, pass despite
        // rounding.
        EXPECT_LT(bounds.left(), 0.0 + 1e-12);
        EXPECT_GT(bounds.right(), 1.0 - 1e-12);
        EXPECT_FALSE(activity->createPerspective3DScene(field).lines.empty());
    }
}

// A sport's markings at a fifth of their size, or the text of the error they raise.
std::variant<QImage, QString> smallMarkings(
    const Activity& activity, const FieldConfiguration& field)
{
    // Building the renderer is inside the try as well, so an error raised there comes back as text
    // just like one raised while drawing.
    try {
        const auto renderer = activity.createFieldRenderer(field);
        const QSizeF canvas = renderer->getRenderCanvasSize() / 5;
        // Rounded up so that a canvas not divisible by five keeps its last partial pixel; 880 x
        // 480 becomes 176 x 96.
        QImage image(static_cast<int>(std::ceil(canvas.width())),
            static_cast<int>(std::ceil(canvas.height())), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Scaling comes before the translation, so the offset can be given in full-size pixels and
        // shrinks with the rest. In the other order it would land five times too far out.
        painter.scale(0.2, 0.2);
        painter.translate(renderer->getPlayableAreaPixelOffset());
        // The size passed is that of the playable field alone; the run-off around it is accounted
        // for by the translation above.
        renderer->drawFieldMarkings(
            painter, QSizeF(field.baseCanvasWidth(), field.width() * field.pixelsPerMeter()));
        return image;
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
}

// Every setting of every sport's default field, stored as an empty text (a cleared form field),
// draws as the setting left out does; one of another kind fails the drawing with a type error
// naming it, which the editor's field painter turns into its error panel instead of throwing.
TEST(FieldSettings, AnEmptyOrWrongSettingTakesItsDefaultInEverySport)
{
    for (const auto& activity : test::registeredActivities().getAllActivities()) {
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        const Json& settings = field.sportSpecificProperties().json();
        for (const auto& [key, value] : settings.items()) {
            SCOPED_TRACE(activity->id().toStdString() + " " + key);
            // A copy, because the loop is still iterating over the original settings.
            Json without = settings;
            without.erase(key);
            const auto expected = smallMarkings(
                *activity, field.copyWith({ .sportSpecificProperties = JsonMap(without) }));
            // The drawing with the key left out is the yardstick, so it has to succeed before
            // anything is compared with it.
            ASSERT_TRUE(std::holds_alternative<QImage>(expected));
            // Empty text, an empty list and an empty object all have to count as a setting that
            // was never given.
            for (const Json& empty : { Json(""), Json::array(), Json::object() }) {
                const auto drawn
                    = smallMarkings(*activity, test::withSettings(field, { { key, empty } }));
                ASSERT_TRUE(std::holds_alternative<QImage>(drawn))
                    << std::get<QString>(drawn).toStdString();
                EXPECT_TRUE(std::get<QImage>(drawn) == std::get<QImage>(expected))
                    << dumpJson(empty);
            }
            // Only numbers and booleans go on to the wrong-kind check; for a text setting, "wide"
            // would be of the right kind.
            if (!value.is_number() && !value.is_boolean())
                continue;
            // The replacement is of another kind than the default: text for a number, a number for
            // a boolean.
            const Json wrong = value.is_number() ? Json("wide") : Json(7);
            const FieldConfiguration damaged = test::withSettings(field, { { key, wrong } });
            const auto drawn = smallMarkings(*activity, damaged);
            // An image is accepted too, since a setting the markings do not read cannot fail them.
            // When there is an error, its text must name the key.
            if (std::holds_alternative<QString>(drawn)) {
                EXPECT_TRUE(std::get<QString>(drawn).contains(QString::fromStdString(key)))
                    << std::get<QString>(drawn).toStdString();
            }
            const FieldRendererComponent editor(
                std::shared_ptr<const FieldRendererBase>(activity->createFieldRenderer(damaged)),
                nullptr, damaged);
            QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            // The same damaged field goes through the component, which must not let the error out
            // to its caller. Only that is checked; the pixels are not read.
            EXPECT_NO_THROW(editor.paintUncached(painter, QSizeF(60, 40)));
        }
    }
}

// A field that fails on a damaged setting still hands the painter back as it came: the objects
// painted after it keep the caller's frame.
TEST(FieldSettings, AFieldThatFailsLeavesThePainterAsItFoundIt)
{
    for (const auto& activity : test::registeredActivities().getAllActivities()) {
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        for (const auto& [key, value] : field.sportSpecificProperties().json().items()) {
            if (!value.is_number() && !value.is_boolean())
                continue;
            SCOPED_TRACE(activity->id().toStdString() + " " + key);
            const FieldConfiguration damaged = test::withSettings(
                field, { { key, value.is_number() ? Json("wide") : Json(7) } });
            const FieldRendererComponent editor(
                std::shared_ptr<const FieldRendererBase>(activity->createFieldRenderer(damaged)),
                nullptr, damaged);
            QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            // Stands for the caller's frame. If the failing field left a save of its own open, the
            // restore below would close that one instead and the shift of (13, 7) would remain.
            painter.save();
            painter.translate(13, 7);
            editor.paintUncached(painter, QSizeF(60, 40));
            painter.restore();
            // Identity shows that the restore reached the state from before the shift, so saves
            // and restores inside the component were balanced even on the error path.
            EXPECT_TRUE(painter.worldTransform().isIdentity());
        }
    }
}

} // namespace
} // namespace velmora
