/*
 * Guides a tutorial's user through the branch view by lighting up a chip or frame on the tutorial
 * layer and showing a floating card, following the tutorial's current step. Opening the view
 * through toggleBranchView starts a delayed look at that step, which leads to the chip spotlight,
 * the frame spotlight or a plain card. From then on a subscription to the tutorial state moves or
 * clears what is shown as steps change. One watch serves both spotlights, so starting the frame's
 * watch replaces the chip's. Closing the view cancels the timers and takes everything down before
 * the tutorial is told of it.
 */
#include "presentation/widgets/tutorial/branch_view_guidance.h"

#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/widget_lookup.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {
// Compared with the tutorial id given at construction, while the two constants below are compared
// with step ids.
const QString lesson = QStringLiteral("advanced_views");
const QString exploreBranches = QStringLiteral("explore_branches");
const QString switchBranchFrame = QStringLiteral("switch_branch_frame");
// How far a spotlight's hole reaches past its target on every side.
constexpr int spotlightGrow = 6;
} // namespace

// The screen and layer may be null and are tested before use. Without a tutorial id, opening the
// view still reaches the layer and the hook but starts no guidance.
BranchViewGuidance::BranchViewGuidance(state::ProviderContainer& container, QWidget* screen,
    TutorialLayer* layer, std::optional<QString> tutorialId,
    std::function<void(bool open)> setBranchView)
    : m_container(&container)
    , m_screen(screen)
    , m_layer(layer)
    , m_tutorialId(std::move(tutorialId))
    , m_setBranchView(std::move(setBranchView))
{
}

BranchViewGuidance::~BranchViewGuidance()
{
    *m_alive = false;
    m_openingTimer.cancel();
    m_frameTimer.cancel();
    removeChipSpotlight();
    removeFrameSpotlight();
    removeFloating();
}

// Gives nothing both when no tutorial state exists and when the lesson is completed, so callers
// treat the two alike.
std::optional<QString> BranchViewGuidance::currentStepId() const
{
    const auto& state = m_container->read(tutorialGuidanceProvider);
    // A completed lesson guides no more, though it still shows its last step's card.
    const TutorialStepDefinition* step
        = state && !state->isCompleted() ? state->current() : nullptr;
    if (!step)
        return std::nullopt;
    return step->id;
}

// The first visible view with a non-empty rectangle for the key wins. The rectangle is in that
// view's own coordinates, so it is returned together with the view.
std::optional<BranchViewGuidance::Target> BranchViewGuidance::target(const QString& key) const
{
    // The view paints its chips and tiles on one canvas: it alone knows where a part stands.
    if (!m_screen)
        return std::nullopt;
    for (TimelineBranchView* view : findWidgets<TimelineBranchView>(m_screen)) {
        if (!view->isVisible())
            continue;
        if (const std::optional<QRect> rect = view->tutorialTargetRect(key);
            rect && !rect->isEmpty())
            return Target { view, *rect };
    }
    return std::nullopt;
}

// Returns false, with nothing drawn, when the layer or the target is absent. Callers then leave
// their flags and the current watch as they were.
bool BranchViewGuidance::spotlight(const QString& slot, const QString& key)
{
    const std::optional<Target> part = target(key);
    if (!m_layer || !part)
        return false;
    // Going through global coordinates works even if neither widget is an ancestor of the other.
    // Only the corner is mapped; the size carries over unchanged.
    const QRect onLayer(
        m_layer->mapFromGlobal(part->view->mapToGlobal(part->rect.topLeft())), part->rect.size());
    // A 40 by 20 target at (100, 50) gets a 52 by 32 hole at (94, 44).
    m_layer->showSpotlightHole(
        slot, onLayer.adjusted(-spotlightGrow, -spotlightGrow, spotlightGrow, spotlightGrow));
    return true;
}

void BranchViewGuidance::showFloating()
{
    if (m_layer)
        m_layer->showFloatingGuidance();
}

void BranchViewGuidance::removeFloating()
{
    if (m_layer)
        m_layer->removeFloatingGuidance();
}

