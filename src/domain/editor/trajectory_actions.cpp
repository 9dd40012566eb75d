/*
 * Turns the current keyframe's objects back to the frame before it, clears an object's incoming
 * trajectory, and decides whether a drag edits a trajectory's end. A reset works in stages: the
 * frames and services are gathered into a context, a plan is built from it without changing
 * anything, then the plan is applied to the live object states and links. The result is written to
 * the frame store and recorded in one history batch. The order matters, because the plan compares
 * against the state before the reset and the history takes just the steps that succeeded.
 */
#include "domain/editor/trajectory_actions.h"

#include "domain/document/live_document.h"
#include "domain/editor/history_manager_provider.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "core/state/provider_container.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace velmora {

namespace {

// What one reset works from. Both frames are held by value, so the comparisons and the link
// pointers taken from them stay usable while the context lives, whatever is written to the store
// meanwhile.
struct ResetContext {
    int frameIndex = 0;
    QString branchId;
    std::shared_ptr<BranchAwareFrameStore> frameStore;
    std::shared_ptr<ObjectStateManagerNotifier> objectStates;
    std::shared_ptr<BallMagnetismControllerComponent> magnetism;
    FrameData previousFrame;
    FrameData currentFrame;

    static std::optional<ResetContext> resolve(state::ProviderContainer& container)
    {
        const auto store = container.read(frameStoreProvider);
        const int index = store->currentFrameIndex();
        const QString branch = store->currentBranchId();
        const FrameList frames = store->getResolvedFrames(branch);
        // Index 0 has no frame before it, and an index past the resolved list has no current one.
        // With three frames, 1 and 2 resolve while 0 and 3 give nothing.
        if (index <= 0 || index >= frames.size())
            return std::nullopt;
        return ResetContext { index, branch, store, container.notifier(objectStateManagerProvider),
            container.read(magnetismControllerProvider), frames[index - 1], frames[index] };
    }
};

// One change of the live links, with the history action that records it and its effect on the
// keyframe's link map.
struct LinkOp {
    std::function<void(BallMagnetismControllerComponent&)> apply;
    std::function<void(MagnetismLinkMap&)> effect;
    HistoryAction action;
};

struct ResetPlan {
    OrderedMap<QString, ObjectState> targetStates;
    std::vector<HistoryAction> moveActions; // one per target state, in order
    std::vector<LinkOp> linkOps;

