#include "presentation/widgets/team/exercises/exercise_board.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace velmora {

using namespace exercises;

namespace {

constexpr QRgb amber = 0xFFFFB300;
constexpr QRgb fieldGreen = 0xFF2E6B3F;
constexpr QRgb surface = 0xFF1A1A2E;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

ExerciseBoard::ExerciseBoard(
    Strategy play, std::vector<FrameData> frames, Exercise exercise, QWidget* parent)
    : QWidget(parent)
    , m_play(std::move(play))
    , m_frames(std::move(frames))
    , m_exercise(std::move(exercise))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(false);
    setMinimumSize(200, 140);
}

void ExerciseBoard::setOnAnswer(std::function<void(ExerciseAnswer)> onAnswer)
{
    m_onAnswer = std::move(onAnswer);
}

void ExerciseBoard::setOnHint(std::function<void()> onHint)
{
    m_onHint = std::move(onHint);
}

void ExerciseBoard::reveal(ExerciseAnswer answer)
{
    m_answer = std::move(answer);
    m_revealed = true;
    update();
}

QRectF ExerciseBoard::fieldRect() const
{
    const FieldConfiguration& field = m_play.fieldConfiguration();
    const double aspect
        = field.length() > 0 && field.width() > 0 ? field.length() / field.width() : 10.0 / 7.0;
    const QRectF area = QRectF(rect()).adjusted(12, 12, -12, -12);
    double w = area.width();
    double h = w / aspect;
    if (h > area.height()) {
        h = area.height();
        w = h * aspect;
    }
    return { area.center().x() - w / 2, area.center().y() - h / 2, w, h };
}

QPointF ExerciseBoard::toWidget(const Position& p) const
{
    const QRectF f = fieldRect();
    return { f.left() + p.x() * f.width(), f.top() + p.y() * f.height() };
}

Position ExerciseBoard::toField(QPointF point) const
{
    const QRectF f = fieldRect();
    return { (point.x() - f.left()) / f.width(), (point.y() - f.top()) / f.height() };
}

std::optional<Position> ExerciseBoard::positionAt(const QString& objectId, int64_t frame) const
{
    if (frame < 0 || frame >= static_cast<int64_t>(m_frames.size()))
        return std::nullopt;
    const ObjectState* state
        = m_frames[static_cast<std::size_t>(frame)].objectStates().find(objectId);
    if (!state)
        return std::nullopt;
    return state->position();
}

std::optional<Position> ExerciseBoard::litSpot() const
{
    return positionAt(m_exercise.seed.subject.objectId, m_exercise.seed.frame);
}

void ExerciseBoard::give(ExerciseAnswer answer)
{
    if (m_answer)
        return;
    m_answer = answer;
    update();
    if (m_onAnswer)
        m_onAnswer(std::move(answer));
}

void ExerciseBoard::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    grabMouse();
    if (m_answer || event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const ExerciseSeed& seed = m_exercise.seed;
    switch (seed.kind) {
    case ExerciseKind::nextPosition:
        if (m_exercise.level == ExerciseLevel::recognition) {
            // The nearest candidate within reach; of two at the same distance the later one.
            std::optional<Position> best;
            double bestDistance = std::numeric_limits<double>::infinity();
            for (const Position& choice : m_exercise.choices) {
                const double d = distance(toWidget(choice), at);
                if (d <= std::max(reachPx, fieldRect().width() * 0.04) && d <= bestDistance) {
                    best = choice;
                    bestDistance = d;
                }
            }
            if (best)
                give(TapAnswer { *best });
        } else if (fieldRect().contains(at)) {
            give(TapAnswer { toField(at) });
        }
        return;
    case ExerciseKind::nextPath: {
        const std::optional<Position> lit = litSpot();
        if (lit && distance(toWidget(*lit), at) <= std::max(reachPx, fieldRect().width() * 0.04)) {
            m_drawing = true;
            m_stroke = { toField(at) };
        } else if (m_onHint) {
            m_onHint();
        }
        return;
    }
    case ExerciseKind::ballNext: {
        std::optional<QString> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const QString& option : seed.options) {
            const std::optional<Position> p = positionAt(option, seed.frame);
            if (!p)
                continue;
            const double d = distance(toWidget(*p), at);
            if (d <= std::max(reachPx, fieldRect().width() * 0.04) && d <= bestDistance) {
                best = option;
                bestDistance = d;
            }
        }
        if (best)
            give(PickAnswer { *best });
        return;
    }
    case ExerciseKind::branchCall:
        return; // answered by the call chips
    }
}

