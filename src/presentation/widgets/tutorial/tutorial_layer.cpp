/*
 * Dims the app's screen during a tutorial and points at what the current step wants touched, by a
 * hole in a veil, a gesture hint or a guide on the field canvas, while keeping the guidance panel
 * clear of the target. Provider changes, resizes and timers lead to refresh(), which works
 * everything out again from the guidance state. Guidance writes and steps that need a finished
 * layout wait for a post-frame callback or timer, which checks through a weak m_alive that the
 * layer still exists. Named spotlights and dims are kept per slot, apart from the step's own
 * highlight.
 */
#include "presentation/widgets/tutorial/tutorial_layer.h"

#include "core/animation/curves.h"
#include "core/async/task.h"
#include "domain/timeline/frame_store_provider.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/tool_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/tutorial/gesture_indicator.h"
#include "presentation/widgets/tutorial/spotlight_painter.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_guidance_panel.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace velmora {

namespace {

// Ids are compared with a step's resolved target id; this one also finds the canvas widget for the
// field guide and the stage lift.
const QString fieldCanvasId = QStringLiteral("field_canvas");
const QString playButtonId = QStringLiteral("play_button");
const QColor gestureColor = QColor::fromRgba(0xFFE040FB);
// Interval of both the reveal scroll and the floating panel's follow timer. The scroll goes by
// elapsed time, so a late tick skips ahead instead of making it longer.
constexpr Scheduler::Milliseconds layerFrameStep { 16 };
// Without a theme veil the screen still dims.
const QColor fallbackVeil = QColor::fromRgba(0x80000000);

QColor veilColor()
{
    const TutorialVeil veil = ThemeContext::tutorialVeil(currentTheme());
    return veil.scrim.isValid() ? veil.scrim : fallbackVeil;
}

// Unlike the scrim, the ring has no fallback: the painters get whatever the theme holds.
std::optional<QColor> outlineColor()
{
    return ThemeContext::tutorialVeil(currentTheme()).ring;
}

// The value type comes from `fallback`, so pass a fallback of exactly the type wanted. Anything
// thrown by the read ends in the fallback, which lets the layer work where a provider cannot
// deliver a value.
template<typename T> T readOr(state::ProviderContainer& container, const auto& provider, T fallback)
{
    try {
        return container.read(provider);
    } catch (...) {
        return fallback;
    }
}

// When the provider cannot be read, the default-constructed preconditions stand in, and the step's
// pointer is chosen from those.
TutorialPreconditions metPreconditions(state::ProviderContainer& container)
{
    return readOr(container, tutorialPreconditionsMetProvider, TutorialPreconditions {});
}

// Puts `widget` directly above `below` among their siblings, leaving every other sibling where
// it was.
void stackAbove(QWidget* widget, QWidget* below)
{
    // Stacking order exists among siblings alone, so a pair with different parents, or a missing
    // widget, is left as it is.
    if (!widget || !below || widget->parentWidget() != below->parentWidget())
        return;
    // Qt offers stackUnder() but no "stack over", hence two moves. From bottom to top, A, below,
    // B, widget first becomes A, widget, below, B and then A, below, widget, B. A and B keep their
    // order.
    widget->stackUnder(below);
    below->stackUnder(widget);
}

} // namespace

