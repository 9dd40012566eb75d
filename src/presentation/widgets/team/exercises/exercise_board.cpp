/*
 * Shows an exercise on a play: a player draws the field, a see-through layer paints the marks over
 * it, and an input layer exists just while answers are taken. Most setters store their value and
 * call follow(), which steers the zoom between the whole field and the exercise's area, then
 * brings input and player up to date. relayout() works out the two views that currentView()
 * blends, so it has to run before whatever reads them. Zoom ticks refresh the player and marks,
 * and zoom status changes recheck the input layer. Answers go out to the host's callback; the
 * board shows one once setAnswer() hands it back.
 */
#include "presentation/widgets/team/exercises/exercise_board.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"

#include "presentation/painting/frame_fit.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/painting/study_board_layout.h"
#include "presentation/painting/study_framing.h"
#include "presentation/painting/viewer_frame.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/team/exercises/exercise_overlay_painter.h"

#include "domain/editor/object_geometry_service.h"

#include "activities/core/activity_registry.h"

#include "core/animation/curves.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The marks' layer: see-through, and the pointer passes to what lies under it.
class MarksLayer : public QWidget {
public:
    MarksLayer(std::function<void(QPainter&)> paint, QWidget* parent)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setObjectName(QStringLiteral("exercise-marks"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    // Called on every paint without a check, so it must hold a callable: an empty std::function
    // would throw.
    std::function<void(QPainter&)> m_paint;
};

StrategyPlayerConfig boardPlayerConfig(
    int64_t leadFrame, const QString& branchId, QMarginsF insets, bool turned)
{
    // Driven by the host only: no autoplay, no loop, no controls, no tap-to-play, no paths.
    StrategyPlayerConfig config;
    config.autoplay = false;
    config.loop = false;
    config.showControls = false;
    config.showOverlay = false;
    config.showPaths = false;
    // Narrowed from 64 bits, so the lead frame has to fit an int.
    config.initialKeyframe = static_cast<int>(leadFrame);
    config.speed = 1.0;
    config.branchId = branchId;
    config.framing = PlayerFraming::study;
    config.insets = insets;
    config.turned = turned;
    config.playButtonSize = 48;
    config.scrimColor = 0x99000000;
    return config;
}

} // namespace

// An empty branch id falls back to "main". The lead frame is read from m_exercise because the
// parameter has been moved from by then; members initialise in declaration order, so m_exercise
// has to be declared ahead of m_leadFrame.
ExerciseBoard::ExerciseBoard(Strategy play, std::vector<FrameData> frames,
    exercises::Exercise exercise, QString branchId, QWidget* parent)
    : QWidget(parent)
    , m_play(std::move(play))
    , m_frames(std::move(frames))
    , m_exercise(std::move(exercise))
    , m_branchId(branchId.isEmpty() ? QStringLiteral("main") : std::move(branchId))
    , m_leadFrame(m_exercise.seed.frame)
{
    setObjectName(QStringLiteral("exercise-board"));
    setMinimumSize(200, 140);
    auto timeline = std::make_shared<std::vector<TimelineFrame>>();
    for (const FrameData& frame : m_frames)
        timeline->push_back(frame.toTimelineFrame());
    // Has to be set before relayout() below, which dereferences it to find the content bounds.
    m_keyframes = std::move(timeline);
    // Provisional: the player's constructor needs a config before relayout() has worked out insets
    // from the board's height.
    m_insets = insetsFor({}, true);
    m_player = new StrategyPlayer(m_play, m_play.activityId(),
        boardPlayerConfig(m_leadFrame, m_branchId, m_insets, m_turned), this);
    m_player->setObjectName(QStringLiteral("exercise-player"));
    // Answers are the answer layer's; a press on the field never pauses the host's transition.
    m_player->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_player->setHighlightObjectIds(QSet<QString> { m_exercise.seed.subject.objectId });
    // Created after the player, so as the later sibling it stacks above it.
    m_overlay = new MarksLayer([this](QPainter& painter) { paintMarks(painter); }, this);
    m_zoomTick = m_zoom.addListener([this] { syncPlayer(); });
    m_zoomStatus = m_zoom.addStatusListener([this](AnimationStatus) { syncInput(); });
    relayout();
    follow();
}

ExerciseBoard::~ExerciseBoard()
{
    *m_alive = false;
}

void ExerciseBoard::setOnAnswer(std::function<void(exercises::ExerciseAnswer)> onAnswer)
{
    m_onAnswer = std::move(onAnswer);
}

void ExerciseBoard::setOnStrokeRejected(std::function<void()> onRejected)
{
    m_onRejected = std::move(onRejected);
}

void ExerciseBoard::setPhase(ExercisePhase phase)
{
    m_phase = phase;
    follow();
}

void ExerciseBoard::setAnswer(std::optional<exercises::ExerciseAnswer> answer)
{
    m_answer = std::move(answer);
    follow();
}

void ExerciseBoard::setOutcome(std::optional<exercises::ExerciseOutcome> outcome)
{
    m_outcome = outcome;
    follow();
}

// Peeking makes the zoom target the whole field and takes the input layer away. When it ends
// during a prompt, the layer comes back only once the zoom has settled again.
void ExerciseBoard::setPeeking(bool peeking)
{
    m_peeking = peeking;
    follow();
}

void ExerciseBoard::setTurned(bool turned)
{
    if (m_turned == turned)
        return;
    m_turned = turned;
    // Both views depend on the turn, so they are recomputed before follow() passes one to the
    // player.
    relayout();
    follow();
}

void ExerciseBoard::setActive(bool active)
{
    m_active = active;
    syncPlayer();
    follow();
}

void ExerciseBoard::setLeadFrame(int64_t keyframe)
{
    if (m_leadFrame == keyframe)
        return;
    m_leadFrame = keyframe;
    syncPlayer();
}

void ExerciseBoard::setController(std::shared_ptr<StrategyPlayerController> controller)
{
    m_player->setController(std::move(controller));
}

// Rebuilds the player's whole config from the current members, so a change to lead frame, insets
// or turn needs no separate path. It also runs on each zoom tick, and repaints the marks because
// they are drawn through the same view.
void ExerciseBoard::syncPlayer()
{
    m_player->setConfig(boardPlayerConfig(m_leadFrame, m_branchId, m_insets, m_turned));
    // Playing while shown; else still, so that the field is always drawn.
    m_player->setActive(m_active);
    m_player->setShowStill(!m_active);
    m_player->setViewBox(currentView());
    m_overlay->update();
}

QSizeF ExerciseBoard::canvasSize() const
{
    return FrameFits::canvasOf(m_play.fieldConfiguration());
}

// Canvas pixels per unit of field length, before any view scaling: a canvas 1050 wide for a length
// of 105 gives 10. A length of zero or less yields 1.0 instead of a division by zero.
double ExerciseBoard::pxPerMetre() const
{
    const double length = m_play.fieldConfiguration().length();
    return length > 0 ? canvasSize().width() / length : 1.0;
}

QMarginsF ExerciseBoard::insetsFor(QMarginsF viewPadding, bool compact)
{
    return StudyBoardLayout::safeInsets(compact, false, true, viewPadding);
}

// Recomputes insets and both views from the current size, but tells neither the player nor the
// input layer; callers must sync them afterwards.
void ExerciseBoard::relayout()
{
    // A side of zero is raised to 1, so the views are never resolved for an empty board.
    const QSizeF board(std::max(width(), 1), std::max(height(), 1));
    // Compact insets apply below a height of 500: 499 is compact, 500 is not.
    const QMarginsF insets = insetsFor({}, board.height() < 500);
    m_insets = insets;
    const QSizeF canvas = canvasSize();
    const std::optional<QRectF> bounds
        = StudyFraming::contentBounds(*m_keyframes, m_play.objects(), canvas);
    m_whole = PlaybackViewBox::resolve(board, PlayerFraming::study, m_play.metadata(), canvas,
        insets, StudyFramingContext { bounds, insets, m_turned });
    // Without an area the focus equals the whole view, so blending the two stays valid.
    m_focus = m_whole;
    if (const std::optional<exercises::FieldRect>& area = m_exercise.seed.reach.area) {
        // The area is stored as fractions of the canvas: on a canvas 1000 wide, a left of 0.5
        // starts at 500 and a width of 0.25 spans 250.
        const QRectF rect(area->left * canvas.width(), area->top * canvas.height(),
            area->width() * canvas.width(), area->height() * canvas.height());
        m_focus = m_whole.focusedOn(rect, board, insets);
    }
}

PlaybackViewBox ExerciseBoard::wholeView() const
{
    return m_whole;
}

PlaybackViewBox ExerciseBoard::focusView() const
{
    return m_focus;
}

// The ends return the stored views themselves, so a board at rest shows exactly what relayout()
// resolved; only values in between are eased and blended.
PlaybackViewBox ExerciseBoard::currentView() const
{
    const double t = m_zoom.value();
    if (t <= 0.0)
        return m_whole;
    if (t >= 1.0)
        return m_focus;
    return PlaybackViewBox::lerp(
        m_whole, m_focus, QSizeF(size()), Curves::easeOutCubic.transform(t));
}

// Takes a position in fractions of the canvas, scales it to canvas pixels, then maps it through
// the current view. The result holds only until the next zoom tick or resize.
QPointF ExerciseBoard::toWidget(const Position& p) const
{
    const QSizeF canvas = canvasSize();
    return currentView().toCanvas(
        QPointF(p.x() * canvas.width(), p.y() * canvas.height()), QSizeF(size()));
}

double ExerciseBoard::zoomTarget() const
{
    if (!m_exercise.seed.reach.area || m_peeking)
        return 0.0;
    return m_phase == ExercisePhase::prompt || m_phase == ExercisePhase::answered ? 1.0 : 0.0;
}

// Input waits until the zoom rests at its target, so an answer is not placed on a moving field.
// The exact comparison also refuses input when the target has changed but no run has started yet.
bool ExerciseBoard::takesAnswers() const
{
    return m_phase == ExercisePhase::prompt && !m_peeking && !m_zoom.isAnimating()
        && m_zoom.value() == zoomTarget();
}

void ExerciseBoard::follow()
{
    const double target = zoomTarget();
    // A run already under way counts by where it is heading: a zoom in begun a moment ago has
    // not moved yet, and must still turn back when the target changes (the lead-in follows
    // the question's zoom in at once).
    const double heading = !m_zoom.isAnimating()      ? m_zoom.value()
        : m_zoom.status() == AnimationStatus::forward ? 1.0
                                                      : 0.0;
    // An inactive board jumps straight to the target instead of animating. A run under way is
    // overridden even if its value happens to equal the target, since it would move on from there.
    if (!m_active) {
        if (m_zoom.isAnimating() || m_zoom.value() != target)
            m_zoom.setValue(target);
    } else if (heading != target) {
        if (target > m_zoom.value())
            m_zoom.forward();
        else
            m_zoom.reverse();
    }
    // Comes after the zoom is steered, because takesAnswers() looks at whether it is running and
    // where it stands.
    syncInput();
    syncPlayer();
}

// Looks in the seed's own frame, not the lead frame, so moving the lead does not move the subject.
// Gives nothing when the frame is out of range or the subject has no state in it.
std::optional<Position> ExerciseBoard::subjectPosition() const
{
    const exercises::ExerciseSeed& seed = m_exercise.seed;
    if (seed.frame < 0 || seed.frame >= static_cast<int64_t>(m_frames.size()))
        return std::nullopt;
    const ObjectState* state
        = m_frames[static_cast<std::size_t>(seed.frame)].objectStates().find(seed.subject.objectId);
    if (!state)
        return std::nullopt;
    return state->position();
}

// Computed on each call because the current view's scale goes into it and changes during a zoom.
// Returns 0 when the frame, the subject's state or the object itself is missing.
double ExerciseBoard::bodyRadius() const
{
    const exercises::ExerciseSeed& seed = m_exercise.seed;
    if (seed.frame < 0 || seed.frame >= static_cast<int64_t>(m_frames.size()))
        return 0.0;
    const ObjectState* state
        = m_frames[static_cast<std::size_t>(seed.frame)].objectStates().find(seed.subject.objectId);
    const StrategyObject* object = m_play.objects().find(seed.subject.objectId);
    if (!state || !object)
        return 0.0;
    const double objectScale = ViewerFrame::readOr(m_play.metadata(), "global_object_scale", 1.0);
    const ObjectGeometry geometry = ObjectGeometryService::calculateGeometry(canvasSize(),
        m_play.fieldConfiguration(), *object, *state, objectScale, currentView().scale);
    return geometry.visualRadius.value_or(0.0);
}

void ExerciseBoard::syncInput()
{
    if (!takesAnswers()) {
        if (m_input) {
            // The layer may be the one reporting the answer that brought us here.
            m_input->hide();
            m_input->deleteLater();
            // Forgets the layer at once, so a later call builds a new one instead of configuring
            // one that is waiting to be deleted.
            m_input.clear();
        }
        return;
    }
    ExerciseInputLayer::Config config { currentView(), canvasSize(), inputModeOf(m_exercise),
        m_exercise.choices, m_exercise.seed.optionSpots, subjectPosition(), bodyRadius(),
        ActivityRegistry::instance().positionBoundsFor(
            m_play.activityId(), m_play.fieldConfiguration()) };
    config.areaName = ExerciseCopy::question(m_exercise);
    config.subjectName = ExerciseCopy::subjectLine(m_exercise.seed.subject, m_play);
    // Names are added in the iteration order of optionSpots, which keeps the two lists aligned.
    for (const auto& option : m_exercise.seed.optionSpots)
        config.optionNames.push_back(ExerciseCopy::objectLabel(m_play, option.first));
    // A live layer is only reconfigured, so the callbacks set at its creation stay in place.
    if (m_input) {
        m_input->setConfig(std::move(config));
        m_input->setGeometry(rect());
        return;
    }
    m_input = new ExerciseInputLayer(std::move(config), this);
    m_input->setGeometry(rect());
    m_input->setOnAnswer(
        [this](exercises::ExerciseAnswer answer) { giveAnswer(std::move(answer)); });
    m_input->setOnStrokeRejected([this] {
        if (m_onRejected)
            m_onRejected();
    });
    m_input->setOnStrokeChanged([this](const std::vector<Position>& stroke) { setStroke(stroke); });
    // Needed because a child added to an already visible parent starts hidden.
    m_input->show();
    m_input->raise();
}

// Checks the phase again, since a removed layer lives on until its deferred deletion and could
// still report.
void ExerciseBoard::giveAnswer(exercises::ExerciseAnswer answer)
{
    if (m_phase != ExercisePhase::prompt)
        return;
    if (m_onAnswer)
        m_onAnswer(std::move(answer));
}

// Widget rectangle that a drawn line can touch; empty for fewer than two points, which make no
// segment. Points at (10, 20) and (30, 12) give the corners (10, 12) and (30, 20), which are then
// widened by the margin and rounded outwards to whole pixels.
QRect ExerciseBoard::strokeArea(std::span<const Position> points) const
{
    if (points.size() < 2)
        return {};
    QPointF low = toWidget(points.front());
    QPointF high = low;
    for (const Position& p : points.subspan(1)) {
        const QPointF at = toWidget(p);
        low = QPointF(std::min(low.x(), at.x()), std::min(low.y(), at.y()));
        high = QPointF(std::max(high.x(), at.x()), std::max(high.y(), at.y()));
    }
    // Half the line, and a pixel each side for the antialiased edge.
    const double margin = ExerciseOverlayPainter::liveStrokeWidth / 2 + 1;
    const QPointF reach(margin, margin);
    return QRectF(low - reach, high + reach).toAlignedRect();
}

void ExerciseBoard::setStroke(const std::vector<Position>& stroke)
{
    // A stroke that grew by a point repaints around its new segment only (the old end's cap
    // becomes a join within the same reach); any other change repaints both lines' areas.
    const std::size_t kept = m_stroke.size();
    const bool grew
        = stroke.size() == kept + 1 && std::equal(m_stroke.begin(), m_stroke.end(), stroke.begin());
    // Growing from three points to four covers just the third and fourth. The first point of a
    // stroke yields an empty area and no repaint. Clearing a stroke yields the old line's area,
    // which erases it.
    const QRect dirty = grew
        ? strokeArea(std::span(stroke).last(std::min<std::size_t>(2, stroke.size())))
        : strokeArea(m_stroke).united(strokeArea(stroke));
    // Stored only after the dirty area is known, as that still needs the old stroke.
    m_stroke = stroke;
    if (!dirty.isEmpty())
        m_overlay->update(dirty);
}

// The layers are sized by hand, and relayout() comes before both syncs because they read the views
// it computes. The zoom target does not depend on size, so follow() is not needed.
void ExerciseBoard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_player->setGeometry(rect());
    m_overlay->setGeometry(rect());
    relayout();
    syncInput();
    syncPlayer();
}

// Uses the same currentView() that syncPlayer() gives the player, which keeps the marks on their
// places in the field while it zooms.
void ExerciseBoard::paintMarks(QPainter& painter) const
{
    ExerciseOverlayPainter({ currentView(), canvasSize(), pxPerMetre(), m_outcome, m_phase,
                               m_exercise, bodyRadius(), m_stroke, m_answer })
        .paint(painter, QSizeF(size()));
}

} // namespace velmora