void ExerciseBoard::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_drawing)
        return;
    m_stroke.push_back(toField(event->position()));
    update();
}

void ExerciseBoard::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    releaseMouse();
    if (!m_drawing)
        return;
    m_drawing = false;
    m_stroke.push_back(toField(event->position()));
    std::vector<Position> stroke = std::move(m_stroke);
    m_stroke.clear();
    if (stroke.size() >= 2 && distance(toWidget(stroke.front()), toWidget(stroke.back())) >= 4.0)
        give(PathAnswer { std::move(stroke) });
    else
        update(); // a stroke of one point says nothing
}

void ExerciseBoard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor::fromRgba(surface));
    const QRectF f = fieldRect();
    p.fillRect(f, QColor::fromRgba(fieldGreen));
    p.setPen(QPen(QColor(255, 255, 255, 140), 2));
    p.drawRect(f);
    p.drawLine(QPointF(f.center().x(), f.top()), QPointF(f.center().x(), f.bottom()));
    const ExerciseSeed& seed = m_exercise.seed;
    const double radius = std::max(6.0, f.width() * 0.012);
    if (seed.frame >= 0 && seed.frame < static_cast<int64_t>(m_frames.size())) {
        for (const auto& [id, state] :
            m_frames[static_cast<std::size_t>(seed.frame)].objectStates()) {
            if (!state.isVisible())
                continue;
            const StrategyObject* object = m_play.objects().find(id);
            const bool ball = object && object->type() == StrategyObjectType::ball;
            const QColor colour
                = object ? QColor::fromRgba(static_cast<QRgb>(object->color())) : QColor(Qt::white);
            p.setPen(Qt::NoPen);
            p.setBrush(ball ? QColor(Qt::white) : colour);
            p.drawEllipse(toWidget(state.position()), ball ? radius * 0.6 : radius,
                ball ? radius * 0.6 : radius);
        }
    }
    if (const std::optional<Position> lit = litSpot()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgba(amber), 3));
        p.drawEllipse(toWidget(*lit), radius * 1.8, radius * 1.8);
    }
    if (seed.kind == ExerciseKind::nextPosition && m_exercise.level == ExerciseLevel::recognition) {
        p.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DashLine));
        for (const Position& choice : m_exercise.choices)
            p.drawEllipse(toWidget(choice), radius * 1.4, radius * 1.4);
    }
    const auto drawPath = [&](const std::vector<Position>& points, QColor colour, Qt::PenStyle s) {
        if (points.size() < 2)
            return;
        QPainterPath path(toWidget(points.front()));
        for (std::size_t i = 1; i < points.size(); ++i)
            path.lineTo(toWidget(points[i]));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 3, s, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    };
    drawPath(m_stroke, QColor::fromRgba(amber), Qt::SolidLine);
    if (m_answer) {
        p.setBrush(QColor::fromRgba(amber));
        p.setPen(Qt::NoPen);
        if (const auto* tap = std::get_if<TapAnswer>(&*m_answer))
            p.drawEllipse(toWidget(tap->position), radius * 0.8, radius * 0.8);
        if (const auto* run = std::get_if<PathAnswer>(&*m_answer))
            drawPath(run->points, QColor::fromRgba(amber), Qt::SolidLine);
    }
    if (m_revealed) {
        if (const auto* spot = std::get_if<PositionTruth>(&seed.truth)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, 2, Qt::DashLine));
            p.drawEllipse(toWidget(spot->position), radius * 1.2, radius * 1.2);
        }
        if (const auto* run = std::get_if<PathTruth>(&seed.truth))
            drawPath(run->points, Qt::white, Qt::DashLine);
    }
}

} // namespace velmora
