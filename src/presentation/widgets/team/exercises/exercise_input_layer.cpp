/*
 * Turns mouse and touch input over the board into answers to the question. The Qt handlers reduce
 * both kinds of event to pointerDown(), pointerMove(), pointerUp() and pointerCancel(), which
 * follow one pointer at a time through m_tracked. The configured mode then decides what a release
 * means: a free spot, the nearest candidate, or the end of a drawn run. Field positions are
 * fractions of the canvas, and toField() and toScreen() convert them using the configured view and
 * the widget's present size. The same candidates are also published as named parts with
 * rectangles.
 */
#include "presentation/widgets/team/exercises/exercise_input_layer.h"

#include <QMouseEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

// The level matters only for nextPosition: recognition picks among given spots, other levels take
// a free tap. With `none`, a release produces no answer.
ExerciseInputMode inputModeOf(const exercises::Exercise& exercise)
{
    switch (exercise.seed.kind) {
    case exercises::ExerciseKind::nextPosition:
        return exercise.level == exercises::ExerciseLevel::recognition
            ? ExerciseInputMode::pickGhost
            : ExerciseInputMode::tap;
    case exercises::ExerciseKind::nextPath:
        return ExerciseInputMode::stroke;
    case exercises::ExerciseKind::ballNext:
        return ExerciseInputMode::pickObject;
    case exercises::ExerciseKind::branchCall:
        return ExerciseInputMode::none;
    }
    return ExerciseInputMode::none;
}

ExerciseInputLayer::ExerciseInputLayer(Config config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    installPaintedParts();
    setObjectName(QStringLiteral("exercise-input-layer"));
    // Without this attribute Qt does not deliver touch events to the widget, and event() would see
    // no touch points.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

// Only the configuration is replaced. The stroke and the tracked pointer stay, so a release is
// read by the mode in force at that moment.
void ExerciseInputLayer::setConfig(Config config)
{
    m_config = std::move(config);
}

// The order here fixes the part numbers: entry i is painted part i + 1, because part 0 is the
// whole area. The name and rectangle lookups both rebuild this list, so they agree for the same
// configuration.
std::vector<std::pair<QString, QPointF>> ExerciseInputLayer::pickParts() const
{
    std::vector<std::pair<QString, QPointF>> parts;
    switch (m_config.mode) {
    case ExerciseInputMode::tap:
    case ExerciseInputMode::stroke:
        if (m_config.subjectPosition && !m_config.subjectName.isEmpty())
            parts.emplace_back(m_config.subjectName, toScreen(*m_config.subjectPosition));
        break;
    case ExerciseInputMode::pickGhost:
        // The spots carry no text of their own: they are read by their order.
        for (std::size_t i = 0; i < m_config.choices.size(); ++i)
            parts.emplace_back(QString::number(i + 1), toScreen(m_config.choices[i]));
        break;
    case ExerciseInputMode::pickObject: {
        std::size_t i = 0;
        for (const auto& option : m_config.options) {
            // An option without a matching name is called by its id, so a short name list never
            // drops a part.
            const QString name
                = i < m_config.optionNames.size() ? m_config.optionNames[i] : option.first;
            parts.emplace_back(name, toScreen(option.second));
            ++i;
        }
        break;
    }
    case ExerciseInputMode::none:
        break;
    }
    return parts;
}

int ExerciseInputLayer::paintedPartCount() const
{
    return 1 + static_cast<int>(pickParts().size());
}

QString ExerciseInputLayer::paintedPartName(int index) const
{
    if (index == 0)
        return m_config.areaName;
    const auto parts = pickParts();
    return index > 0 && index <= static_cast<int>(parts.size())
        ? parts[static_cast<std::size_t>(index - 1)].first
        : QString();
}

QRect ExerciseInputLayer::paintedPartRect(int index) const
{
    if (index == 0)
        return rect();
    const auto parts = pickParts();
    if (index < 0 || index > static_cast<int>(parts.size()))
        return {};
    // A part is as large as the reach that picks it.
    const double r = reach();
    const QPointF centre = parts[static_cast<std::size_t>(index - 1)].second;
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r).toRect();
}

