#include "presentation/widgets/tutorial/editor_lesson_start.h"

#include "core/async/scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <memory>

namespace velmora {

namespace {

// The second layout after the ready report: the targets the first step points at are placed.
void afterTwoFrames(std::function<void()> step)
{
    Scheduler::current().addPostFrameCallback([step = std::move(step)]() mutable {
        Scheduler::current().addPostFrameCallback(std::move(step));
    });
}

} // namespace

void startEditorLesson(
    state::ProviderContainer& container, QString tutorialId, std::function<bool()> stillHere)
{
    afterTwoFrames([&container, tutorialId = std::move(tutorialId), stillHere] {
        if (stillHere && !stillHere())
            return;
        const auto& running = container.read(tutorialGuidanceProvider);
        if (running && running->tutorialId == tutorialId)
            return;
        container.notifier(tutorialGuidanceProvider)->startGuidance(tutorialId);
    });
}

} // namespace velmora
