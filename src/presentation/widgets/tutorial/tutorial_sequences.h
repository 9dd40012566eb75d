#pragma once

#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include <QStringList>

namespace velmora {

// The built-in lessons: eleven tutorials with every step, the texts in the current language.
// The step table is constant; each call builds the steps afresh so the texts follow the
// language. Any thread that may read the text tables.
class TutorialSequences final : public TutorialCatalogue {
public:
    // The lesson ids in catalogue order.
    static const QStringList& tutorialIds();
    // The steps of `tutorialId`; empty for any other id.
    static std::vector<TutorialStepDefinition> forTutorial(const QString& tutorialId);

    std::vector<TutorialStepDefinition> stepsOf(const QString& tutorialId) const override
    {
        return forTutorial(tutorialId);
    }
};

// Registers the lessons and routes the editor's reports ("objectCreated", with the value and
// object the report carries) to the running lesson, so a lesson opened in the editor starts
// and advances. Called once at start-up. UI thread.
void installEditorLessons(state::ProviderContainer& container);

} // namespace velmora