void ExerciseInputLayer::setOnAnswer(std::function<void(exercises::ExerciseAnswer)> onAnswer)
{
    m_onAnswer = std::move(onAnswer);
}

void ExerciseInputLayer::setOnStrokeRejected(std::function<void()> onRejected)
{
    m_onRejected = std::move(onRejected);
}

void ExerciseInputLayer::setOnStrokeChanged(
    std::function<void(const std::vector<Position>&)> onChanged)
{
    m_onStrokeChanged = std::move(onChanged);
}

double ExerciseInputLayer::reach() const
{
    // In widget pixels, with a floor of 24 so that small bodies can still be hit. A body radius of
    // 5 at scale 2 gives 18, hence 24; at scale 4 it gives 36.
    return std::max(24.0, m_config.bodyRadius * 1.8 * m_config.view.scale);
}

// The view first yields a canvas point, which is divided by the canvas size and clamped, so a
// pointer beyond the bounds lands on their edge. An empty canvas divides by 1 instead of 0.
// std::clamp requires bounds whose left and top do not exceed their right and bottom.
Position ExerciseInputLayer::toField(QPointF screen) const
{
    const QPointF canvas = m_config.view.toField(screen, QSizeF(size()));
    const QRectF& bounds = m_config.positionBounds;
    const double w = m_config.canvasSize.width() > 0 ? m_config.canvasSize.width() : 1.0;
    const double h = m_config.canvasSize.height() > 0 ? m_config.canvasSize.height() : 1.0;
    return { std::clamp(canvas.x() / w, bounds.left(), bounds.right()),
        std::clamp(canvas.y() / h, bounds.top(), bounds.bottom()) };
}

QPointF ExerciseInputLayer::toScreen(const Position& p) const
{
    const QPointF canvas(p.x() * m_config.canvasSize.width(), p.y() * m_config.canvasSize.height());
    return m_config.view.toCanvas(canvas, QSizeF(size()));
}

