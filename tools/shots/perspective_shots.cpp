// The "perspective" group: one 1920 x 1080 frame per sport of a sample play seen from a player's
// eye, and close-ups of player figures with shields, the oval balls and text plates.

#include "presentation/perspective/perspective_sample_play.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include "shot_groups.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>

namespace velmora {

namespace perspective_shots {

const QSize shotSize(1920, 1080);

QImage paintShot(const std::shared_ptr<const Activity>& activity, const test::PerspectivePlay& play,
    const PerspectiveCamera& camera)
{
    const FieldConfiguration field = activity->createDefaultFieldConfiguration();
    auto scene
        = std::make_shared<const Perspective3DScene>(activity->createPerspective3DScene(field));
    const PerspectiveViewPainter painter(
        camera, play.objects, nullptr, test::frameLookup(play.states), scene, activity);
    QImage image(shotSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(shotSize));
    return image;
}

// The eye at (x, y) looking along yaw, its object first in the play.
test::PerspectivePlay closeUpPlay(double x, double y, double yaw)
{
    test::PerspectivePlay play;
    play.viewpointId = QStringLiteral("eye");
    test::placeObject(play,
        test::sampleObject(play.viewpointId, StrategyObjectType::player, 0xFF1565C0,
            { { "jerseyNumber", "7" }, { "playerName", "Viewer" } }),
        x, y, yaw);
    return play;
}

bool save(const QImage& image, const QString& path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

int runPerspectiveGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    const ActivityRegistry& registry = ActivityRegistry::instance();
    bool ok = true;
    for (const auto& activity : registry.getAllActivities()) {
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        const test::PerspectivePlay sample
            = test::samplePerspectivePlay(field.length(), field.width());
        ok = save(paintShot(activity, sample, test::cameraForViewpoint(sample, field)),
                 out + QStringLiteral("/perspective_") + activity->id() + QStringLiteral(".png"))
            && ok;
    }

    const auto rugby = registry.tryGet(QStringLiteral("rugby"));
    const FieldConfiguration rugbyField = rugby->createDefaultFieldConfiguration();
    const double mX = rugbyField.length();
    const double mY = rugbyField.width();
    // Figures with shields, seen from the front, the side and behind, one lying and one in the
    // air.
    {
        test::PerspectivePlay play = closeUpPlay(0.5, 0.5, 0.0);
        const struct {
            double ahead, across, rotation;
            Json custom;
        } figures[] = { { 4, -2.2, M_PI, Json::object() }, { 4.5, 0, M_PI / 2, Json::object() },
            { 4, 2.2, 0.0, Json::object() }, { 7, -1.2, M_PI * 0.8, Json { { "onGround", true } } },
            { 7, 1.4, M_PI, Json { { "inAir", true } } } };
        int i = 0;
        for (const auto& f : figures) {
            test::placeObject(play,
                test::sampleObject(QStringLiteral("p%1").arg(i), StrategyObjectType::player,
                    i % 2 ? 0xFFC62828 : 0xFF2E7D32,
                    { { "jerseyNumber", std::to_string(10 + i) },
                        { "playerName", "Shield " + std::to_string(i + 1) },
                        { "hasTacklingShield", true } }),
                0.5 + f.ahead / mX, 0.5 + f.across / mY, f.rotation, f.custom);
            ++i;
        }
        PerspectiveCamera camera = test::cameraForViewpoint(play, rugbyField);
        ok = save(paintShot(rugby, play, camera), out + QStringLiteral("/closeup_players.png"))
            && ok;
    }
    // The oval balls: on the ground, carried and in the air, turned across the view.
    for (const char* id : { "rugby", "americanFootball" }) {
        const auto activity = registry.tryGet(QString::fromUtf8(id));
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        test::PerspectivePlay play = closeUpPlay(0.5, 0.5, 0.0);
        const struct {
            double ahead, across, rotation;
            Json custom;
        } balls[] = { { 5.0, -0.8, 1.0, Json { { "onGround", true } } },
            { 4.0, 0.6, 0.2, Json::object() }, { 8.0, 0.0, 2.2, Json { { "inAir", true } } } };
        int i = 0;
        for (const auto& b : balls)
            test::placeObject(play,
                test::sampleObject(
                    QStringLiteral("ball%1").arg(i++), StrategyObjectType::ball, 0xFF8B4513),
                0.5 + b.ahead / field.length(), 0.5 + b.across / field.width(), b.rotation,
                b.custom);
        const PerspectiveCamera camera = test::cameraForViewpoint(play, field, 1.0);
        ok = save(paintShot(activity, play, camera),
                 out + QStringLiteral("/closeup_ball_") + QString::fromUtf8(id)
                     + QStringLiteral(".png"))
            && ok;
    }
    // Text plates: annotations in dark and light ink, a labelled area and a measure.
    {
        test::PerspectivePlay play = closeUpPlay(0.5, 0.5, 0.0);
        test::placeObject(play,
            test::sampleObject(QStringLiteral("dark"), StrategyObjectType::annotation, 0xFF000000,
                { { "annotationText", "Hold the line until the second pass" } }),
            0.5 + 11 / mX, 0.5 - 4.5 / mY);
        test::placeObject(play,
            test::sampleObject(QStringLiteral("light"), StrategyObjectType::annotation, 0xFFFFFFFF,
                { { "annotationText", "Go" }, { "fontSize", 36 } }),
            0.5 + 9 / mX, 0.5 + 3 / mY);
        test::placeObject(play,
            test::sampleObject(QStringLiteral("area"), StrategyObjectType::areaHighlight,
                0xFFFFC107,
                { { "bounds",
                      { { "left", 0.5 + 4 / mX }, { "top", 0.5 + 0.5 / mY }, { "width", 5 / mX },
                          { "height", 4 / mY } } },
                    { "fillPattern", "crosshatch" }, { "labelText", "Kick zone" } }),
            0.5 + 6.5 / mX, 0.5 + 2.5 / mY);
        test::placeObject(play,
            test::sampleObject(QStringLiteral("measure"), StrategyObjectType::measure, 0xFF00BCD4,
                { { "endDx", 6 / mX }, { "endDy", -3 / mY }, { "labelText", "Pass" } }),
            0.5 + 3 / mX, 0.5 + 1 / mY);
        ok = save(paintShot(rugby, play, test::cameraForViewpoint(play, rugbyField)),
                 out + QStringLiteral("/closeup_text_plates.png"))
            && ok;
    }
    return ok ? 0 : 1;
}

} // namespace perspective_shots

VELMORA_SHOT_GROUP("perspective", perspective_shots::runPerspectiveGroup);

} // namespace velmora