// A whole-screen veil, with a rounded hole when it has one.
class TutorialLayer::Veil : public QWidget {
public:
    explicit Veil(QWidget* parent)
        : QWidget(parent)
    {
        // A veil dims but never takes input, so what lies beneath stays usable. It starts hidden
        // and its creator shows it once geometry and hole are set.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    // The target's rectangle (cut-out: the hole grows by 4) or the hole itself.
    void setHole(std::optional<QRectF> hole, bool cutout)
    {
        // refresh() hands over the same hole on many passes; an unchanged one costs no repaint.
        if (hole == m_hole && cutout == m_cutout)
            return;
        m_hole = hole;
        m_cutout = cutout;
        update();
    }
    std::optional<QRectF> hole() const { return m_hole; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Without a hole the whole rectangle is dimmed, which is how showDim() uses a veil.
        if (!m_hole) {
            painter.fillRect(rect(), veilColor());
            return;
        }
        // The step's own highlight uses the cut-out painter; named spotlights pass false and get
        // their hole at the size given.
        if (m_cutout)
            TutorialCutoutPainter { *m_hole, veilColor(), outlineColor() }.paint(
                painter, QSizeF(size()));
        else
            SpotlightPainter { *m_hole, veilColor(), outlineColor() }.paint(
                painter, QSizeF(size()));
    }

private:
    std::optional<QRectF> m_hole;
    bool m_cutout = true;
};

// The gesture hinted over the target: a ring round a fingertip in the guide colour.
TutorialLayer::TutorialLayer(
    state::ProviderContainer& container, QWidget* screen, TutorialLayerHost host)
    : HolderWidget(container, screen)
    , m_screen(screen)
    , m_host(std::move(host))
    , m_veil(new Veil(this))
    , m_gesture(new GestureIndicator(tutorial::GestureType::tap, 96, false, gestureColor, this))
    , m_panel(new TutorialGuidancePanel(container, screen ? screen : this))
{
    setObjectName(QStringLiteral("tutorial_layer"));
    // Runs on each step of the docked position's animation. The position is stored from the bottom
    // edge, so the top left has to be worked out from the panel's present height.
    m_dockedAt.onChanged([this] {
        if (m_panel)
            m_panel->move(dockedTopLeft(m_panel->height()));
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_veil->setObjectName(QStringLiteral("tutorial_spotlight"));
    m_gesture->setObjectName(QStringLiteral("tutorial_gesture_hint"));
    m_gesture->hide();
    // The card takes the pointer, so it lies beside this layer (which lets every pointer event
    // through, children included) rather than in it.
    m_panel->hide();
    // The floating panel is given the same callback when it is created, so both open locations
    // through the host.
    m_panel->setOpenLocation(m_host.openLocation);
    if (screen) {
        // The layer covers the whole screen without being in its layout, so the event filter has
        // to carry later size changes over.
        setGeometry(screen->rect());
        screen->installEventFilter(this);
    }
    listen(tutorialGuidanceProvider,
        [this](const std::optional<std::optional<TutorialGuidanceState>>& previous,
            const std::optional<TutorialGuidanceState>& next) {
            // True when a tutorial begins, not when the user steps back to its first step: with
            // the same id and the same steps as before, index 0 does not count as a start. The
            // outer optional of `previous` is empty when there was no earlier value, the inner one
            // when no guidance was set.
            const bool started = next && next->isActive() && next->index == 0
                && (!previous || !*previous || (*previous)->tutorialId != next->tutorialId
                    || (*previous)->steps != next->steps);
            if (!started)
                return;
            const std::weak_ptr<bool> alive = m_alive;
            // The stage is prepared after a delay, and by then the screen may have been hidden or
            // destroyed, in which case nothing is done to it.
            m_stageTimer = Scheduler::current().singleShot(stagePreparationDelay, [this, alive] {
                if (!alive.expired() && m_screen && m_screen->isVisible())
                    prepareStage();
            });
        });
    // Sets up the provider watches and does the first refresh, so a tutorial already running shows
    // at once.
    rebuild();
}

TutorialLayer::~TutorialLayer()
{
    *m_alive = false;
    // The timers' callbacks use this object, so they are stopped before anything they touch is
    // deleted.
    m_watchTimer.cancel();
    m_followTimer.cancel();
    m_stageTimer.cancel();
    if (m_screen)
        m_screen->removeEventFilter(this);
    // With a screen given, the panels are its children and not this layer's, so Qt would not
    // delete them along with the layer.
    delete m_panel.data();
    delete m_floating.data();
}

TutorialGuidancePanel* TutorialLayer::guidancePanel() const
{
    return m_panel;
}

TutorialGuidancePanel* TutorialLayer::floatingGuidance() const
{
    return m_floating;
}

// Raising the layer alone would put its veils over the guidance panels, which are its siblings;
// they are stacked again right after.
void TutorialLayer::raiseWithGuidance()
{
    raise();
    stackGuidance();
}

// Keeps the order, from bottom to top: this layer, the docked panel, the floating panel. A panel
// that does not exist is skipped by stackAbove().
void TutorialLayer::stackGuidance()
{
    stackAbove(m_panel, this);
    stackAbove(m_floating, m_panel ? static_cast<QWidget*>(m_panel) : this);
}

bool TutorialLayer::eventFilter(QObject* watched, QEvent* event)
{
    // The layer's own size follows at once, but placement waits for the post-frame refresh, when
    // the screen's children have had the chance to be laid out at the new size.
    if (watched == m_screen && event->type() == QEvent::Resize) {
        setGeometry(m_screen->rect());
        requestRefresh();
    }
    return HolderWidget::eventFilter(watched, event);
}

// Taken from the veil itself, so it tells what is really on show: none while the veil is hidden,
// even if it still holds an old hole.
std::optional<QRect> TutorialLayer::spotlightTarget() const
{
    if (!m_veil->isVisible() || !m_veil->hole())
        return std::nullopt;
    return m_veil->hole()->toRect();
}

QWidget* TutorialLayer::veil() const
{
    return m_veil;
}
QWidget* TutorialLayer::gestureHint() const
{
    return m_gesture;
}

std::optional<QString> TutorialLayer::watchedId() const
{
    if (!m_watched)
        return std::nullopt;
    return m_watched->id;
}

// Each host callback is optional. Without them the rail counts as an expanded menu, the timeline
// as having no height, and the branch view as this layer's own flag says.
guidance_placement::Slot TutorialLayer::slot() const
{
    const QSize window = size();
    const int rail = m_host.railWidth
        ? m_host.railWidth()
        : guidance_placement::lateralMenuWidth(LateralMenuState::expanded, window);
    const int timeline = m_host.timelineHeight ? m_host.timelineHeight() : 0;
    const bool branch = m_host.branchViewOpen ? m_host.branchViewOpen() : m_branchViewOpen;
    return guidance_placement::slotFor(window, rail, timeline, branch);
}

// Null when there is no guidance or the guidance has no current step. The pointer belongs to the
// guidance state, so read it afresh in a later callback instead of keeping it.
const TutorialStepDefinition* TutorialLayer::currentStep() const
{
    const auto& state = container().read(tutorialGuidanceProvider);
    return state ? state->current() : nullptr;
}

void TutorialLayer::rebuild()
{
    // Old watches go first, otherwise every rebuild would add another set.
    clearWatches();
    watch(tutorialGuidanceProvider);
    // Each of these can be what the current step waits for.
    try {
        // The first watch that throws ends this list and leaves the later ones out. The guidance
        // watch above stands outside the try because nothing here works without it.
        watch(currentToolProvider);
        watch(totalTimelineFramesProvider);
        watch(currentTimelineFrameProvider);
        watch(isTimelinePlayingProvider);
        watch(tutorialPreconditionsMetProvider);
    } catch (...) {
    }
    refresh();
}

// Folds any number of requests before the next frame into one refresh, so callers may ask freely.
void TutorialLayer::requestRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        // Cleared before refreshing, because refresh() may itself ask for another pass, for
        // instance while the target is not laid out yet. Cleared afterwards, that request would be
        // lost.
        m_refreshPending = false;
        refresh();
    });
}

