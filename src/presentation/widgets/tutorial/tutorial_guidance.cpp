#include "presentation/widgets/tutorial/tutorial_guidance.h"

namespace velmora {

const state::NotifierProvider<TutorialGuidance> tutorialGuidanceProvider { state::Lifetime::kept };

const TutorialStepDefinition* TutorialGuidanceState::current() const
{
    if (!steps || index < 0 || index >= stepCount())
        return nullptr;
    return &(*steps)[size_t(index)];
}

void TutorialGuidance::startGuidance(
    const QString& tutorialId, std::vector<TutorialStepDefinition> steps)
{
    if (steps.empty())
        return;
    TutorialGuidanceState next;
    next.tutorialId = tutorialId;
    next.steps = std::make_shared<const std::vector<TutorialStepDefinition>>(std::move(steps));
    setState(std::move(next));
}

void TutorialGuidance::startGuidance(const QString& tutorialId)
{
    if (const auto catalogue = ref().read(tutorialCatalogueProvider))
        startGuidance(tutorialId, catalogue->stepsOf(tutorialId));
}

void TutorialGuidance::checkAutoAdvance(AutoAdvanceCondition condition,
    const std::optional<QString>& value, const std::optional<QString>& objectId, bool fromWatcher)
{
    (void)fromWatcher;
    const auto& now = state();
    if (!now || !now->isActive() || now->isCompleted())
        return;
    TutorialGuidanceState next = *now;
    if (objectId) {
        if (condition == AutoAdvanceCondition::objectCreated)
            next.lastCreatedObjectId = objectId;
        if (condition == AutoAdvanceCondition::objectSelected)
            next.lastSelectedObjectId = objectId;
    }
    const TutorialStepDefinition* step = next.current();
    if (step && step->autoAdvance == condition
        && (!step->expectedValue || step->expectedValue == value)) {
        ++next.index;
        next.hideHighlight = false;
    }
    setState(std::move(next));
}

void TutorialGuidance::reportToolPicked(const QString& toolId)
{
    checkAutoAdvance(AutoAdvanceCondition::toolSelected, toolId);
}

void TutorialGuidance::nextStep()
{
    const auto& now = state();
    if (!now || now->isCompleted())
        return;
    TutorialGuidanceState next = *now;
    ++next.index;
    next.hideHighlight = false;
    setState(std::move(next));
}

void TutorialGuidance::dismissHighlight()
{
    setHighlightHidden(true);
}

void TutorialGuidance::restoreHighlight()
{
    setHighlightHidden(false);
}

void TutorialGuidance::setHighlightHidden(bool hidden)
{
    const auto& now = state();
    if (!now || !now->isActive())
        return;
    TutorialGuidanceState next = *now;
    next.hideHighlight = hidden;
    setState(std::move(next));
}

void TutorialGuidance::dismiss()
{
    const auto& now = state();
    if (!now)
        return;
    TutorialGuidanceState next = *now;
    next.dismissed = true;
    setState(std::move(next));
}

void TutorialGuidance::stop()
{
    setState(std::nullopt);
}

} // namespace velmora
