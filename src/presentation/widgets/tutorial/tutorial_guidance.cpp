/*
 * Runs the editor's guided lessons: it holds one lesson's steps and position, moves on when a
 * matching editor event is reported, and works out which lesson to offer next. Controls report
 * through tellLesson or checkAutoAdvance, which compares the event with the current step and
 * either advances the index or, on the last step, goes through complete(), where the record must
 * be stored before the completed state is published. Transitions copy the state, change the copy
 * and publish it with setState; the step list is shared between the copies and stays constant.
 * Separate providers derive the current step's fulfilled prerequisites and the user's overall
 * progress.
 */
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "domain/analytics/analytics_events.h"

#include "core/analytics/analytics_service.h"
#include "core/numbers.h"
#include "core/state/provider_container.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/storage/user_role.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/video/video_pace.h"
#include "domain/video/youtube_playback.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/services/tutorial_completion.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>

namespace velmora {

namespace {

using GuideCondition = AutoAdvanceCondition;
// The single table behind both name lookups, so a name and its condition convert back and forth
// consistently. A new enumerator needs a row here and a larger size: too small a size does not
// compile, while too large a one pads the table with null names paired with the first enumerator.
constexpr std::array<std::pair<GuideCondition, const char*>, 44> conditionNames { {
    { GuideCondition::objectCreated, "objectCreated" },
    { GuideCondition::objectDeleted, "objectDeleted" },
    { GuideCondition::quickFabOpened, "quickFabOpened" },
    { GuideCondition::drawingColorChanged, "drawingColorChanged" },
    { GuideCondition::strokeWidthChanged, "strokeWidthChanged" },
    { GuideCondition::perspectiveToggled, "perspectiveToggled" },
    { GuideCondition::pathToggled, "pathToggled" },
    { GuideCondition::gridToggled, "gridToggled" },
    { GuideCondition::overflowMenuOpened, "overflowMenuOpened" },
    { GuideCondition::menuActionSelected, "menuActionSelected" },
    { GuideCondition::undoPerformed, "undoPerformed" },
    { GuideCondition::redoPerformed, "redoPerformed" },
    { GuideCondition::videoSheetExpanded, "videoSheetExpanded" },
    { GuideCondition::videoAnchorLinked, "videoAnchorLinked" },
    { GuideCondition::videoPaceToggled, "videoPaceToggled" },
    { GuideCondition::shareComparisonViewed, "shareComparisonViewed" },
    { GuideCondition::objectSelected, "objectSelected" },
    { GuideCondition::objectMoved, "objectMoved" },
    { GuideCondition::magnetLinkCreated, "magnetLinkCreated" },
    { GuideCondition::toolSelected, "toolSelected" },
    { GuideCondition::toolPopupOpened, "toolPopupOpened" },
    { GuideCondition::menuExpanded, "menuExpanded" },
    { GuideCondition::menuCollapsed, "menuCollapsed" },
    { GuideCondition::propertiesPanelOpened, "propertiesPanelOpened" },
    { GuideCondition::viewportZoomed, "viewportZoomed" },
    { GuideCondition::viewportPanned, "viewportPanned" },
    { GuideCondition::frameAdded, "frameAdded" },
    { GuideCondition::frameChanged, "frameChanged" },
    { GuideCondition::playbackStarted, "playbackStarted" },
    { GuideCondition::globalSizeChanged, "globalSizeChanged" },
    { GuideCondition::videoReferenceLinked, "videoReferenceLinked" },
    { GuideCondition::tabSelected, "tabSelected" },
    { GuideCondition::objectPropertyChanged, "objectPropertyChanged" },
    { GuideCondition::elevationChanged, "elevationChanged" },
    { GuideCondition::drawingsCleared, "drawingsCleared" },
    { GuideCondition::visibilityPresetApplied, "visibilityPresetApplied" },
    { GuideCondition::branchViewOpened, "branchViewOpened" },
    { GuideCondition::branchViewClosed, "branchViewClosed" },
    { GuideCondition::branchCreated, "branchCreated" },
    { GuideCondition::branchSwitched, "branchSwitched" },
    { GuideCondition::branchFrameTapped, "branchFrameTapped" },
    { GuideCondition::tempoSheetOpened, "tempoSheetOpened" },
    { GuideCondition::tempoSheetClosed, "tempoSheetClosed" },
    { GuideCondition::singleFramePlayed, "singleFramePlayed" },
} };

// A whole number of a report or a step; any other text counts as 0.
long long reportNumber(const QString& text)
{
    // The whole text has to parse: "12" gives 12, while "12 frames" and a number too large for
    // long long both give 0.
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

QString toString(TutorialObjectRole role)
{
    // Indexed by the enumerator's numeric value, so the order must follow TutorialObjectRole
    // exactly; reordering either side yields wrong names without an error. A value beyond the
    // table makes at() throw std::out_of_range.
    static constexpr std::array<const char*, 6> roles { "lastCreated", "lastSelected", "ball",
        "firstPlayer", "anyPlayer", "secondPlayer" };
    return QStringLiteral("TutorialObjectRole.") + QLatin1String(roles.at(size_t(role)));
}

QString toString(TutorialLayoutScope scope)
{
    // Same rule as for the roles: the position in the array is the enumerator's value, so both
    // lists change together.
    static constexpr std::array<const char*, 3> scopes { "all", "narrowOnly", "wideOnly" };
    return QStringLiteral("TutorialLayoutScope.") + QLatin1String(scopes.at(size_t(scope)));
}

QString toString(TutorialPrecondition precondition)
{
    // Kept in the order of TutorialPrecondition, whose value is the index.
    static constexpr std::array<const char*, 4> preconditions { "singlePlayerSelected",
        "firstFrameSelected", "lastFrameSelected", "videoPastLastLink" };
    return QStringLiteral("TutorialPrecondition.")
        + QLatin1String(preconditions.at(size_t(precondition)));
}

QString tutorialAnchorText(const TutorialAnchor& anchor)
{
    // The anchor holds one of two alternatives, so whatever is not a spot must be an object. A
    // third alternative in the variant would make the std::get below throw until it gets its own
    // branch.
    if (const auto* spot = std::get_if<TutorialSpotAnchor>(&anchor))
        return QStringLiteral("TutorialAnchor.spot(%1, %2)")
            .arg(formatDouble(spot->x), formatDouble(spot->y));
    return QStringLiteral("TutorialAnchor.object(%1)")
        .arg(toString(std::get<TutorialObjectAnchor>(anchor).role));
}

QString autoAdvanceConditionName(AutoAdvanceCondition condition)
{
    for (const auto& [known, text] : conditionNames) {
        if (known == condition)
            return QLatin1String(text);
    }
    // Reached only for a value without a row in the table.
    return {};
}

std::optional<AutoAdvanceCondition> autoAdvanceConditionNamed(const QString& name)
{
    for (const auto& [condition, text] : conditionNames) {
        if (name == QLatin1String(text))
            return condition;
    }
    return std::nullopt;
}

const state::NotifierProvider<TutorialGuidance> tutorialGuidanceProvider { state::Lifetime::kept };

// Checklist order decides, not the order of fulfilment: with a player selection listed before a
// last-frame selection and only the latter met, the player line is returned. A prerequisite that
// stops holding becomes pending again. The pointer refers into subSteps and is valid only as long
// as this step is.
const TutorialSubStep* TutorialStepDefinition::pendingSubStep(
    const TutorialPreconditions& met) const
{
    for (const TutorialSubStep& sub : subSteps) {
        if (!met.contains(sub.precondition))
            return &sub;
    }
    return nullptr;
}

TutorialPointer TutorialStepDefinition::pointerFor(const TutorialPreconditions& met) const
{
    const TutorialSubStep* pending = pendingSubStep(met);
    // Returning the step as a TutorialPointer copies just its pointer part: target, gesture,
    // anchor and destination.
    if (!pending)
        return *this;
    // Built from scratch rather than from the step, so the step's narrow target, flipped gesture
    // and drag destination do not leak into the hint for a prerequisite that lies elsewhere.
    TutorialPointer pointer;
    pointer.targetWidgetKey = pending->targetWidgetKey;
    pointer.gestureType = pending->gestureType;
    if (pending->anchor)
        pointer.anchor = *pending->anchor;
    return pointer;
}

QString TutorialStepDefinition::descriptionFor(int windowWidth) const
{
    // Both the key and a resolved text are needed for a desktop variant. Without them the plain
    // text is used, and `text` stands in for a step that filled in only that one.
    if (!desktopDescriptionKey || desktopText.isEmpty())
        return plainText.isEmpty() ? text : plainText;
    // In layout mode a 599 px window gets the plain text and a 600 px one the desktop text; in
    // input mode the width is not looked at.
    if (desktopDescriptionMode == DesktopDescriptionMode::layout && windowWidth < 600)
        return plainText;
    return desktopText;
}

QString toString(DesktopDescriptionMode mode)
{
    return mode == DesktopDescriptionMode::layout ? QStringLiteral("DesktopDescriptionMode.layout")
                                                  : QStringLiteral("DesktopDescriptionMode.input");
}

const TutorialStepDefinition* TutorialGuidanceState::current() const
{
    // Covers a state without steps as well as an index on either side of the list. The returned
    // pointer refers into the shared step list, so some state holding that list has to outlive its
    // use.
    if (!steps || index < 0 || index >= stepCount())
        return nullptr;
    return &(*steps)[size_t(index)];
}

// Replaces whatever lesson was running without recording an end for it. The fresh state starts at
// index 0 with the card expanded, the flags cleared and no remembered objects.
void TutorialGuidance::startGuidance(
    const QString& tutorialId, std::vector<TutorialStepDefinition> steps)
{
    if (steps.empty())
        return;
    TutorialGuidanceState next;
    next.tutorialId = tutorialId;
    // Shared and constant, so copying the state on each transition does not copy the steps. State
    // equality compares this pointer, so starting the same lesson again gives a state unequal to
    // the previous one.
    next.steps = std::make_shared<const std::vector<TutorialStepDefinition>>(std::move(steps));
    setState(std::move(next));
}

void TutorialGuidance::startGuidance(const QString& tutorialId)
{
    // Without a catalogue, or with an empty step list from it, a lesson that is already running is
    // left as it is.
    if (const auto catalogue = ref().read(tutorialCatalogueProvider))
        startGuidance(tutorialId, catalogue->stepsOf(tutorialId));
}

void TutorialGuidance::checkAutoAdvance(AutoAdvanceCondition condition,
    const std::optional<QString>& value, const std::optional<QString>& objectId, bool fromWatcher)
{
    const auto& now = state();
    if (!now || !now->isActive())
        return;
    TutorialGuidanceState next = *now;
    // Remembered whether or not the event advances the step, since a later step may be anchored to
    // the last created or selected object.
    if (objectId) {
        // A new object is also the selected one.
        if (condition == AutoAdvanceCondition::objectCreated)
            next.lastCreatedObjectId = objectId;
        if (condition == AutoAdvanceCondition::objectCreated
            || condition == AutoAdvanceCondition::objectSelected)
            next.lastSelectedObjectId = objectId;
    }
    // Any direct report counts as something new from the user and lifts the block set by
    // previousStep, even if it does not fit the step. Reports from a watcher leave the block in
    // place, because they can repeat what was already fulfilled.
    if (!fromWatcher)
        m_steppedBack = false;
    const TutorialStepDefinition* step = next.current();
    // matches() can record the first ball holder, so its place in this chain matters: it runs only
    // for the step's own condition, and before m_steppedBack is tested, so a blocked report is
    // still remembered. A step without autoAdvance never passes and waits for nextStep.
    const bool advance = step && step->autoAdvance == condition && matches(*step, condition, value)
        && !m_steppedBack;
    if (advance && !next.isLastStep()) {
        ++next.index;
        // A spotlight hidden on the old step must not stay hidden on the new one.
        next.hideHighlight = false;
    }
    // The index comparison separates arriving at the last step from finishing it. With three
    // steps, advancing from index 1 gives 2, which is the last step but differs from the old 1, so
    // nothing completes; the next match leaves the index at 2 and does. This is worked out before
    // setState, while `now` still describes the old position.
    const bool completes = advance && next.isLastStep() && next.index == now->index;
    setState(std::move(next));
    // Runs after setState because complete() takes its snapshot from the published state, which by
    // then includes the object ids remembered above.
    if (completes)
        complete();
}

// Decides whether the report's value satisfies the step; the caller has already checked that the
// condition is the step's own. It is not a pure test, since ball links update m_firstBallHolderId,
// so call it once per report.
bool TutorialGuidance::matches(const TutorialStepDefinition& step, AutoAdvanceCondition condition,
    const std::optional<QString>& value)
{
    if (condition == AutoAdvanceCondition::frameAdded) {
        // The step names the least frame count it waits for.
        return !step.expectedValue || !value
            || reportNumber(*value) >= reportNumber(*step.expectedValue);
    }
    if (condition == AutoAdvanceCondition::magnetLinkCreated) {
        // A step with no such demand accepts any link and makes its receiver the one a later
        // "different_player" step compares with. After "p1" here, that later step refuses "p1" and
        // accepts "p2".
        if (step.expectedValue != QStringLiteral("different_player")) {
            m_firstBallHolderId = value;
            return true;
        }
        // With no earlier holder known, the first link is stored and refused, so a second link to
        // another player is needed.
        if (!m_firstBallHolderId || m_firstBallHolderId == value) {
            if (!m_firstBallHolderId)
                m_firstBallHolderId = value;
            return false;
        }
        return true;
    }
    // A report without a value fails here when the step expects one. A step that sets both
    // expectedValue and expectedValues has to pass both checks.
    if (step.expectedValue && step.expectedValue != value)
        return false;
    if (!step.expectedValues.empty()
        && (!value
            || std::find(step.expectedValues.begin(), step.expectedValues.end(), *value)
                == step.expectedValues.end()))
        return false;
    return true;
}

// The tool id becomes the value that matches() compares with the step's expected ones. It is a
// direct report, so it also lifts the block left by previousStep.
void TutorialGuidance::reportToolPicked(const QString& toolId)
{
    checkAutoAdvance(AutoAdvanceCondition::toolSelected, toolId);
}

void TutorialGuidance::nextStep()
{
    const auto& now = state();
    if (!now || now->dismissed)
        return;
    // The index does not move past the end; on a lesson already completed, complete() returns
    // without doing anything.
    if (now->isLastStep()) {
        complete();
        return;
    }
    TutorialGuidanceState next = *now;
    ++next.index;
    next.hideHighlight = false;
    setState(std::move(next));
}

void TutorialGuidance::complete()
{
    const auto& now = state();
    // m_completing covers the time between the request and the stored record, when `completed` is
    // still false; without it a second press would store and report the lesson twice.
    if (!now || now->completed || m_completing)
        return;
    m_completing = true;
    // A copy, because the state can be replaced while the record is being stored.
    const TutorialGuidanceState began = *now;
    Task<void> storing;
    try {
        storing = ref().notifier(tutorialCompletionProvider)->completeTutorial(began.tutorialId);
    } catch (...) {
        // Cleared before rethrowing, otherwise the lesson could not be completed again after the
        // failure.
        m_completing = false;
        throw;
    }
    // A task that is already finished is handled in this call, so its failure reaches the caller
    // through result(). The flag is cleared first to leave a retry possible.
    if (storing.isReady()) {
        m_completing = false;
        storing.result();
        finishCompletion(began);
        return;
    }
    // The callback writes m_completing before it asks mounted(), so it relies on the captured
    // keepAlive() result for the notifier to still be there.
    storing.then([this, alive = keepAlive(), began](const Task<void>& done) {
        m_completing = false;
        // A record that failed keeps the last step: "Done" can be pressed again.
        if (!mounted() || done.error())
            return;
        // Another lesson may have been started, or this one stopped, while the record was being
        // stored; completion must not replace that state.
        const auto& current = state();
        if (current && current->tutorialId == began.tutorialId)
            finishCompletion(began);
    });
}

void TutorialGuidance::finishCompletion(const TutorialGuidanceState& began)
{
    // The index counts from 0, so a five-step lesson reports 4.
    track(analytics::TutorialEnded(
        began.tutorialId, analytics::TutorialOutcome::completed, began.index));
    TutorialGuidanceState next = began;
    // `dismissed` stays false, so the guidance remains active and its completion card can be shown
    // until it is closed.
    next.completed = true;
    next.hideHighlight = true;
    setState(std::move(next));
}

void TutorialGuidance::previousStep()
{
    const auto& now = state();
    if (!now || now->index == 0)
        return;
    // Without this, a watcher repeating an event that already holds, such as a frame count already
    // reached, would push the user straight forward again.
    m_steppedBack = true;
    TutorialGuidanceState next = *now;
    --next.index;
    next.hideHighlight = false;
    setState(std::move(next));
}

void TutorialGuidance::toggleExpanded()
{
    const auto& now = state();
    if (!now)
        return;
    TutorialGuidanceState next = *now;
    next.expanded = !next.expanded;
    setState(std::move(next));
}

// Sets the same flag as dismiss() but sends no event, since finishCompletion has already reported
// how the lesson ended.
void TutorialGuidance::dismissCompletion()
{
    const auto& now = state();
    if (!now)
        return;
    TutorialGuidanceState next = *now;
    next.dismissed = true;
    setState(std::move(next));
}

std::optional<QString> TutorialGuidance::nextTutorialId() const
{
    if (!state())
        return std::nullopt;
    // Only a suggestion is at stake, so a failure to read the progress counts as having none.
    try {
        return ref().read(tutorialProgressProvider).suggestionId;
    } catch (...) {
        return std::nullopt;
    }
}

void TutorialGuidance::dismissHighlight()
{
    setHighlightHidden(true);
}

void TutorialGuidance::restoreHighlight()
{
    setHighlightHidden(false);
}

// The flag lasts until the next change of step, which shows the spotlight again. A dismissed
// guidance ignores the request.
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
    // A completed lesson was reported when it finished and a dismissed one when it was closed, so
    // calling this again adds no second event.
    if (!now->completed && !now->dismissed)
        track(analytics::TutorialEnded(
            now->tutorialId, analytics::TutorialOutcome::dismissed, now->index));
    TutorialGuidanceState next = *now;
    next.dismissed = true;
    setState(std::move(next));
}

// Drops the state altogether, remembered objects included, and records nothing, unlike dismiss().
void TutorialGuidance::stop()
{
    setState(std::nullopt);
}

const state::Provider<TutorialPreconditions> tutorialPreconditionsMetProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        TutorialPreconditions met;
        const auto& guidance = ref.watch(tutorialGuidanceProvider);
        const TutorialStepDefinition* step = guidance ? guidance->current() : nullptr;
        if (!step)
            return met;
        // Only the sources that this step's checklist needs are watched, so a step without
        // sub-steps depends on the guidance alone. The try block sits inside the loop so that one
        // unavailable source leaves the other lines unaffected.
        for (const TutorialSubStep& sub : step->subSteps) {
            try {
                switch (sub.precondition) {
                case TutorialPrecondition::singlePlayerSelected:
                    if (ref.watch(selectedPlayerIdProvider))
                        met.insert(sub.precondition);
                    break;
                case TutorialPrecondition::firstFrameSelected:
                    if (ref.watch(currentTimelineFrameProvider) == 0)
                        met.insert(sub.precondition);
                    break;
                case TutorialPrecondition::lastFrameSelected:
                    // Frames count from 0: with five frames the last one is 4, and 4 + 1 equals
                    // the total.
                    if (ref.watch(totalTimelineFramesProvider)
                        == ref.watch(currentTimelineFrameProvider) + 1)
                        met.insert(sub.precondition);
                    break;
                case TutorialPrecondition::videoPastLastLink: {
                    // Past the last linked moment of the edited branch (0 ms without one),
                    // and only once the player says it is ready: a position before that is
                    // not the video's.
                    const YoutubePlaybackState& playback = ref.watch(youtubePlaybackProvider);
                    if (!playback.ready)
                        break;
                    int64_t limit = 0;
                    if (const auto& store = ref.watch(frameStoreProvider)) {
                        const video_pace::PaceView view = video_pace::paceViewOfStore(
                            *store, ref.watch(videoReferenceProvider));
                        // The comparison below is strict: with the last link at 12000 ms, position
                        // 12000 does not count and 12001 does. Without links the limit stays 0, so
                        // the video must have moved off its very start.
                        if (!view.anchors.empty())
                            limit = view.anchors.back().videoMs;
                    }
                    if (playback.positionMs > limit)
                        met.insert(sub.precondition);
                    break;
                }
                }
            } catch (...) {
                // An editor part that is not there fulfils nothing.
            }
        }
        return met;
    }
};