// Tells the guidance the present value of what the current step waits for. It reports on every
// refresh and not just on a change; whether the step advances is decided in checkAutoAdvance().
void TutorialLayer::reportWatchedState()
{
    const auto& state = container().read(tutorialGuidanceProvider);
    if (!state || !state->isActive() || state->isCompleted())
        return;
    const TutorialStepDefinition* step = state->current();
    if (!step)
        return;
    const bool playing = readOr(container(), isTimelinePlayingProvider, false);
    // Stays empty when the step waits for something else, or for playback that is not running.
    // Frame counts and indices travel as text, so frame 3 is reported as "3".
    std::optional<std::pair<AutoAdvanceCondition, QString>> report;
    if (step->autoAdvance == AutoAdvanceCondition::toolSelected)
        report = { AutoAdvanceCondition::toolSelected,
            readOr(container(), currentToolProvider, QString()) };
    else if (step->autoAdvance == AutoAdvanceCondition::frameAdded)
        report = { AutoAdvanceCondition::frameAdded,
            QString::number(readOr(container(), totalTimelineFramesProvider, 0)) };
    else if (step->autoAdvance == AutoAdvanceCondition::frameChanged)
        report = { AutoAdvanceCondition::frameChanged,
            QString::number(readOr(container(), currentTimelineFrameProvider, 0)) };
    else if (playing && step->autoAdvance == AutoAdvanceCondition::playbackStarted)
        report = { AutoAdvanceCondition::playbackStarted, QString() };
    // Covers a step that points at the play button but has nothing to report: once playback runs,
    // the highlight has done its work. A step waiting for playback has a report by now and takes
    // the other branch.
    const bool hidePlayHighlight = playing && !report && step->targetWidgetKey == playButtonId;
    if (!report && !hidePlayHighlight)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    // Both calls change guidance that refresh() is reading and that triggers it, so they wait
    // until the frame is over.
    Scheduler::current().addPostFrameCallback([this, alive, report, hidePlayHighlight] {
        if (alive.expired())
            return;
        auto guidance = container().notifier(tutorialGuidanceProvider);
        // A null string means there is no value to pass, as with started playback, and becomes an
        // empty optional.
        if (report)
            guidance->checkAutoAdvance(report->first,
                report->second.isNull() ? std::nullopt : std::optional(report->second),
                std::nullopt, true);
        else if (hidePlayHighlight)
            guidance->dismissHighlight();
    });
}

void TutorialLayer::refresh()
{
    // Either can disappear before a deferred refresh runs, as the screen owns the panel.
    if (!m_screen || !m_panel)
        return;
    const auto& state = container().read(tutorialGuidanceProvider);
    const int width = this->width();
    const TutorialStepDefinition* step = state ? state->current() : nullptr;

    // A step whose layout scope rules out this width is passed over. m_skippedIndex remembers the
    // step already handled, as several refreshes can run before the guidance moves and each would
    // otherwise queue another nextStep().
    if (state && state->isActive() && !state->isCompleted() && step
        && tutorial_targets::excludedByLayout(step->layoutScope, width)
        && m_skippedIndex != state->index) {
        m_skippedIndex = state->index;
        const int index = state->index;
        const std::weak_ptr<bool> alive = m_alive;
        Scheduler::current().addPostFrameCallback([this, alive, index] {
            if (alive.expired())
                return;
            // The user may have moved on meanwhile; without comparing the index, a step that
            // should be shown would be skipped.
            const auto& now = container().read(tutorialGuidanceProvider);
            if (now && now->index == index)
                container().notifier(tutorialGuidanceProvider)->nextStep();
        });
    }
    reportWatchedState();

    const TutorialPreconditions met = metPreconditions(container());
    // The panels are filled before they are placed, because placement measures the height of their
    // present content.
    m_panel->setGuidance(state, met);
    if (m_floating)
        m_floating->setGuidance(state, met);
    placeDockedPanel();
    placeFloatingGuidance();

    const bool playing = readOr(container(), isTimelinePlayingProvider, false);
    // What a step points at depends on which preconditions are met, so pointer and target id are
    // chosen anew on each refresh.
    const std::optional<TutorialPointer> pointer
        = step ? std::optional(step->pointerFor(met)) : std::nullopt;
    const std::optional<QString> id
        = tutorial_targets::targetIdFor(pointer ? &*pointer : nullptr, width);
    // Playback hides the highlight for every step, whatever its target; the panels were already
    // placed above and are not affected.
    if (!state || !step || !state->isActive() || state->isCompleted() || state->hideHighlight || !id
        || id->isEmpty() || playing) {
        hideStepSpotlight();
        return;
    }
    // The canvas id points at places on the field instead of cutting a hole.
    if (*id == fieldCanvasId) {
        m_veil->hide();
        m_gesture->hide();
        showFieldGuide(*step, *pointer, met);
        return;
    }
    hideFieldGuide();
    // A target not yet brought into view gets its scroll after this frame. Several refreshes may
    // queue this, so the callback checks again that no scroll is running, the id has not been
    // handled and the step still wants it.
    if (id != m_lastRevealedId) {
        const std::weak_ptr<bool> alive = m_alive;
        const QString wanted = *id;
        Scheduler::current().addPostFrameCallback([this, alive, wanted] {
            if (alive.expired() || m_lastRevealedId == wanted || m_revealing)
                return;
            const TutorialStepDefinition* now = currentStep();
            const TutorialPointer pointer
                = now ? now->pointerFor(metPreconditions(container())) : TutorialPointer {};
            if (!now || tutorial_targets::targetIdFor(&pointer, this->width()) != wanted)
                return;
            // Reading the task's error in the continuation drops a failure: a scroll that fails
            // does not disturb the tutorial.
            reveal(wanted).then([](const Task<void>& done) { (void)done.error(); });
        });
    }
    // During the scroll the target moves under the veil, so no hole is shown until reveal() ends
    // and asks for a refresh.
    if (m_revealing) {
        hideStepSpotlight();
        return;
    }
    const std::optional<QRect> rect = tutorial_targets::resolveTargetRect(m_screen, *id);
    if (!rect) {
        // Not laid out yet: look again next frame.
        requestRefresh();
        hideStepSpotlight();
        return;
    }
    showStepSpotlight(*rect, *pointer);
    const std::weak_ptr<bool> alive = m_alive;
    const QString watchedId = *id;
    const QRect seen = *rect;
    // The target is measured again after the frame. If it moved, the layout is still settling and
    // the refresh is repeated; if it kept still, its rectangle is recorded and watched.
    Scheduler::current().addPostFrameCallback([this, alive, watchedId, seen] {
        if (alive.expired() || !m_screen)
            return;
        const auto again = tutorial_targets::resolveTargetRect(m_screen, watchedId);
        if (again != seen) {
            requestRefresh();
            return;
        }
        watchTarget(watchedId, seen);
    });
}

