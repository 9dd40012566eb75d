#include "presentation/widgets/tutorial/branch_view_guidance.h"

#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

namespace {
const QString lesson = QStringLiteral("advanced_views");
const QString exploreBranches = QStringLiteral("explore_branches");
const QString switchBranchFrame = QStringLiteral("switch_branch_frame");
const QString chipName = QStringLiteral("alt_branch_chip");
const QString frameName = QStringLiteral("alt_branch_first_frame");
} // namespace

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

QWidget* BranchViewGuidance::named(const QString& name) const
{
    return tutorial_targets::firstTargetWidget(m_screen, name);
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
        m_openingTimer.cancel();
        m_frameTimer.cancel();
        removeChipSpotlight();
        removeFrameSpotlight();
        removeFloating();
        endSpotlightWatch();
        stopStepListener();
        m_guidanceFloating = false;
        m_container->notifier(tutorialGuidanceProvider)
            ->checkAutoAdvance(AutoAdvanceCondition::branchViewClosed);
    }
    if (m_setBranchView)
        m_setBranchView(open);
}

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

void BranchViewGuidance::scrollToAndShowChipSpotlight()
{
    QWidget* chip = named(chipName);
    if (!chip) {
        showChipSpotlight();
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    const auto spotlightAfterFrame = [this, alive] {
        Scheduler::current().addPostFrameCallback([this, alive] {
            if (!alive.expired())
                showChipSpotlight();
        });
    };
    for (QWidget* up = chip->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = dynamic_cast<QScrollArea*>(up)) {
            // The chip at 0.8 of the viewport, scrolled there over 300 ms; the spotlight follows
            // once it has arrived.
            const QPoint at = chip->mapTo(area->widget(), QPoint(0, 0));
            const QPointer<QScrollBar> bar = area->horizontalScrollBar();
            const int target
                = std::clamp(at.x() - int(0.8 * (area->viewport()->width() - chip->width())),
                    bar->minimum(), bar->maximum());
            if (target == bar->value())
                break;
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

void BranchViewGuidance::showChipSpotlight()
{
    QWidget* chip = named(chipName);
    if (!m_screen || !m_layer || !chip)
        return;
    if (!m_layer->showSpotlight(chipSlot, { chip }))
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

void BranchViewGuidance::showFrameSpotlight()
{
    QWidget* frame = named(frameName);
    if (!m_screen || !m_layer || !frame)
        return;
    if (!m_layer->showSpotlight(frameSlot, { frame }))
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

void BranchViewGuidance::publishSpotlight()
{
    const bool shown = m_chipShown || m_frameShown;
    if (shown == m_spotlightPublished)
        return;
    m_spotlightPublished = shown;
    try {
        m_container->notifier(branchSpotlightShownProvider)->setState(shown);
    } catch (const std::exception&) {
    }
}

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