// Returns -1 when nothing lies within reach. With a limit of 24, distances of 10, 6 and 6 give
// index 2.
std::ptrdiff_t ExerciseInputLayer::nearest(const std::vector<QPointF>& candidates, QPointF at) const
{
    // Of equally close candidates the later one wins.
    std::ptrdiff_t best = -1;
    double bestDistance = 0.0;
    const double limit = reach();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double d = distance(candidates[i], at);
        if (d <= limit && (best < 0 || d <= bestDistance)) {
            best = static_cast<std::ptrdiff_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Every change of the stroke goes through here, clearing included, so the listener's copy of the
// line cannot fall behind m_stroke.
void ExerciseInputLayer::setStroke(std::vector<Position> stroke)
{
    m_stroke = std::move(stroke);
    if (m_onStrokeChanged)
        m_onStrokeChanged(m_stroke);
}

void ExerciseInputLayer::pointerDown(int id, QPointF at)
{
    // A second finger or button is ignored until the tracked pointer ends; otherwise it would
    // restart the stroke halfway.
    if (m_tracked)
        return;
    m_tracked = id;
    m_down = at;
    m_last = at;
    if (m_config.mode == ExerciseInputMode::stroke)
        setStroke({ toField(at) });
}

void ExerciseInputLayer::pointerMove(int id, QPointF at)
{
    // An empty m_tracked equals no id, so moves without a press are dropped here too.
    if (m_tracked != id || m_config.mode != ExerciseInputMode::stroke)
        return;
    // Measured from the last point kept, not the last event, so slow movement adds up: two steps
    // of 1.5 pixels in one direction add a point at the second.
    if (distance(at, m_last) < 2.0)
        return;
    m_last = at;
    std::vector<Position> longer = m_stroke;
    longer.push_back(toField(at));
    setStroke(std::move(longer));
}

void ExerciseInputLayer::pointerUp(int id, QPointF at)
{
    if (m_tracked != id)
        return;
    // Cleared before the answer is given, so the callback finds the layer ready for a new press.
    m_tracked.reset();
    const QPointF down = m_down;
    const auto give = [this](exercises::ExerciseAnswer answer) {
        if (m_onAnswer)
            m_onAnswer(std::move(answer));
    };
    switch (m_config.mode) {
    case ExerciseInputMode::tap:
        give(exercises::TapAnswer { toField(at) });
        return;
    case ExerciseInputMode::pickGhost: {
        std::vector<QPointF> spots;
        for (const Position& choice : m_config.choices)
            spots.push_back(toScreen(choice));
        // The answer is the offered spot itself, not the point touched, so imprecise aim adds no
        // error. A release out of reach gives no answer and the user can try again.
        if (const std::ptrdiff_t index = nearest(spots, at); index >= 0)
            give(exercises::TapAnswer { m_config.choices[static_cast<std::size_t>(index)] });
        return;
    }
    case ExerciseInputMode::stroke:
        finishStroke(down);
        return;
    case ExerciseInputMode::pickObject: {
        // Both lists are filled in step, so the index found among the spots also selects the id.
        std::vector<QPointF> spots;
        std::vector<QString> ids;
        for (const auto& option : m_config.options) {
            ids.push_back(option.first);
            spots.push_back(toScreen(option.second));
        }
        if (const std::ptrdiff_t index = nearest(spots, at); index >= 0)
            give(exercises::PickAnswer { ids[static_cast<std::size_t>(index)] });
        return;
    }
    case ExerciseInputMode::none:
        return;
    }
}

// The start is judged by the raw press point, and without a subject position any start counts. The
// release point is not added to the path. An accepted stroke is left in place.
void ExerciseInputLayer::finishStroke(QPointF down)
{
    const bool fromLit = !m_config.subjectPosition
        || distance(down, toScreen(*m_config.subjectPosition)) <= reach();
    if (m_stroke.size() > 1 && fromLit) {
        const std::vector<Position> drawn = m_stroke;
        if (m_onAnswer)
            m_onAnswer(exercises::PathAnswer { drawn });
        return;
    }
    // Must be read before the stroke is cleared. A press that never grew past one point is
    // discarded silently; only a real line from the wrong place is reported.
    const bool reported = m_stroke.size() > 1;
    setStroke({});
    if (reported && m_onRejected)
        m_onRejected();
}

// Drops the gesture with neither an answer nor a rejection.
void ExerciseInputLayer::pointerCancel(int id)
{
    if (m_tracked != id)
        return;
    m_tracked.reset();
    setStroke({});
}

void ExerciseInputLayer::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    grabMouse();
    if (event->button() == Qt::LeftButton)
        pointerDown(mousePointer, event->position());
}

void ExerciseInputLayer::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    pointerMove(mousePointer, event->position());
}

void ExerciseInputLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The grab lasts until the last button is up, so releasing the left while the right is held
    // answers but keeps the grab. It is let go before pointerUp() runs the answer callback.
    if (event->buttons() == Qt::NoButton)
        releaseMouse();
    if (event->button() == Qt::LeftButton)
        pointerUp(mousePointer, event->position());
}

bool ExerciseInputLayer::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            // Touch ids must differ from mousePointer, because the cancel branch below tells the
            // two apart by id.
            const int id = point.id() + 1;
            // A point's local position is filled in only on Qt's own delivery from the window;
            // a touch handed on or made by hand carries (0, 0) there. The global position is set
            // on every route.
            const QPointF at = mapFromGlobal(point.globalPosition());
            switch (point.state()) {
            case QEventPoint::Pressed:
                pointerDown(id, at);
                break;
            case QEventPoint::Updated:
                pointerMove(id, at);
                break;
            case QEventPoint::Released:
                pointerUp(id, at);
                break;
            default:
                break;
            }
        }
        // Accepting the begin event is what makes Qt send the rest of the touch here, and it
        // prevents the touch from being replayed as mouse events.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        // A cancelled touch sequence must not end a drag made with the mouse.
        if (m_tracked && *m_tracked != mousePointer)
            pointerCancel(*m_tracked);
        event->accept();
        return true;
    default:
        // The mouse handlers are reached through the base class, so other events have to be passed
        // on.
        return QWidget::event(event);
    }
}

} // namespace velmora