void TutorialLayer::showStepSpotlight(const QRect& target, const TutorialPointer& step)
{
    m_veil->setGeometry(rect());
    m_veil->setHole(QRectF(target), true);
    m_veil->show();
    // Sends the veil to the bottom of this layer's children, so it does not dim the gesture or a
    // named spotlight's own veil.
    m_veil->lower();
    if (!step.gestureType) {
        m_gesture->hide();
        return;
    }
    const double size = guidance_placement::gestureSizeOverTarget(QRectF(target));
    const QPointF centre = QRectF(target).center();
    // A flipped gesture starts a quarter of its size inside the target's right edge. For a target
    // at x 100 and 80 wide with size 96, left is 180 - 24 = 156; unflipped it is centred, 140 - 48
    // = 92.
    const double left
        = step.flipGesture ? target.x() + target.width() - size / 4.0 : centre.x() - size / 2.0;
    m_gesture->setFlip(step.flipGesture);
    m_gesture->setGesture(*step.gestureType);
    const QRect square = QRectF(left, centre.y() - size / 2.0, size, size).toRect();
    // The size is taken from the rounded rectangle, so the indicator matches the square it is
    // placed by.
    m_gesture->setIndicatorSize(square.width());
    m_gesture->move(square.topLeft());
    m_gesture->show();
    m_gesture->raise();
    m_gesture->update();
}

// Clears the step's own highlight in all its forms; named spotlights, dims and the panels stay.
void TutorialLayer::hideStepSpotlight()
{
    m_veil->hide();
    m_gesture->hide();
    hideFieldGuide();
}

void TutorialLayer::hideFieldGuide()
{
    if (m_fieldGuide)
        m_fieldGuide->hide();
}

namespace {

bool advancesOnViewGesture(const TutorialStepDefinition& step)
{
    return step.autoAdvance == AutoAdvanceCondition::viewportPanned
        || step.autoAdvance == AutoAdvanceCondition::viewportZoomed;
}

// A step that hints a pan or zoom of the whole view: its gesture goes in the middle of the stage.
bool viewGestureStep(const TutorialStepDefinition& step, const TutorialPreconditions& met)
{
    // A sub-step still pending has its own thing to point at, so the view gesture waits until none
    // is left.
    return advancesOnViewGesture(step) && !step.pendingSubStep(met) && step.gestureType;
}

// Tells a spot anchor from the other kinds; keepCueClear() is told this for both ends of the cue.
bool isSpot(const std::optional<TutorialAnchor>& anchor)
{
    return anchor && std::holds_alternative<TutorialSpotAnchor>(*anchor);
}

} // namespace

void TutorialLayer::showFieldGuide(const TutorialStepDefinition& step,
    const TutorialPointer& pointer, const TutorialPreconditions& met)
{
    // With no anchor and no view gesture there is nothing to show on the field.
    if (!pointer.anchor && !viewGestureStep(step, met)) {
        hideFieldGuide();
        return;
    }
    if (m_host.perspectiveOn && m_host.perspectiveOn()) {
        hideFieldGuide();
        return;
    }
    QWidget* canvas = tutorial_targets::firstTargetWidget(m_screen, fieldCanvasId);
    // The canvas may not be laid out yet, so the guide is hidden and tried again next frame.
    if (!canvas || !canvas->isVisible() || canvas->width() <= 0 || canvas->height() <= 0) {
        requestRefresh();
        hideFieldGuide();
        return;
    }
    // Created on first use and kept. It asks resolveFieldCue() for its cue through the callback,
    // so the answer reflects the projection and panel position at that moment.
    if (!m_fieldGuide)
        m_fieldGuide = new TutorialFieldGuide(
            [this] { return resolveFieldCue(); }, gestureColor, 26.0, this);
    // The canvas may sit at any depth in the screen, so its position goes through global
    // coordinates to this layer's.
    m_fieldGuide->setGeometry(
        QRect(mapFromGlobal(canvas->mapToGlobal(QPoint(0, 0))), canvas->size()));
    m_fieldGuide->show();
    m_fieldGuide->raise();
    m_fieldGuide->update();
}

// Works out where the guide points, in canvas coordinates. There is no cue without an active step,
// a usable projection, a canvas and, for an anchored step, a start that resolves.
std::optional<TutorialFieldCue> TutorialLayer::resolveFieldCue() const
{
    const auto& state = container().read(tutorialGuidanceProvider);
    const TutorialStepDefinition* step = state ? state->current() : nullptr;
    if (!state || !state->isActive() || !step || !m_screen)
        return std::nullopt;
    const std::optional<FieldProjection> projection
        = m_host.fieldProjection ? m_host.fieldProjection() : std::nullopt;
    QWidget* canvas = tutorial_targets::firstTargetWidget(m_screen, fieldCanvasId);
    if (!projection || !projection->isUsable() || !canvas)
        return std::nullopt;
    const QPoint origin = canvas->mapToGlobal(QPoint(0, 0));
    // Gives a widget's rectangle relative to the canvas, or none while it is hidden or has no
    // size, so that it does not push the cue away.
    const auto keepOut = [&origin](const QWidget* widget) -> std::optional<QRectF> {
        if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            return std::nullopt;
        return QRectF(QRect(widget->mapToGlobal(QPoint(0, 0)) - origin, widget->size()));
    };
    const std::optional<QRectF> panel = keepOut(m_panel);
    const std::optional<QRectF> rail
        = keepOut(tutorial_targets::firstTargetWidget(m_screen, QStringLiteral("lateral_menu")));
    const QSizeF canvasSize(canvas->size());
    const double railWidth = m_host.railWidth ? m_host.railWidth() : (rail ? rail->width() : 0.0);
    const double top = panel ? panel->top() : canvasSize.height();
    // Middle of the free stage: right of the rail and above the panel. With a rail of 200, a
    // canvas of 1000 by 800 and the panel's top at 500 it is (600, 250); without a panel the full
    // height counts and it is (600, 400).
    const QPointF centre((railWidth + canvasSize.width()) / 2.0, top / 2.0);

    const TutorialPreconditions met = metPreconditions(container());
    // A view gesture has no object to aim at, so it takes the middle of the stage and has no
    // destination.
    if (viewGestureStep(*step, met))
        return TutorialFieldCue { centre, std::nullopt, step->gestureType };
    const TutorialPointer pointer = step->pointerFor(met);
    // The resolver works in field coordinates, so the free centre is converted for it and its
    // results are converted back below. Missing host data becomes an empty map.
    const TutorialAnchorResolver resolver(
        m_host.objectTypes ? m_host.objectTypes() : TutorialAnchorResolver::ObjectTypes {},
        m_host.frameStates ? m_host.frameStates() : ObjectStateMap {}, state->lastCreatedObjectId,
        state->lastSelectedObjectId, projection->toField(centre));
    const std::optional<Position> start = resolver.resolve(pointer.anchor);
    if (!start)
        return std::nullopt;
    // The destination is optional: if it does not resolve, the cue still shows its start alone.
    const std::optional<Position> end = resolver.resolve(pointer.destination);
    TutorialFieldCue cue { projection->toCanvas(*start),
        end ? std::optional(projection->toCanvas(*end)) : std::nullopt, std::nullopt };
    return tutorial_field_guide::keepCueClear(
        cue, isSpot(pointer.anchor), canvasSize, isSpot(pointer.destination), panel, rail);
}

