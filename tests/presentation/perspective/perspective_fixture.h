/*
 * Builds what a perspective test paints and compares: a camera, objects with their states, and an
 * image of the result. Objects and states go into a Play, which pairs them by id and makes a
 * painter for a given camera; paintOf turns that painter into pixels, and differingPixels compares
 * two such frames. Positions are fractions of the field, so with a length of 100 m a step of 0.01
 * in x is 1 m.
 */
#pragma once

// A small play, camera and canvas for the 3D view's tests.

#include "activities/soccer/soccer_activity.h"
#include "core/json.h"
#include "data/models/json_map.h"
#include "presentation/painters/perspective/perspective_view_painter.h"
#include "presentation/perspective/perspective_sample_play.h"

#include <QImage>
#include <QPainter>

namespace velmora::perspective_test {

constexpr double fieldLength = 100;
constexpr double fieldWidth = 70;

inline PerspectiveCamera cameraAt(double x, double y, double yaw = 0)
{
    PerspectiveCamera camera;
    camera.eyePosition = Position(x, y);
    camera.yaw = yaw;
    camera.fov = 1.2;
    camera.eyeHeight = 1.7;
    camera.viewpointPlayerId = QStringLiteral("eye");
    camera.metersPerUnitX = fieldLength;
    camera.metersPerUnitY = fieldWidth;
    return camera;
}

inline ObjectState stateAt(double x, double y, Json custom = Json::object(), bool visible = true)
{
    ObjectState::Fields fields;
    fields.position = Position(x, y);
    fields.isVisible = visible;
    fields.customProperties = JsonMap(custom);
    return ObjectState(fields);
}

inline StrategyObject objectOf(StrategyObjectType type, const QString& id,
    int64_t color = 0xFFFF0000, Json properties = Json::object())
{
    StrategyObject::Fields fields;
    fields.id = id;
    fields.name = id;
    fields.type = type;
    fields.color = color;
    fields.properties = JsonMap(properties);
    return StrategyObject(fields);
}

struct Play {
    std::vector<StrategyObject> objects;
    ObjectStateMap states;
    std::shared_ptr<const Perspective3DScene> scene = std::make_shared<Perspective3DScene>();
    std::shared_ptr<const Activity> activity = std::make_shared<SoccerActivity>();

    void add(StrategyObject object, ObjectState state)
    {
        // The id is read before the object is moved from; the other way round the state could be
        // filed under an emptied id.
        states.set(object.id(), state);
        objects.push_back(std::move(object));
    }

    PerspectiveViewPainter painter(PerspectiveCamera camera) const
    {
        return PerspectiveViewPainter(
            camera, objects, nullptr, test::frameLookup(states), scene, activity);
    }
};

inline QImage paintOf(const PerspectiveViewPainter& painter, QSize size = QSize(800, 600))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so without a fill two frames could differ by chance
    // wherever the painter leaves a pixel untouched.
    image.fill(Qt::magenta);
    QPainter canvas(&image);
    painter.paint(canvas, QSizeF(size));
    return image;
}

inline int differingPixels(const QImage& a, const QImage& b)
{
    // The loops run over the size of a, so b must be at least as large.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

} // namespace velmora::perspective_test
