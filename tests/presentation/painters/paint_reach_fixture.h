#pragma once

// Paints one object alone, as the editor canvas paints it, and compares the pixels it touched
// with the reach the painting library declares for it.

#include "presentation/painting/painted_reach.h"
#include "presentation/painting/strategy_renderer.h"

#include <QImage>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace velmora::test {

// A zoom, view turn and object scale a reach must hold under.
struct ReachView {
    double zoom;
    double viewRotation;
    double objectScale;
};

// Every zoom, view turn and object scale the reach tables paint under.
inline std::vector<ReachView> reachViews()
{
    std::vector<ReachView> views;
    for (const double zoom : { 0.5, 1.0, 2.5 })
        for (const double rotation : { 0.0, 0.7, std::numbers::pi / 2 })
            for (const double scale : { 1.0, 1.6 })
                views.push_back({ zoom, rotation, scale });
    return views;
}

// Device from canvas coordinates: `centre` (canvas coordinates) lands in the middle of an
// image of `size`, zoomed and turned as the canvas's field space is.
inline QTransform reachView(const PaintReachContext& context, QPointF centre, QSize size)
{
    QTransform view;
    view.translate(size.width() / 2.0, size.height() / 2.0);
    view.scale(context.zoom, context.zoom);
    view.rotateRadians(context.viewRotation);
    view.translate(-centre.x(), -centre.y());
    return view;
}

// The device rectangle of every pixel the renderer touched painting `object` in `state`
// alone under `view` (empty when none).
inline QRect paintedPixels(const PaintReachContext& context, const StrategyObject& object,
    const ObjectState& state, const QTransform& view, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setTransform(view);
        ObjectStateMap states;
        states.set(object.id(), state);
        StrategyRenderer::renderObject(context.activityId, context.sizeMultiplier, painter,
            context.canvasSize, context.configuration, object, context.objectScale,
            context.viewRotation, context.zoom, states, nullptr);
    }
    int left = size.width(), top = size.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The device pixels a reach holds under `view`. A pixel is touched when any part of it is
// covered: the reach holds it when the reach's device rectangle, widened to whole pixels, does.
inline QRect heldPixels(const QTransform& view, const QRectF& reach)
{
    const QRectF device = view.mapRect(reach);
    return QRect(QPoint(int(std::floor(device.left())), int(std::floor(device.top()))),
        QPoint(int(std::ceil(device.right())) - 1, int(std::ceil(device.bottom())) - 1));
}

// Paints `object` in `state` centred on `centre` (canvas coordinates) and checks that the
// declared reach exists and holds every touched pixel. `size` must leave room around it: a
// touched pixel on the image's border fails, as the paint may have gone on beyond it.
inline ::testing::AssertionResult paintStaysWithinReach(const PaintReachContext& context,
    const StrategyObject& object, const ObjectState& state, QPointF centre,
    QSize size = QSize(1400, 1000))
{
    const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
    if (!reach)
        return ::testing::AssertionFailure()
            << "no reach declared for " << object.id().toStdString();
    const QTransform view = reachView(context, centre, size);
    const QRect pixels = paintedPixels(context, object, state, view, size);
    if (pixels.isNull())
        return ::testing::AssertionSuccess();
    if (pixels.left() == 0 || pixels.top() == 0 || pixels.right() == size.width() - 1
        || pixels.bottom() == size.height() - 1)
        return ::testing::AssertionFailure()
            << object.id().toStdString() << ": paint reaches the test image's border";
    const QRect held = heldPixels(view, *reach);
    if (held.contains(pixels))
        return ::testing::AssertionSuccess();
    const auto text = [](const QRect& r) {
        return QStringLiteral("(%1,%2 %3x%4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    };
    return ::testing::AssertionFailure() << object.id().toStdString() << ": painted "
                                         << text(pixels) << " outside the reach " << text(held);
}

// How many device pixels the declared reach leaves free on each side of the pixels painted
// under the view of paintStaysWithinReach (negative where paint lies outside it); none when
// nothing is painted or no reach is declared.
inline std::optional<QMargins> reachSlack(const PaintReachContext& context,
    const StrategyObject& object, const ObjectState& state, QPointF centre,
    QSize size = QSize(1400, 1000))
{
    const std::optional<QRectF> reach = PaintedReach::ofObject(context, object, state);
    if (!reach)
        return std::nullopt;
    const QTransform view = reachView(context, centre, size);
    const QRect pixels = paintedPixels(context, object, state, view, size);
    if (pixels.isNull())
        return std::nullopt;
    const QRect held = heldPixels(view, *reach);
    return QMargins(pixels.left() - held.left(), pixels.top() - held.top(),
        held.right() - pixels.right(), held.bottom() - pixels.bottom());
}

} // namespace velmora::test