// Scrolls the target into view inside every scroll area around it. The id is taken by value
// because the coroutine outlives the call that started it.
Task<void> TutorialLayer::reveal(QString id)
{
    const std::weak_ptr<bool> alive = m_alive;
    // No widget can ever be found for such an id, so it counts as revealed and refresh() stops
    // queueing it.
    if (tutorial_targets::objectNamesOf(id).isEmpty()) {
        m_lastRevealedId = id;
        co_return;
    }
    QPointer<QWidget> target = tutorial_targets::firstTargetWidget(m_screen, id);
    // The widget does not exist yet. m_lastRevealedId is left alone so that a later refresh tries
    // again.
    if (!target)
        co_return;
    m_lastRevealedId = id;
    const auto seen = tutorial_targets::spotlightTargetOf(target, m_screen);
    if (!seen || !seen->isClipped())
        co_return;
    // Set before refresh(), which then hides the spotlight for the length of the scroll.
    m_revealing = true;
    refresh();
    // Ends the reveal on every way out of the coroutine, the early returns after a wait included.
    // Without it a target vanishing halfway would leave m_revealing set and the spotlight hidden
    // for good.
    struct Reset {
        std::weak_ptr<bool> alive;
        TutorialLayer* layer;
        ~Reset()
        {
            if (alive.expired())
                return;
            layer->m_revealing = false;
            layer->requestRefresh();
        }
    } reset { alive, this };
    // First the target's end, then its start, so that a target larger than its viewport shows
    // its start.
    for (const bool toEnd : { true, false }) {
        // Goes from the innermost scroll area outwards, and the target's position is measured
        // afresh for each, since the inner scroll has moved it.
        for (QWidget* up = target ? target->parentWidget() : nullptr; up; up = up->parentWidget()) {
            auto* area = dynamic_cast<QAbstractScrollArea*>(up);
            if (!area || !target)
                continue;
            const QRect inView(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
            const QRect view = area->viewport()->rect();
            QScrollBar* bars[2] = { area->horizontalScrollBar(), area->verticalScrollBar() };
            // Negative when the target starts before the visible part; the end offset below is
            // positive when it runs past it. For a target 400 high at the top of a view 300 high,
            // the first pass scrolls by 100, the second finds a start offset of -100 and scrolls
            // back to the beginning.
            const int startOffset[2] = { inView.left() - view.left(), inView.top() - view.top() };
            const int endOffset[2] = { inView.x() + inView.width() - (view.x() + view.width()),
                inView.y() + inView.height() - (view.y() + view.height()) };
            int from[2];
            int to[2];
            for (int axis = 0; axis < 2; ++axis) {
                from[axis] = bars[axis]->value();
                int delta = 0;
                if (toEnd && endOffset[axis] > 0)
                    delta = endOffset[axis];
                if (!toEnd && startOffset[axis] < 0)
                    delta = startOffset[axis];
                // The offset is added straight to the scroll bar's value and held within its
                // range, so a target near the content's edge goes as far as the bar allows.
                to[axis]
                    = std::clamp(from[axis] + delta, bars[axis]->minimum(), bars[axis]->maximum());
            }
            // Nothing to move in this area, so no time is spent animating it.
            if (from[0] == to[0] && from[1] == to[1])
                continue;
            QPointer<QAbstractScrollArea> guard = area;
            const auto start = Scheduler::current().now();
            const auto total = std::chrono::duration_cast<Scheduler::Microseconds>(revealPass);
            for (;;) {
                co_await Scheduler::current().delay(layerFrameStep);
                // Anything may have been destroyed during the wait. The guarded area is also the
                // widget the outer loop climbs from, so going on without it would follow a
                // dangling pointer.
                if (alive.expired() || !guard || !target)
                    co_return;
                // Progress is the share of the pass's time gone by, capped at 1, so the last step
                // sets exactly the end value before the loop stops.
                const double t = std::min(
                    1.0, double((Scheduler::current().now() - start).count()) / total.count());
                const double eased = Curves::easeInOut.transform(t);
                for (int axis = 0; axis < 2; ++axis)
                    bars[axis]->setValue(int(std::lround(lerpDouble(from[axis], to[axis], eased))));
                if (t >= 1.0)
                    break;
            }
        }
    }
}

// Records the target's settled rectangle and keeps checking it on a timer. Called once the target
// has held still for a frame.
void TutorialLayer::watchTarget(const QString& id, const QRect& rect)
{
    const auto& state = container().read(tutorialGuidanceProvider);
    if (!state)
        return;
    const bool newStep = !m_watched || m_watched->stepIndex != state->index;
    const bool changed = newStep || m_watched->rect != rect;
    // A new step gets a fresh window, and one new chance, for scrolling its target back into view.
    if (newStep) {
        m_watchStart = Scheduler::current().now();
        m_reRevealed = false;
    }
    m_watched = Watched { state->index, id, rect };
    // The docked panel was placed before this rectangle was known; another refresh lets it move
    // clear of the target. An unchanged rectangle asks for nothing, which ends the cycle.
    if (changed)
        requestRefresh();
    if (!m_watchTimer.isActive()) {
        const std::weak_ptr<bool> alive = m_alive;
        m_watchTimer = Scheduler::current().periodic(watchInterval, [this, alive] {
            if (!alive.expired())
                onWatchTick();
        });
    }
}

void TutorialLayer::onWatchTick()
{
    const auto& state = container().read(tutorialGuidanceProvider);
    // With the highlight gone or the step changed there is nothing to watch. The timer stops here,
    // and watchTarget() starts it again for the next target.
    if (!m_screen || !m_watched || !state || !state->isActive() || state->hideHighlight
        || state->index != m_watched->stepIndex) {
        m_watchTimer.cancel();
        m_watched.reset();
        requestRefresh();
        return;
    }
    const auto rect = tutorial_targets::resolveTargetRect(m_screen, m_watched->id);
    // Also true when the target can no longer be resolved, so a target that disappears loses its
    // highlight on the refresh.
    if (rect != std::optional(m_watched->rect))
        requestRefresh();
    keepTargetInView(m_watched->id);
}

// Scrolls a target back once if it gets clipped soon after its step began, for example when a late
// layout pushes it out. After reRevealWindow, or after that one time, the scroll position is left
// to the user.
void TutorialLayer::keepTargetInView(const QString& id)
{
    if (!m_watchStart || m_reRevealed || m_revealing || m_lastRevealedId != id)
        return;
    const auto since = Scheduler::current().now() - *m_watchStart;
    if (since > std::chrono::duration_cast<Scheduler::Microseconds>(reRevealWindow))
        return;
    QWidget* first = tutorial_targets::firstTargetWidget(m_screen, id);
    const auto target = tutorial_targets::spotlightTargetOf(first, m_screen);
    if (!target || !target->isClipped())
        return;
    m_reRevealed = true;
    // Forgetting the id is what makes the next refresh queue reveal() again.
    m_lastRevealedId.reset();
    requestRefresh();
}

void TutorialLayer::placeDockedPanel()
{
    const auto& state = container().read(tutorialGuidanceProvider);
    // The floating guidance stands in for the docked one while it exists.
    const bool shown
        = state && state->isActive() && state->current() && !m_dockedHidden && !m_floating;
    m_panel->setVisible(shown);
    if (!shown) {
        // The next time it appears, the panel jumps to its place instead of sliding in from an old
        // one.
        m_dockedPlaced = false;
        return;
    }
    const guidance_placement::Slot s = slot();
    const int height = this->height();
    // Uses the height measured on an earlier pass, as the limit for this pass must be known before
    // measuring. A new height is stored below and asks for another refresh.
    const QRect defaultSlot(
        s.left, height - s.restingBottom - m_naturalHeight, s.width, m_naturalHeight);
    std::optional<QRect> target;
    // A rectangle left over from the previous step must not push the panel away.
    if (m_watched && m_watched->stepIndex == state->index)
        target = m_watched->rect;
    const QMargins insets = m_host.insets ? m_host.insets() : QMargins();
    const auto placement = guidance_placement::clearOfTarget(defaultSlot, height, target, insets);

    const std::optional<int> limit = placement ? placement->maxHeight : std::nullopt;
    m_panel->setAvailableHeight(limit);
    const int natural = m_panel->naturalHeight(s.width);
    // A cut panel cannot tell its natural height; small changes are ignored so that measuring
    // never loops.
    if (natural > 0 && (!limit || natural < *limit - 1)
        && std::abs(natural - m_naturalHeight) > 1) {
        // With a limit of 200, a measured 200 may be the cut height and is not stored, while 150
        // is. A change from 150 to 151 is ignored.
        m_naturalHeight = natural;
        requestRefresh();
    }
    const int panelHeight = limit ? std::min(natural, *limit) : natural;
    int top = height - s.restingBottom - panelHeight;
    if (placement && placement->top)
        top = *placement->top;
    else if (placement && placement->bottom)
        top = height - *placement->bottom - panelHeight;
    // The panel stands on its bottom edge: a card that grows or shrinks keeps its bottom where
    // it is and only a new resting place is moved to.
    const QPoint at(s.left, height - top - panelHeight);
    // Goes straight to its place when it has to clear a target or has just appeared; moves between
    // resting places are animated.
    if (placement || !m_dockedPlaced)
        m_dockedAt.jumpTo(at);
    else
        m_dockedAt.animateTo(at);
    m_dockedPlaced = true;
    // Uses the position the animation is at now but the final size; the change listener set in the
    // constructor moves the panel the rest of the way.
    m_panel->setGeometry(QRect(dockedTopLeft(panelHeight),
        QSize(m_panel->preferredWidth(s.width), std::max(0, panelHeight))));
    stackGuidance();
}

QPoint TutorialLayer::dockedTopLeft(int panelHeight) const
{
    // Turns the stored bottom distance back into a top. With height 800 and distance 100, a panel
    // 200 high gets top 500; grown to 260 it gets 440, and its bottom stays at 700.
    const QPoint at = m_dockedAt.value();
    return { at.x(), height() - at.y() - panelHeight };
}

void TutorialLayer::showFloatingGuidance(FloatingOptions options)
{
    // One floating panel at a time: a second request is ignored, also while the first still waits
    // for its frame.
    if (m_floating || m_floatingPending)
        return;
    m_floatingPending = true;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, options = std::move(options)] {
        if (alive.expired())
            return;
        m_floatingPending = false;
        if (m_floating || !m_screen)
            return;
        m_floatingOptions = options;
        // Slot and window height are taken once, when the panel appears, and later placements go
        // on using them.
        m_floatingSlot = slot();
        m_floatingWindowHeight = height();
        // Made a sibling of the layer, because the layer lets the pointer through to what is
        // beneath, its children included, and the panel's buttons need it.
        m_floating = new TutorialGuidancePanel(container(), parentWidget() ? parentWidget() : this);
        m_floating->setObjectName(QStringLiteral("tutorial_floating_guidance"));
        m_floating->setOpenLocation(m_host.openLocation);
        m_floating->setGuidance(
            container().read(tutorialGuidanceProvider), metPreconditions(container()));
        m_floating->show();
        placeFloatingGuidance();
        // Now that m_floating is set, this hides the docked panel.
        placeDockedPanel();
        if (options.follow) {
            // Follows things that move without any provider changing, such as a sheet sliding in.
            m_followTimer = Scheduler::current().periodic(layerFrameStep, [this, alive] {
                if (!alive.expired())
                    placeFloatingGuidance();
            });
        }
    });
}

