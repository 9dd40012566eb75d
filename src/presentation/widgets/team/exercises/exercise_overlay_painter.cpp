#include "presentation/widgets/team/exercises/exercise_overlay_painter.h"

#include "presentation/painting/dash_walker.h"
#include "presentation/painting/highlight_halo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace velmora {

namespace {

// Draws in canvas pixels; `px` turns a screen width into canvas pixels at the current scale.
class Marks {
public:
    Marks(QPainter& painter, const ExerciseOverlayPainter::Config& config)
        : m_p(painter)
        , m_config(config)
    {
    }

    double px(double screen) const
    {
        return m_config.view.scale > 0 ? screen / m_config.view.scale : screen;
    }
    QPointF at(const Position& p) const
    {
        return { p.x() * m_config.canvasSize.width(), p.y() * m_config.canvasSize.height() };
    }

    void ring(QPointF centre, double radius, QColor colour, double stroke, bool keyline,
        bool dashed) const
    {
        if (keyline) {
            m_p.setBrush(Qt::NoBrush);
            m_p.setPen(QPen(QColor(0, 0, 0, 0x8C), px(2.2 * stroke)));
            m_p.drawEllipse(centre, radius, radius);
        }
        QPen pen(colour, px(stroke));
        pen.setCapStyle(Qt::RoundCap);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        if (dashed) {
            const double width = px(stroke);
            m_p.drawPath(DashWalker::dashedCircle(centre, radius, 6 * width, 5 * width));
        } else {
            m_p.drawEllipse(centre, radius, radius);
        }
    }

    void polyline(
        const std::vector<Position>& points, QColor colour, double stroke, bool dashed) const
    {
        if (points.size() < 2)
            return;
        QPolygonF line;
        for (const Position& p : points)
            line << at(p);
        QPen pen(colour, px(stroke), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        if (dashed) {
            const double width = px(stroke);
            m_p.drawPath(DashWalker::dashed(line, { 6 * width, 5 * width }));
        } else {
            m_p.drawPolyline(line);
        }
    }

    void disc(QPointF centre, double radius, QColor fill, QColor rim, double rimStroke) const
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(fill);
        m_p.drawEllipse(centre, radius, radius);
        m_p.setBrush(Qt::NoBrush);
        m_p.setPen(QPen(rim, px(rimStroke)));
        m_p.drawEllipse(centre, radius, radius);
    }

private:
    QPainter& m_p;
    const ExerciseOverlayPainter::Config& m_config;
};

QColor overlayWhite(double alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(alpha);
    return c;
}

} // namespace

ExerciseOverlayPainter::ExerciseOverlayPainter(Config config)
    : m_config(std::move(config))
{
}

void ExerciseOverlayPainter::paint(QPainter& painter, QSizeF output) const
{
    const Config& c = m_config;
    if (c.phase == ExercisePhase::leadIn)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(QRectF(QPointF(0, 0), output));
    painter.translate(c.view.anchorIn(output));
    painter.scale(c.view.scale, c.view.scale);
    painter.rotate(c.view.rotation * 180.0 / M_PI);
    painter.translate(-c.view.center);
    const Marks marks(painter, c);
    const double ring = HighlightHalo::forBodyRadius(c.bodyRadius).haloRadius;
    const exercises::ExerciseSeed& seed = c.exercise.seed;
    const QColor amberColour = QColor::fromRgba(amber);
    // The option spots of a pass question, by receiver id; null when the seed has none.
    const auto spotOf = [&](const QString& id) { return seed.optionSpots.find(id); };

    if (c.phase == ExercisePhase::prompt) {
        for (const Position& choice : c.exercise.choices)
            marks.ring(marks.at(choice), ring, overlayWhite(0.9), 2, true, true);
        if (seed.kind == exercises::ExerciseKind::ballNext)
            for (const auto& option : seed.optionSpots)
                marks.ring(marks.at(option.second), ring, overlayWhite(0.35), 1.5, false, false);
        marks.polyline(c.stroke, amberColour, liveStrokeWidth, false);
        painter.restore();
        return;
    }

    if (c.answer) {
        if (const auto* tap = std::get_if<exercises::TapAnswer>(&*c.answer)) {
            QColor rim = QColor::fromRgba(ink);
            rim.setAlphaF(0.6);
            marks.disc(marks.at(tap->position), 0.55 * c.bodyRadius, amberColour, rim, 1.5);
        } else if (const auto* path = std::get_if<exercises::PathAnswer>(&*c.answer)) {
            marks.polyline(path->points, amberColour, 3.5, false);
            if (!path->points.empty())
                marks.disc(marks.at(path->points.back()), 0.45 * c.bodyRadius, amberColour,
                    amberColour, 0);
        } else if (const auto* pick = std::get_if<exercises::PickAnswer>(&*c.answer)) {
            if (const Position* spot = spotOf(pick->id))
                marks.ring(marks.at(*spot), ring, amberColour, 3, false, false);
        }
    }

    if (c.phase == ExercisePhase::revealed) {
        bool reaches = false;
        QPointF reachAt;
        if (const auto* truth = std::get_if<exercises::PositionTruth>(&seed.truth)) {
            reaches = true;
            reachAt = marks.at(truth->position);
            marks.ring(reachAt, ring, Qt::white, 2.5, true, true);
        } else if (const auto* path = std::get_if<exercises::PathTruth>(&seed.truth)) {
            marks.polyline(path->points, Qt::white, 2.5, true);
            if (!path->points.empty()) {
                reaches = true;
                reachAt = marks.at(path->points.back());
                marks.ring(reachAt, ring, Qt::white, 2.5, true, true);
            }
        } else if (const auto* object = std::get_if<exercises::ObjectTruth>(&seed.truth)) {
            if (const Position* spot = spotOf(object->objectId))
                marks.ring(marks.at(*spot), 1.15 * ring, Qt::white, 3, true, false);
        }
        if (reaches) {
            const double radius = seed.reach.tolerance.metres * c.pxPerMetre;
            QColor fill = QColor::fromRgba(green);
            fill.setAlphaF(0.18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(reachAt, radius, radius);
            marks.ring(reachAt, radius, QColor::fromRgba(green), 2, true, false);
            if (c.outcome == exercises::ExerciseOutcome::close)
                marks.ring(reachAt, 2 * radius, amberColour, 1.5, true, true);
        }
    }
    painter.restore();
}

} // namespace velmora