// The order matters, because resolveTutorialProgress suggests the first open entry. The lists are
// function statics, so the returned reference stays valid.
const QStringList& tutorialIdsForRole(bool player)
{
    static const QStringList coach { QStringLiteral("create_first"),
        QStringLiteral("editor_workspace"), QStringLiteral("customize_objects"),
        QStringLiteral("share_publish"), QStringLiteral("drawing_tools"),
        QStringLiteral("advanced_views"), QStringLiteral("pace_animation") };
    static const QStringList players { QStringLiteral("explore_strategy"),
        QStringLiteral("watch_animations"), QStringLiteral("annotate_field"),
        QStringLiteral("import_strategy") };
    return player ? players : coach;
}

void tellLesson(state::ProviderContainer& container, AutoAdvanceCondition condition,
    const std::optional<QString>& value, bool hideHighlight)
{
    try {
        if (!container.read(tutorialGuidanceProvider))
            return;
        const auto guidance = container.notifier(tutorialGuidanceProvider);
        // Hiding comes before the report: if the report advances the lesson, the new step clears
        // the flag and its spotlight shows. The other way round, the new step would start hidden.
        if (hideHighlight)
            guidance->dismissHighlight();
        guidance->checkAutoAdvance(condition, value);
    } catch (...) {
        // A lesson never breaks the control that reported to it.
    }
}

} // namespace velmora

