// Writes one 1920x1080 PNG per sport of a sample play seen from a player's eye, and close-ups
// of the oval balls, into the directory given as the only argument.

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "core/json.h"
#include "data/models/json_map.h"
#include "presentation/painters/perspective/perspective_view_painter.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace velmora;

namespace {

// The id doubles as the display name. Colours such as 0xFF1565C0 exceed the signed 32-bit maximum,
// so the 64-bit parameter keeps them positive.
StrategyObject objectOf(StrategyObjectType type, const QString& id, int64_t color)
{
    StrategyObject::Fields fields;
    fields.id = id;
    fields.name = id;
    fields.type = type;
    fields.color = color;
    return StrategyObject(fields);
}

// Positions are fractions of the field, not metres; the camera's metersPerUnit values carry the
// scale. Without custom properties the state gets an empty JSON object.
ObjectState stateAt(double x, double y, Json custom = Json::object(), double rotation = 0)
{
    ObjectState::Fields fields;
    fields.position = Position(x, y);
    fields.rotation = rotation;
    fields.customProperties = JsonMap(custom);
    return ObjectState(fields);
}

// Builds the activity's 3D scene from its default field and bundles it with the camera and
// objects. Both callers pass the same activity twice: by reference to build the scene, and as a
// shared pointer that is handed on to the painter.
PerspectiveViewPainter painterFor(const Activity& activity, std::shared_ptr<const Activity> owner,
    const PerspectiveCamera& camera, std::vector<StrategyObject> objects, ObjectStateMap states)
{
    const FieldConfiguration field = activity.createDefaultFieldConfiguration();
    auto scene
        = std::make_shared<const Perspective3DScene>(activity.createPerspective3DScene(field));
    // The lambda captures states by value because the parameter is gone once this function
    // returns, while the painter still needs the lookup when it paints.
    return PerspectiveViewPainter(
        camera, std::move(objects), nullptr,
        [states](const QString& id) {
            // The answer holds just the requested object's state, or is an empty map when the id
            // has none.
            ObjectStateMap one;
            if (const ObjectState* state = states.find(id))
                one.set(id, *state);
            return one;
        },
        scene, std::move(owner));
}

// The image format follows from the path's suffix, .png for both callers. Written paths go to
// stdout and failures to stderr, so stdout lists just the files produced.
bool save(const QImage& image, const QString& path)
{
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QGuiApplication constructor, which picks the platform plugin; set later, it
    // would have no effect and a display would be needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built because Qt removes the options it recognises from
    // argc and argv, leaving the program name and the directory.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-perspective-shots OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parents and succeeds if the directory already exists, so reruns
    // into the same place work.
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    ActivityRegistry& registry = registerAllActivities();
    const QSize size(1920, 1080);
    bool ok = true;
    for (const auto& activity : registry.getAllActivities()) {
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        PerspectiveCamera camera;
        camera.eyePosition = Position(0.08, 0.42);
        camera.yaw = 0.12;
        camera.fov = 1.2;
        camera.viewpointPlayerId = QStringLiteral("eye");
        camera.metersPerUnitX = field.length();
        camera.metersPerUnitY = field.width();
        std::vector<StrategyObject> objects { objectOf(
            StrategyObjectType::player, QStringLiteral("eye"), 0xFF1565C0) };
        ObjectStateMap states;
        // The state's key must equal the object's id, as the painter's lookup goes by id.
        states.set(QStringLiteral("eye"), stateAt(0.08, 0.42));
        objects.push_back(objectOf(StrategyObjectType::ball, QStringLiteral("ball"), 0xFF8B4513));
        states.set(QStringLiteral("ball"), stateAt(0.2, 0.48, Json::object(), 0.6));
        objects.push_back(objectOf(StrategyObjectType::ball, QStringLiteral("air"), 0xFFFFFFFF));
        states.set(QStringLiteral("air"), stateAt(0.35, 0.6, Json { { "inAir", true } }));
        const PerspectiveViewPainter painter
            = painterFor(*activity, activity, camera, objects, states);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            // The inner scope ends the painter before the image is saved, so that drawing is
            // complete.
            QPainter canvas(&image);
            painter.paint(canvas, QSizeF(size));
        }
        // save stands left of && so that it still runs after an earlier failure; one bad file
        // doesn't stop the rest, but ok stays false.
        ok = save(image, out + QStringLiteral("/perspective_") + activity->id() + u".png") && ok;
    }
    // Close-ups of the oval balls: 1.2 m from the eye, turned across the view.
    for (const char* id : { "rugby", "americanFootball" }) {
        const auto activity = registry.tryGet(QString::fromUtf8(id));
        const FieldConfiguration field = activity->createDefaultFieldConfiguration();
        PerspectiveCamera camera;
        camera.eyePosition = Position(0.5, 0.5);
        camera.fov = 0.6;
        camera.eyeHeight = 0.6;
        camera.lookOffsetPitch = 0.15;
        camera.viewpointPlayerId = QStringLiteral("eye");
        camera.metersPerUnitX = field.length();
        camera.metersPerUnitY = field.width();
        ObjectStateMap states;
        // Dividing by the length turns metres into field fractions: on a 100 m field the ball sits
        // at 0.5 + 0.012 = 0.512, which is 1.2 m from the eye at 0.5. The distance is thus the
        // same for both sports.
        states.set(QStringLiteral("ball"),
            stateAt(0.5 + 1.2 / field.length(), 0.5, Json { { "onGround", true } }, 1.0));
        const PerspectiveViewPainter painter = painterFor(*activity, activity, camera,
            { objectOf(StrategyObjectType::ball, QStringLiteral("ball"), 0xFF8B4513) }, states);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter canvas(&image);
            painter.paint(canvas, QSizeF(size));
        }
        ok = save(image, out + QStringLiteral("/closeup_ball_") + QString::fromUtf8(id) + u".png")
            && ok;
    }
    // Exit status 1 means at least one image was not written; 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