void TutorialLayer::removeFloatingGuidance()
{
    m_floatingPending = false;
    m_followTimer.cancel();
    m_floatingOptions.reset();
    if (!m_floating)
        return;
    m_floating->hide();
    // Deletion is put off, so this may be called from within one of the panel's own events.
    m_floating->deleteLater();
    // Cleared before the docked panel is placed, which stays hidden as long as a floating one
    // exists.
    m_floating = nullptr;
    placeDockedPanel();
}

// Does nothing without a floating panel, so refresh() and the follow timer can call it freely.
void TutorialLayer::placeFloatingGuidance()
{
    if (!m_floating || !m_floatingOptions)
        return;
    const auto& state = container().read(tutorialGuidanceProvider);
    const bool shown = state && state->isActive() && state->current()
        && (!state->hideHighlight || m_floatingOptions->showWhileHighlightHidden);
    m_floating->setVisible(shown);
    if (!shown)
        return;
    guidance_placement::Slot s = m_floatingSlot;
    if (m_floatingOptions->endBefore) {
        // Narrower beside the window, as long as the card stays readable.
        constexpr int gap = 12;
        constexpr int leastWidth = 240;
        if (const std::optional<int> edge = m_floatingOptions->endBefore()) {
            // With the slot's left at 20 and an edge at 400, room is 368 and caps the width. With
            // an edge at 260 it is 228, below the least width, so the slot keeps its own width.
            const int room = *edge - gap - s.left;
            if (room >= leastWidth)
                s.width = std::min(s.width, room);
        }
    }
    std::optional<QRect> clear;
    if (m_floatingOptions->keepClearOf) {
        clear = m_floatingOptions->keepClearOf();
        // The rectangle may appear with the next layout.
        if (!clear)
            requestRefresh();
    }
    const QMargins insets = m_host.insets ? m_host.insets() : QMargins();
    const auto placement
        = guidance_placement::floatingPlacement(s, m_floatingWindowHeight, clear, insets);
    m_floating->setAvailableHeight(placement.maxHeight);
    const int natural = m_floating->naturalHeight(s.width);
    const int panelHeight = placement.maxHeight ? std::min(natural, *placement.maxHeight) : natural;
    // A placement without a top is measured from the bottom edge, at distance 0 if it names none.
    const int top
        = placement.top ? *placement.top : height() - placement.bottom.value_or(0) - panelHeight;
    m_floating->setGeometry(
        s.left, top, m_floating->preferredWidth(s.width), std::max(0, panelHeight));
    stackGuidance();
}

