/*
 * Supplies a StudyViews that keeps nothing: its trackers are null and its answer to a request for
 * clarification is false.
 */
#include "presentation/providers/team/study/study_views.h"

#include "core/state/ref.h"

namespace velmora {

namespace {

class NoStudyViews final : public StudyViews {
public:
    // Callers must accept null and go on without a view record.
    std::shared_ptr<StudyViewTracker> trackerFor(const TeamStrategy&, const QString&) override
    {
        return nullptr;
    }
    Task<bool> markNeedsClarification(QString, std::optional<QString>) override
    {
        return Task<bool>::ready(false);
    }
};

} // namespace

const state::Provider<std::shared_ptr<StudyViews>> studyViewsProvider { state::Lifetime::kept,
    [](state::Ref&) -> std::shared_ptr<StudyViews> { return std::make_shared<NoStudyViews>(); } };

} // namespace velmora