// The layer hears of the change first and the hook last, in both directions. Guidance starts only
// for the one lesson, but closing cleans up and reports to the tutorial whatever the lesson is.
void BranchViewGuidance::toggleBranchView(bool open)
{
    m_open = open;
    if (m_layer)
        m_layer->setBranchViewOpen(open);
    if (open) {
        if (m_tutorialId == lesson) {
            m_guidanceFloating = true;
            const std::weak_ptr<bool> alive = m_alive;
            m_openingTimer = Scheduler::current().singleShot(openingDelay, [this, alive] {
                if (!alive.expired())
                    openingGuidance();
            });
        }
    } else {
        // Cancelled before the removals, so that no pending timer puts guidance back on a closed
        // view.
        m_openingTimer.cancel();
        m_frameTimer.cancel();
        removeChipSpotlight();
        removeFrameSpotlight();
        removeFloating();
        endSpotlightWatch();
        stopStepListener();
        m_guidanceFloating = false;
        // Comes after both listeners have stopped: a step change caused by this call must not draw
        // guidance again.
        m_container->notifier(tutorialGuidanceProvider)
            ->checkAutoAdvance(AutoAdvanceCondition::branchViewClosed);
    }
    if (m_setBranchView)
        m_setBranchView(open);
}

// Runs after the opening delay, so it checks again that the view is still open. Having no current
// step falls into the last case, the plain card with a step listener.
void BranchViewGuidance::openingGuidance()
{
    if (!m_screen || !m_open)
        return;
    const std::optional<QString> step = currentStepId();
    if (step == exploreBranches) {
        scrollToAndShowChipSpotlight();
    } else if (step == switchBranchFrame) {
        showFrameSpotlight();
    } else {
        showFloating();
        startStepListener();
    }
}

// The direct call only records the present step as the baseline, since the first call after a
// reset draws nothing. Later state changes are then compared with it.
void BranchViewGuidance::startStepListener()
{
    stopStepListener();
    handleStep(currentStepId());
    m_stepWatch = m_container->listen(
        tutorialGuidanceProvider, [this](const auto&, const std::optional<TutorialGuidanceState>&) {
            handleStep(currentStepId());
        });
}

void BranchViewGuidance::stopStepListener()
{
    if (m_stepWatch)
        m_stepWatch->close();
    m_stepWatch.reset();
    m_lastStepId.reset();
}

// State changes that keep the step are ignored, so the card is not taken down and placed again for
// each of them.
void BranchViewGuidance::handleStep(const std::optional<QString>& stepId)
{
    if (m_lastStepId && *m_lastStepId == stepId)
        return;
    const bool first = !m_lastStepId;
    m_lastStepId = stepId;
    if (first)
        return;
    removeFrameSpotlight();
    // Placed afresh for the new step.
    removeFloating();
    if (m_open && m_guidanceFloating)
        showFloating();
}