// Raised above the layer's other children, while both guidance panels stay above the layer as a
// whole.
void TutorialLayer::insertBelowFloating(QWidget* overlay)
{
    overlay->setGeometry(rect());
    overlay->show();
    overlay->raise();
    stackGuidance();
}

// Cuts one hole round all usable targets together and returns it, grown, in this layer's
// coordinates. With none usable it returns nothing and leaves a spotlight already in the slot as
// it was.
std::optional<QRect> TutorialLayer::showSpotlight(
    const QString& slot, const QList<QWidget*>& targets, int grow)
{
    if (!m_screen)
        return std::nullopt;
    std::optional<QRect> hole;
    for (QWidget* target : targets) {
        if (!target || !target->isVisible() || target->width() <= 0 || target->height() <= 0)
            continue;
        // Targets may live in a sheet or popup of their own: place them by global position.
        const QRect box(mapFromGlobal(target->mapToGlobal(QPoint(0, 0))), target->size());
        hole = guidance_placement::unite(hole, box);
    }
    if (!hole)
        return std::nullopt;
    // Grows on all four sides: 100 by 40 with a grow of 6 becomes 112 by 52.
    const QRect grown = hole->adjusted(-grow, -grow, grow, grow);
    showSpotlightHole(slot, grown);
    return grown;
}

void TutorialLayer::showSpotlightHole(const QString& slot, const QRect& hole, QWidget* over)
{
    // A slot holds one veil, so the earlier spotlight or dim goes first, its window veil included.
    removeSpotlight(slot);
    auto* veil = new Veil(this);
    veil->setObjectName(QStringLiteral("tutorial_spotlight:") + slot);
    veil->setHole(QRectF(hole), false);
    m_spotlights[slot] = veil;
    insertBelowFloating(veil);
    veilWindowOf(slot, over, hole);
}

void TutorialLayer::showDim(const QString& slot, QWidget* over)
{
    removeSpotlight(slot);
    auto* veil = new Veil(this);
    veil->setObjectName(QStringLiteral("tutorial_dim:") + slot);
    m_spotlights[slot] = veil;
    insertBelowFloating(veil);
    veilWindowOf(slot, over, std::nullopt);
}

// Finds the top widget of a sheet or page shown beside the screen in the same window. Null when
// `over` belongs to the screen or is a window with no parent.
QWidget* TutorialLayer::routeAbove(QWidget* over) const
{
    const QWidget* screen = parentWidget();
    if (!screen || over == screen || screen->isAncestorOf(over))
        return nullptr;
    // The widget holding `over` that stands beside the screen's own ancestors.
    QWidget* up = over;
    // Climbs until the parent also contains the screen. If a stack holds both the screen and a
    // route, and `over` lies deep in the route, the climb stops at the route.
    while (up->parentWidget() && !up->parentWidget()->isAncestorOf(screen))
        up = up->parentWidget();
    return up->parentWidget() ? up : nullptr;
}

