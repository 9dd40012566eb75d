/*
 * Turns an editor screen's time on a team play into one recorded viewing. Starting resolves the
 * ids, builds the tracker and connects it to the timeline frame and the application lifecycle;
 * finishing sends the last frame, cuts both connections and ends the view. Provider reads are
 * wrapped in try blocks, so a provider that throws costs the record and not the editor.
 */
#include "presentation/screens/editor/editor_view_tracking.h"

#include "domain/services/team/team_view_tracker.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/team/team_view_recorder.h"
#include "data/providers/auth_provider.h"
#include "data/providers/gamification/gamification_state.h"
#include "data/providers/team/team_view_provider.h"
#include "data/services/team/team_view_service.h"
#include "presentation/field_editor/derived_state.h"

#include "core/json.h"
#include "core/platform/app_lifecycle.h"

namespace velmora {

using state::Lifetime;
using state::Ref;

const state::Provider<std::shared_ptr<TeamViewRecorder>> editorViewRecorderProvider {
    Lifetime::autoDispose,
    [](Ref& ref) -> std::shared_ptr<TeamViewRecorder> { return ref.watch(teamViewServiceProvider); }
};

std::optional<QString> trackedTeamStrategyId(
    const std::optional<QString>& routeId, const Json* document)
{
    // An empty route id counts as none and falls through to the metadata.
    if (routeId && !routeId->isEmpty())
        return routeId;
    // Metadata comes from other members' rows: a flag of another type is no flag.
    if (!document || !document->is_object() || !isTeamCopy(*document))
        return std::nullopt;
    // Relies on isTeamCopy accepting only documents with a metadata object, because the iterator
    // is dereferenced directly.
    const auto metadata = document->find("metadata");
    const auto id = metadata->find("teamStrategyId");
    // A number, a null or an empty string is no id, so such a copy goes untracked.
    if (id == metadata->end() || !id->is_string() || id->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

EditorViewTracking::EditorViewTracking(state::ProviderContainer& container)
    : m_container(&container)
{
}

EditorViewTracking::~EditorViewTracking() = default;

void EditorViewTracking::startIfNeeded(const std::optional<QString>& teamId,
    const std::optional<QString>& teamStrategyId, const Json* document)
{
    // The early returns below leave m_tracker null, so a call made before the ids or the user are
    // known can be repeated later.
    if (m_tracker)
        return;
    std::optional<QString> strategyId;
    std::optional<QString> userId;
    try {
        strategyId = trackedTeamStrategyId(teamStrategyId, document);
        userId = m_container->read(currentUserIdProvider);
        if (!teamId || teamId->isEmpty() || !strategyId || !userId)
            return;
        m_recorder = m_container->read(editorViewRecorderProvider);
    } catch (...) {
        return;
    }
    if (!m_recorder)
        return;
    m_tracker = std::make_shared<TeamViewTracker>(m_recorder, *teamId, *strategyId, *userId);
    // The view's start is not awaited, and its error is read and dropped: frames are still
    // reported after a failed start.
    m_tracker->startView().then([](const Task<void>& done) { (void)done.error(); });
    // Reports the opening frame by hand, since the listener below answers changes.
    reportFrame();
    try {
        m_frameListener = m_container->listen(currentTimelineFrameProvider,
            [this](const std::optional<int>&, const int&) { reportFrame(); });
    } catch (...) {
    }
    // The stopwatch counts only while the window is in front.
    const std::weak_ptr<TeamViewTracker> held = m_tracker;
    // Holds the tracker weakly, so this subscription does not keep it alive. Any state other than
    // resumed pauses the view.
    m_lifecycle = AppLifecycle::instance().observe([held](AppLifecycleState state) {
        const std::shared_ptr<TeamViewTracker> tracker = held.lock();
        if (!tracker)
            return;
        if (state == AppLifecycleState::resumed)
            tracker->resumeView();
        else
            tracker->pauseView();
    });
}

// Reads frame and total together instead of using the listener's value, so the pair belongs to the
// same moment.
void EditorViewTracking::reportFrame()
{
    if (!m_tracker)
        return;
    try {
        m_tracker->onFrameChanged(m_container->read(currentTimelineFrameProvider),
            m_container->read(totalTimelineFramesProvider));
    } catch (...) {
    }
}

Task<void> EditorViewTracking::finish()
{
    // What is needed after the await is copied into locals, so the rest of the coroutine does not
    // touch this object.
    const std::shared_ptr<TeamViewTracker> tracker = m_tracker;
    if (!tracker || tracker->finished())
        co_return;
    // The last frame must go in before the listeners close and the view is finished.
    reportFrame();
    m_frameListener.close();
    m_lifecycle = {};
    state::ProviderContainer* container = m_container;
    Task<void> finishing = tracker->finishView();
    co_await finishing;
    // A finished view may have earned an achievement and moved the team's standings.
    try {
        const auto profile = container->notifier(playerProfileProvider);
        // Not awaited. The leaderboard is invalidated after a successful refresh, so it reloads
        // once the server has answered.
        profile->refreshFromServer().then(
            [container, profile](
                const Task<std::vector<gamification::AchievementDefinition>>& done) {
                if (done.error())
                    return;
                try {
                    container->invalidate(teamLeaderboardProvider);
                } catch (...) {
                }
            });
    } catch (...) {
    }
}

Task<bool> EditorViewTracking::markNeedsClarification(std::optional<QString> question)
{
    const std::shared_ptr<TeamViewTracker> tracker = m_tracker;
    const std::shared_ptr<TeamViewRecorder> recorder = m_recorder;
    if (!tracker || !recorder)
        co_return false;
    // An empty question becomes none, so the backend and the tracker are given the same value.
    if (question && question->isEmpty())
        question.reset();
    Task<bool> asking = recorder->markNeedsClarification(tracker->viewId(), question);
    const bool recorded = co_await asking;
    if (recorded)
        tracker->markNeedsClarification(question);
    co_return recorded;
}

} // namespace velmora