    // moveActions needs no check of its own, since it grows together with targetStates.
    bool isEmpty() const { return targetStates.isEmpty() && linkOps.empty(); }
};

// Mixes two sources: position, rotation and custom properties come from the previous frame,
// visibility and scale from the live state, so a reset leaves those two alone. No incoming
// trajectory is passed on. Gives nothing when the object is missing from the previous frame or has
// no live state.
std::optional<ObjectState> targetStateFor(const QString& id, const ResetContext& c)
{
    const ObjectState* previous = c.previousFrame.objectStates().find(id);
    const auto current = c.objectStates->getObjectState(id);
    if (!previous || !current)
        return std::nullopt;
    return ObjectState({ .position = previous->position(),
        .rotation = previous->rotation(),
        .isVisible = current->isVisible(),
        .scale = current->scale(),
        .customProperties = previous->customProperties() });
}

// Priority, activity, creation time and properties do not count.
bool linkStatesEqual(const MagnetismLink* a, const MagnetismLink* b)
{
    // Two missing links are equal, and one missing link differs from a present one. Past this line
    // both pointers can be dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->playerId() == b->playerId() && a->linkType() == b->linkType()
        && a->linkOffset().dx == b->linkOffset().dx && a->linkOffset().dy == b->linkOffset().dy
        && a->linkStrength() == b->linkStrength();
}

// Keeps the selection's order, puts the linked balls after it and drops duplicates: selecting P
// and its ball B gives P, B and not P, B, B. The links come from the live controller, not from a
// stored frame.
std::vector<QString> expandWithLinkedBalls(const std::vector<QString>& ids, const ResetContext& c)
{
    std::vector<QString> out;
    const auto add = [&](const QString& id) {
        if (std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    for (const QString& id : ids)
        add(id);
    for (const QString& id : ids)
        for (const MagnetismLink& link : c.magnetism->getPlayerLinks(id))
            add(link.ballId());
    return out;
}

// Links are looked up by ball id, so an id that is in neither map compares equal and the object
// state alone decides.
bool resetWouldChangeAnything(const QString& id, const ResetContext& c)
{
    const auto target = targetStateFor(id, c);
    const auto current = c.objectStates->getObjectState(id);
    if (!target || !current)
        return false;
    if (*current != *target)
        return true;
    return !linkStatesEqual(
        c.previousFrame.magnetismLinks().find(id), c.currentFrame.magnetismLinks().find(id));
}

// The form a link takes in the history: plain numbers, with the type as its integer value. The
// ball and player ids go into the action beside it.
HistoryAction::Link recorded(const MagnetismLink& link)
{
    return { .linkType = static_cast<int64_t>(link.linkType()),
        .offsetX = link.linkOffset().dx,
        .offsetY = link.linkOffset().dy,
        .strength = link.linkStrength() };
}

LinkOp createOp(const MagnetismLink& link)
{
    // The link is captured by copy, as the op is stored in the plan and runs after this function's
    // reference is gone.
    return { [link](BallMagnetismControllerComponent& controller) {
                controller.createLink(link.ballId(), link.playerId(), link.linkOffset(),
                    link.linkStrength(), link.linkType(), link.priority());
            },
        [link](MagnetismLinkMap& links) { links.set(link.ballId(), link); },
        HistoryAction::magnetismLinkCreate(link.ballId(), link.playerId(), recorded(link)) };
}

// The ball id is enough to undo the link live and in the map, but the action carries the whole
// link, so the history holds the values that were removed.
LinkOp removeOp(const MagnetismLink& current)
{
    const QString ball = current.ballId();
    return { [ball](BallMagnetismControllerComponent& controller) { controller.removeLink(ball); },
        [ball](MagnetismLinkMap& links) { links.erase(ball); },
        HistoryAction::magnetismLinkRemove(
            { .ballId = ball, .playerId = current.playerId(), .link = recorded(current) }) };
}

// `previous` is the link of the earlier keyframe and therefore the value being set, while
// `current` is the one being replaced. The action receives them in that order. Used where both
// links name the same player.
LinkOp modifyOp(const MagnetismLink& previous, const MagnetismLink& current)
{
    return { [previous](BallMagnetismControllerComponent& controller) {
                controller.updateLink(previous.ballId(), std::nullopt,
                    { .linkType = previous.linkType(),
                        .newOffset = previous.linkOffset(),
                        .newPriority = previous.priority(),
                        .newStrength = previous.linkStrength() });
            },
        [previous](MagnetismLinkMap& links) { links.set(previous.ballId(), previous); },
        HistoryAction::magnetismLinkModify(
            previous.ballId(), previous.playerId(), recorded(previous), recorded(current)) };
}

// Reads states and links but changes nothing, so an empty plan can be dropped without a trace.
// State and link are judged separately: an object may need a move, a link change or both. The ids
// must be unique, because a repeated id would overwrite its target state yet add a second move
// action, and the two lists would no longer match by index.
ResetPlan buildResetPlan(const std::vector<QString>& ids, const ResetContext& c)
{
    ResetPlan plan;
    for (const QString& id : ids) {
        const auto target = targetStateFor(id, c);
        const auto current = c.objectStates->getObjectState(id);
        if (target && current && *target != *current) {
            plan.targetStates.set(id, *target);
            // The target state carries no incoming trajectory, so the one being dropped is
            // recorded here along with the old pose.
            plan.moveActions.push_back(HistoryAction::objectMove({ .objectId = id,
                .fromPosition = current->position(),
                .toPosition = target->position(),
                .fromRotation = current->rotation(),
                .toRotation = target->rotation(),
                .fromTrajectoryIn = current->trajectoryIn(),
                .fromCustomProperties = current->customProperties(),
                .toCustomProperties = target->customProperties(),
                .frameNumber = c.frameIndex,
                .branchId = c.branchId }));
        }
        const MagnetismLink* prev = c.previousFrame.magnetismLinks().find(id);
        const MagnetismLink* cur = c.currentFrame.magnetismLinks().find(id);
        // From here at least one link exists and the two differ, so once the one-sided cases are
        // handled both pointers are set.
        if (linkStatesEqual(prev, cur))
            continue;
        if (cur && !prev) {
            plan.linkOps.push_back(removeOp(*cur));
        } else if (prev && !cur) {
            plan.linkOps.push_back(createOp(*prev));
        } else if (prev->playerId() == cur->playerId()) {
            plan.linkOps.push_back(modifyOp(*prev, *cur));
        } else {
            // A change of player is a removal followed by a creation. If the ball is on P1 now and
            // was on P2 before, B-P1 goes first and B-P2 comes next. In the reverse order the
            // removal, which works by ball id, would erase the link just set.
            plan.linkOps.push_back(removeOp(*cur));
            plan.linkOps.push_back(createOp(*prev));
        }
    }
    return plan;
}

// For follow-up writes whose failure must not stop the steps after them. Everything thrown is
// swallowed, so work that the caller has to know about does not belong here.
template<typename F> void ignoringFailures(F&& step)
{
    try {
        step();
    } catch (...) {
    }
}

void writeCurrentStates(const ResetContext& c, state::ProviderContainer& container)
{
    ignoringFailures([&] {
        // Writes the live states of the frame and not the planned targets, so a reset that stopped
        // half-way is stored as far as it got.
        c.frameStore->updateObjectStates(c.branchId, c.frameIndex,
            container.read(objectStateManagerProvider)->getFrameStates(c.frameIndex));
    });
}

// The context and the selection with its linked balls; nothing for an empty selection or
// without a context.
std::optional<std::pair<ResetContext, std::vector<QString>>> resetTargets(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds)
{
    if (selectedIds.empty())
        return std::nullopt;
    auto context = ResetContext::resolve(container);
    if (!context)
        return std::nullopt;
    // Must come before the context is moved into the result, because the expansion still reads
    // from it.
    std::vector<QString> ids = expandWithLinkedBalls(selectedIds, *context);
    return std::make_pair(std::move(*context), std::move(ids));
}

} // namespace

bool canResetObjectsToPreviousKeyframe(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds)
{
    const auto targets = resetTargets(container, selectedIds);
    if (!targets)
        return false;
    // Stops at the first object that would change and builds no plan.
    for (const QString& id : targets->second)
        if (resetWouldChangeAnything(id, targets->first))
            return true;
    return false;
}

bool resetObjectsToPreviousKeyframe(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds)
{
    const auto targets = resetTargets(container, selectedIds);
    if (!targets)
        return false;
    const ResetContext* context = &targets->first;
    const std::vector<QString>& ids = targets->second;
    // Planned before the interaction flag is set and the batch opened, so a reset with nothing to
    // do leaves neither behind.
    const ResetPlan plan = buildResetPlan(ids, *context);
    if (plan.isEmpty())
        return false;

    const auto document = container.notifier(currentStrategyProvider);
    // Each way out from here has to set the document idle again: the end of the function does so,
    // and so does the outer catch before it rethrows.
    document->setInteractionActive();
    try {
        // The count includes the linked balls, so one selected player with one linked ball reads
        // "Reset 2 objects".
        const QString label = ids.size() == 1
            ? QStringLiteral("Reset object to previous keyframe")
            : QStringLiteral("Reset %1 objects to previous keyframe").arg(ids.size());
        const auto history = container.read(historyManagerProvider).component;
        const QString batch = history->startBatch(label);
        // What was applied before a failure is kept, written and recorded as the step, so the
        // keyframe, the live links and the history agree; the failure goes on afterwards.
        std::size_t movesDone = 0;
        std::size_t linksDone = 0;
        // A copy of the keyframe's links that follows the live changes op by op and is stored as a
        // whole below.
        MagnetismLinkMap links = context->currentFrame.magnetismLinks();
        std::exception_ptr failure;
        try {
            for (const auto& [id, target] : plan.targetStates) {
                context->objectStates->updateObjectState(id, target);
                // Counted after the update returns, so a step that throws is not recorded. If the
                // third of three moves throws, movesDone is 2, no link op runs and the batch gets
                // two moves.
                ++movesDone;
            }
            for (const LinkOp& op : plan.linkOps) {
                op.apply(*context->magnetism);
                // Reached when the live change did not throw, which keeps the copied map in step
                // with the controller.
                op.effect(links);
                ++linksDone;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        writeCurrentStates(*context, container);
        ignoringFailures([&] {
            context->frameStore->setMagnetismLinks(context->branchId, context->frameIndex, links);
        });
        for (std::size_t i = 0; i < movesDone; ++i)
            history->addToBatch(batch, plan.moveActions[i]);
        for (std::size_t i = 0; i < linksDone; ++i)
            history->addToBatch(batch, plan.linkOps[i].action);
        history->commitBatch(batch, label);
        // Rethrown after the commit, so the batch is closed before the outer catch sets the
        // document idle.
        if (failure)
            std::rethrow_exception(failure);
    } catch (...) {
        document->setInteractionIdle();
        throw;
    }
    document->setInteractionIdle();
    // The reset is already applied and recorded here, so a failure to refresh the animation does
    // not turn the result into an error.
    ignoringFailures(
        [&] { container.notifier(timelineControllerProvider)->invalidateCurrentAnimation(); });
    return true;
}

bool straightenTrajectory(state::ProviderContainer& container, const QString& objectId)
{
    const auto states = container.notifier(objectStateManagerProvider);
    const auto state = states->getObjectState(objectId);
    // An unknown object and one without an incoming path both end here, before anything reaches
    // the history.
    if (!state || !state->trajectoryIn())
        return false;
    container.notifier(historyManagerProvider)
        ->recordTrajectoryClear(objectId, *state->trajectoryIn());
    // The explicit clear tells "set to none" apart from a field that is left out and so keeps its
    // value.
    states->updateObjectState(
        objectId, state->copyWith({ .trajectoryIn = CopyArg<Trajectory>::clear() }));
    // The live state and the history already hold the change, so a failed write to the keyframe is
    // ignored and the call still returns true.
    ignoringFailures([&] {
        const auto store = container.read(frameStoreProvider);
        store->updateObjectStates(store->currentBranchId(), store->currentFrameIndex(),
            container.read(objectStateManagerProvider)->getFrameStates(store->currentFrameIndex()));
    });
    return true;
}

// One object with an incoming path is enough, and missing states are skipped. At index 2 with
// capture on, a selection of a missing state, one without a path and one with a path gives true.
// At index 0 the answer is false, whatever the states hold.
bool decideEndpointEditMode(bool captureEnabled, int currentFrameIndex,
    const std::vector<std::optional<ObjectState>>& selectedStates)
{
    if (!captureEnabled || currentFrameIndex <= 0)
        return false;
    for (const auto& state : selectedStates)
        if (state && state->trajectoryIn())
            return true;
    return false;
}

} // namespace velmora