namespace velmora {

// An id missing from `done` and one stored as false both count as open. For example, a coach with
// plays and nothing done gets "editor_workspace", with 0 of 7 completed.
TutorialProgress resolveTutorialProgress(
    const QMap<QString, bool>& done, bool hasPlays, const QStringList& ids)
{
    TutorialProgress progress;
    progress.total = int(ids.size());
    for (const QString& id : ids) {
        if (done.value(id, false)) {
            ++progress.completed;
            continue;
        }
        // Passing over affects only the suggestion: the lesson still counts in the total and is
        // not counted as completed. A user can therefore stand at 6 of 7 with nothing left to
        // suggest.
        const bool passedOver = hasPlays
            && (id == QStringLiteral("create_first") || id == QStringLiteral("import_strategy"));
        if (!progress.suggestionId && !passedOver)
            progress.suggestionId = id;
    }
    return progress;
}

const state::Provider<TutorialProgress> tutorialProgressProvider {
    state::Lifetime::autoDispose,
    [](state::Ref& ref) {
        // Each source has its own try block and a default, so one that fails does not discard the
        // others: no plays, the coach's list and nothing done.
        bool hasPlays = false;
        try {
            const auto listed = ref.watch(strategiesMetadataCacheProvider);
            const auto& summaries = listed.value();
            // Deleted entries do not count, so a library holding only deleted plays is treated as
            // empty.
            if (summaries)
                hasPlays = std::any_of(summaries->begin(), summaries->end(),
                    [](const StrategyMetadata& entry) { return !entry.deletedAt(); });
        } catch (...) {
        }
        bool player = false;
        try {
            player = ref.watch(requireUserRoleProvider) == UserRole::player;
        } catch (...) {
        }
        QMap<QString, bool> done;
        try {
            done = ref.watch(tutorialCompletionProvider);
        } catch (...) {
        }
        return resolveTutorialProgress(done, hasPlays, tutorialIdsForRole(player));
    },
};

// Changes only the flag and reports no event, so it neither advances the lesson nor lifts the
// block set by previousStep. The flag is not a counter: after two hides, a single restore shows
// the spotlight again.
void setLessonHighlightHidden(state::ProviderContainer& container, bool hidden)
{
    try {
        if (!container.read(tutorialGuidanceProvider))
            return;
        const auto guidance = container.notifier(tutorialGuidanceProvider);
        if (hidden)
            guidance->dismissHighlight();
        else
            guidance->restoreHighlight();
    } catch (...) {
        // A lesson never breaks the control that reported to it.
    }
}

} // namespace velmora