void TutorialLayer::veilWindowOf(const QString& slot, QWidget* over, std::optional<QRect> hole)
{
    // A dialog is a window above the screen's: a veil in the screen's window lies under it.
    // So does a sheet the window shows above the screen: a veil over the sheet itself goes
    // into its route.
    QWidget* top = over ? over->window() : nullptr;
    QRect area = top ? top->rect() : QRect();
    // In the same window the veil goes into the route holding `over`. If there is none, the
    // layer's own veil already covers it and no second one is made.
    if (top && top == window()) {
        top = routeAbove(over);
        // The veil covers the route's own content (the whole sheet, its handle too), not the
        // route's scrim over the rest.
        QWidget* content = over;
        while (top && content->parentWidget() && content->parentWidget() != top)
            content = content->parentWidget();
        if (top)
            area = content->geometry();
    }
    if (!top || top == window())
        return;
    auto* veil = new Veil(top);
    veil->setObjectName(QStringLiteral("tutorial_window_veil:") + slot);
    veil->setGeometry(area);
    // The hole is given in layer coordinates and converted through global ones. The veil needs its
    // geometry first, since the conversion depends on where it lies.
    if (hole)
        veil->setHole(
            QRectF(QRect(veil->mapFromGlobal(mapToGlobal(hole->topLeft())), hole->size())), false);
    veil->show();
    veil->raise();
    m_windowSpotlights[slot] = veil;
}

// Null too when the window or route was destroyed and took its veil along, even though the slot
// still has an entry.
QWidget* TutorialLayer::windowSpotlight(const QString& slot) const
{
    const auto found = m_windowSpotlights.find(slot);
    return found == m_windowSpotlights.end() ? nullptr : found->second.data();
}

void TutorialLayer::removeSpotlight(const QString& slot)
{
    if (const auto over = m_windowSpotlights.find(slot); over != m_windowSpotlights.end()) {
        // The veil belongs to the other window or route and may have been deleted with it; its
        // entry is removed either way.
        if (over->second) {
            over->second->hide();
            over->second->deleteLater();
        }
        m_windowSpotlights.erase(over);
    }
    const auto found = m_spotlights.find(slot);
    if (found == m_spotlights.end())
        return;
    found->second->hide();
    found->second->deleteLater();
    m_spotlights.erase(found);
}

QWidget* TutorialLayer::spotlight(const QString& slot) const
{
    const auto found = m_spotlights.find(slot);
    return found == m_spotlights.end() ? nullptr : found->second;
}

// The area to keep clear for the sheet, in layer coordinates and across the full width: from 48
// above its content down to the bottom edge. With a height of 800 and content at 500, it starts at
// 452 and is 348 high.
std::optional<QRect> TutorialLayer::tempoSheetRect() const
{
    if (!m_screen)
        return std::nullopt;
    for (QWidget* content :
        m_screen->window()->findChildren<QWidget*>(FrameDurationSheet::contentKey)) {
        if (!content->isVisible() || content->height() <= 0)
            continue;
        const int top = mapFromGlobal(content->mapToGlobal(QPoint(0, 0))).y();
        return QRect(0, top - 48, width(), height() - (top - 48));
    }
    return std::nullopt;
}

// Swaps the docked panel for a floating one that keeps above the sheet while it is open, and swaps
// back when it closes. Does nothing if there is no guidance.
void TutorialLayer::onTempoSheet(bool open)
{
    const auto& state = container().read(tutorialGuidanceProvider);
    if (!state)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, open] {
        if (alive.expired())
            return;
        // Also on opening, because showFloatingGuidance() ignores a request while a floating panel
        // exists.
        removeFloatingGuidance();
        auto guidance = container().notifier(tutorialGuidanceProvider);
        if (open) {
            guidance->dismissHighlight();
            m_dockedHidden = true;
            FloatingOptions options;
            options.keepClearOf = [this] { return tempoSheetRect(); };
            options.follow = true;
            // The highlight has just been dismissed, and without this option
            // placeFloatingGuidance() would hide the panel together with it.
            options.showWhileHighlightHidden = true;
            showFloatingGuidance(std::move(options));
        } else {
            m_dockedHidden = false;
            guidance->restoreHighlight();
        }
        // Places everything again with the new m_dockedHidden; removing the floating panel above
        // placed the docked one while the old value still held.
        refresh();
    });
}

// Moves the stage up, once, if the guidance panel would cover its objects. Panel, canvas and
// object points may not be ready on the first frames, so it tries again each frame, up to attempt
// 20.
void TutorialLayer::liftStageClearOfGuidance(int attempt)
{
    if (!m_screen || m_stageLifted)
        return;
    std::optional<double> lift;
    QWidget* canvas = tutorial_targets::firstTargetWidget(m_screen, fieldCanvasId);
    const auto points = m_host.objectCanvasPoints ? m_host.objectCanvasPoints() : std::nullopt;
    if (canvas && m_panel->isVisible() && m_panel->height() > 0 && points) {
        const QRect panel(
            canvas->mapFromGlobal(m_panel->mapToGlobal(QPoint(0, 0))), m_panel->size());
        if (!panel.isEmpty())
            lift = guidance_placement::stageLift(*points, panel.top());
    }
    if (lift) {
        // A lift of zero also settles it: the objects were measured and need no move, so no more
        // tries follow.
        m_stageLifted = true;
        if (*lift > 0.0 && m_host.liftStage)
            m_host.liftStage(*lift);
        return;
    }
    if (attempt >= 20)
        return;
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive, attempt] {
        if (!alive.expired())
            liftStageClearOfGuidance(attempt + 1);
    });
}

} // namespace velmora

namespace velmora {

// A restored viewport is kept and at most lifted clear of the panel; otherwise the host fits the
// field into view. Without the host's callbacks nothing happens.
void TutorialLayer::prepareStage()
{
    if (m_host.viewportRestored && m_host.viewportRestored())
        liftStageClearOfGuidance();
    else if (m_host.fitField)
        m_host.fitField();
}

} // namespace velmora
