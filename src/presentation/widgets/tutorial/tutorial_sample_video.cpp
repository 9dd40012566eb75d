/*
 * Works out which reference clip the editor offers from four inputs: the running lesson, the open
 * play's sport, the app language and an optional list of clips. Two small providers first reduce
 * the guidance state and the live document to one optional text each, and the public provider
 * combines them. The two free functions at the end differ only in whether the caller subscribes to
 * the result or reads it once.
 */
#include "presentation/widgets/tutorial/tutorial_sample_video.h"

#include "domain/document/live_document.h"
#include "i18n/locale_settings.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "core/state/ref.h"

namespace velmora {

namespace {

const QString sampleLesson = QStringLiteral("customize_objects");

// The running lesson that offers the clip, as a narrow value so that step changes wake nobody.
const state::Provider<std::optional<QString>> sampleLessonProvider { state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<QString> {
        // Each step change runs this again, but the result stays the same id, which is what keeps
        // the dependents asleep.
        const std::optional<TutorialGuidanceState> guidance = ref.watch(tutorialGuidanceProvider);
        if (!guidance || guidance->dismissed || guidance->completed
            || guidance->tutorialId != sampleLesson)
            return std::nullopt;
        return guidance->tutorialId;
    } };

// The open play's sport, as a narrow value so that edits of the play wake nobody.
const state::Provider<std::optional<QString>> openPlayActivityProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<QString> {
        const state::AsyncValue<std::shared_ptr<Json>> play = ref.watch(currentStrategyProvider);
        const auto& value = play.value();
        // Three cases end here: no value yet, a null document pointer, and JSON that is not an
        // object.
        if (!value || !*value || !(*value)->is_object())
            return std::nullopt;
        const auto entry = (*value)->find("activityId");
        if (entry == (*value)->end() || !entry->is_string())
            return std::nullopt;
        return toQString(entry->get<std::string>());
    }
};

} // namespace

// A null pointer selects the built-in rows, while a list that is set but empty is still used as
// given.
const state::StateProvider<std::shared_ptr<const std::vector<TutorialReferenceVideo>>>
    tutorialReferenceClipsProvider { state::Lifetime::kept,
        std::shared_ptr<const std::vector<TutorialReferenceVideo>>() };

const state::Provider<std::optional<TutorialReferenceVideo>> tutorialSampleVideoProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<TutorialReferenceVideo> {
        const std::optional<QString> lesson = ref.watch(sampleLessonProvider);
        const std::optional<QString> activityId = ref.watch(openPlayActivityProvider);
        if (!lesson)
            return std::nullopt;
        // The locale is read directly rather than watched through `ref`.
        const QString language
            = i18n::languageCode(i18n::LocaleSettings::instance().currentLocale());
        const auto clips = ref.watch(tutorialReferenceClipsProvider);
        if (clips)
            return TutorialReferenceVideos::forActivity(activityId, language, *clips);
        return TutorialReferenceVideos::forActivity(activityId, language);
    }
};

std::optional<TutorialReferenceVideo> tutorialSampleVideo(const state::Ref& ref)
{
    return ref.watch(tutorialSampleVideoProvider);
}

std::optional<TutorialReferenceVideo> tutorialSampleVideo(state::ProviderContainer& container)
{
    return container.read(tutorialSampleVideoProvider);
}

} // namespace velmora