// Brings the chip into view before lighting it, because the hole is placed once from the chip's
// position at that moment.
void BranchViewGuidance::scrollToAndShowChipSpotlight()
{
    const std::optional<Target> chip = target(TimelineBranchView::altBranchChipKey);
    if (!chip) {
        showChipSpotlight();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    // Waits for the frame to finish, then showChipSpotlight looks the chip up again, so the hole
    // uses its position after scrolling.
    const auto spotlightAfterFrame = [this, alive] {
        Scheduler::current().addPostFrameCallback([this, alive] {
            if (!alive.expired())
                showChipSpotlight();
        });
    };
    QScrollArea* area = chip->view->scroller();
    if (area && area->widget()) {
        // The chip at 0.8 of the viewport, scrolled there over 300 ms; the spotlight follows
        // once it has arrived.
        const QPoint at = area->widget()->mapFrom(chip->view, chip->rect.topLeft());
        // Guarded because the bar may be destroyed while the animation runs; the callback then
        // stops without a spotlight.
        const QPointer<QScrollBar> bar = area->horizontalScrollBar();
        // With a viewport 400 wide and a chip 100 wide at x 900, the target is 900 - 240 = 660,
        // leaving the chip 240 from the left edge. Clamping keeps it within the bar's range, and
        // if the bar already stands there no animation is needed.
        const int target
            = std::clamp(at.x() - int(0.8 * (area->viewport()->width() - chip->rect.width())),
                bar->minimum(), bar->maximum());
        if (target != bar->value()) {
            m_chipScroll.onChanged([this, bar, spotlightAfterFrame] {
                if (!bar)
                    return;
                bar->setValue(m_chipScroll.value());
                if (!m_chipScroll.isAnimating())
                    spotlightAfterFrame();
            });
            m_chipScroll.animate(bar->value(), target);
            return;
        }
    }
    spotlightAfterFrame();
}

// The watch starts only once the chip is lit. Moving on to the frame step swaps spotlights after a
// delay; a step outside these two clears everything and turns floating guidance off.
void BranchViewGuidance::showChipSpotlight()
{
    if (!spotlight(chipSlot, TimelineBranchView::altBranchChipKey))
        return;
    m_chipShown = true;
    publishSpotlight();
    showFloating();
    watchSpotlight([this](const std::optional<QString>& step) {
        if (step == switchBranchFrame && !m_frameShown) {
            removeChipSpotlight();
            removeFloating();
            const std::weak_ptr<bool> alive = m_alive;
            m_frameTimer = Scheduler::current().singleShot(frameSpotlightDelay, [this, alive] {
                if (!alive.expired() && m_screen)
                    showFrameSpotlight();
            });
        } else if (step == exploreBranches || step == switchBranchFrame) {
        } else {
            removeChipSpotlight();
            removeFrameSpotlight();
            removeFloating();
            endSpotlightWatch();
            m_guidanceFloating = false;
        }
    });
}

// On success its watch replaces the chip's. When the step moves on, the spotlight goes, and the
// card is placed again if the view is open and guidance is still floating.
void BranchViewGuidance::showFrameSpotlight()
{
    if (!spotlight(frameSlot, TimelineBranchView::altBranchFirstFrameKey))
        return;
    m_frameShown = true;
    publishSpotlight();
    showFloating();
    watchSpotlight([this](const std::optional<QString>& step) {
        if (step == switchBranchFrame)
            return;
        removeFrameSpotlight();
        removeFloating();
        endSpotlightWatch();
        if (m_open && m_guidanceFloating)
            showFloating();
    });
}

void BranchViewGuidance::removeChipSpotlight()
{
    m_chipShown = false;
    publishSpotlight();
    if (m_layer)
        m_layer->removeSpotlight(chipSlot);
}

void BranchViewGuidance::removeFrameSpotlight()
{
    m_frameShown = false;
    publishSpotlight();
    if (m_layer)
        m_layer->removeSpotlight(frameSlot);
}

// Publishes one flag for both spotlights, and only when it changes: removing one while the other
// is shown sends nothing.
void BranchViewGuidance::publishSpotlight()
{
    const bool shown = m_chipShown || m_frameShown;
    if (shown == m_spotlightPublished)
        return;
    m_spotlightPublished = shown;
    // The destructor reaches this through the removals, and an exception leaving a destructor
    // would end the program. The flag is already recorded, so a failed publish is not repeated for
    // the same value.
    try {
        m_container->notifier(branchSpotlightShownProvider)->setState(shown);
    } catch (const std::exception&) {
    }
}

// Ends the previous watch first, so at most one step handler is active. The handler runs on later
// state changes, not at once for the present step.
void BranchViewGuidance::watchSpotlight(std::function<void(const std::optional<QString>&)> onStep)
{
    endSpotlightWatch();
    const std::weak_ptr<bool> alive = m_alive;
    m_spotWatch = m_container->listen(tutorialGuidanceProvider,
        [this, alive, onStep = std::move(onStep)](
            const auto&, const std::optional<TutorialGuidanceState>&) {
            if (alive.expired())
                return;
            // The handler may end this very watch: run a copy.
            const auto handler = onStep;
            handler(currentStepId());
        });
}

void BranchViewGuidance::endSpotlightWatch()
{
    if (m_spotWatch)
        m_spotWatch->close();
    m_spotWatch.reset();
}

} // namespace velmora
