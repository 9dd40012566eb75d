#include "activities/core/perspective_3d.h"

#include "activities/core/argb_color.h"

#include "data/models/field_configuration.h"

#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

} // namespace

Perspective3DScene Perspective3DScene::withFieldOutline(const FieldConfiguration& configuration,
    std::optional<StripeDirection> stripes, double stripeWidthMeters, QString environment)
{
    Perspective3DScene scene;
    scene.groundStyle.baseColor = configuration.fieldColor();
    scene.groundStyle.stripes = stripes;
    scene.groundStyle.stripeWidthMeters = stripeWidthMeters;
    scene.environment = std::move(environment);
    const int64_t c = configuration.markingColor();
    const QPointF corners[] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (int i = 0; i < 4; ++i)
        scene.lines.push_back({ corners[i], corners[(i + 1) % 4], 0.1, c });
    return scene;
}

void drawProlateBall3D(QPainter& canvas, QPointF point, const Perspective3DBallContext& context,
    double lengthMeters, double widthMeters, std::optional<int64_t> lacingColor, bool seamRings)
{
    const double scale = std::max(context.pixelsPerMeter, 0.0);
    const double rx = std::max(lengthMeters * scale / 2, 2.0);
    const double ry = std::max(widthMeters * scale / 2, 1.5);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.translate(point);
    canvas.setPen(QPen(QColor(0, 0, 0, 200), std::max(1.0, ry * 0.08)));
    canvas.setBrush(argbColor(context.ballColor));
    canvas.drawEllipse(QPointF(0, 0), rx, ry);
    if (seamRings) {
        canvas.setBrush(Qt::NoBrush);
        canvas.drawLine(QPointF(-0.7 * rx, -0.8 * ry), QPointF(-0.7 * rx, 0.8 * ry));
        canvas.drawLine(QPointF(0.7 * rx, -0.8 * ry), QPointF(0.7 * rx, 0.8 * ry));
    }
    if (lacingColor) {
        QPen lace(argbColor(*lacingColor), std::max(1.0, ry * 0.12));
        lace.setCapStyle(Qt::RoundCap);
        canvas.setPen(lace);
        canvas.drawLine(QPointF(-0.4 * rx, 0), QPointF(0.4 * rx, 0));
        for (int k = -2; k <= 2; ++k)
            canvas.drawLine(QPointF(0.16 * k * rx, -0.3 * ry), QPointF(0.16 * k * rx, 0.3 * ry));
    }
    canvas.restore();
}

} // namespace velmora
