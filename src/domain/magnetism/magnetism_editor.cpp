/*
 * Keeps three places in step while links are edited or played back: the controller's live links,
 * the link maps stored per frame and branch, and the balls' positions in the object states. Edits
 * go to the controller first and are written to the frame in the editing phase, with a history
 * entry unless skipped. Switching frames saves the live links, loads the target's and moves its
 * balls to their players. Playback puts blended links in the controller alone, so
 * restoreAfterAnimation must reload the frame's own afterwards.
 */
#include "domain/magnetism/magnetism_editor.h"

#include "domain/editor/editor_history_hook.h"
#include "domain/editor/object_state_manager.h"
#include "domain/magnetism/magnetism_calculator.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/timeline/branch_aware_frame_store.h"

#include "core/json.h"

namespace velmora {

MagnetismEditor::MagnetismEditor(Services services)
    : m_s(std::move(services))
{
}

QString MagnetismEditor::currentBranchId() const
{
    return m_s.frameStore->currentBranchId();
}

int MagnetismEditor::currentFrameIndex() const
{
    return m_s.frameStore->currentFrameIndex();
}

std::shared_ptr<EditorHistoryHook> MagnetismEditor::recorder() const
{
    try {
        auto hook = m_s.history ? m_s.history() : nullptr;
        // Edits made during a replay come from the history itself, and recording them would add
        // new entries for old actions. A source that is missing or throws also gives null: the
        // edit goes on, unrecorded.
        return hook && !hook->isReplaying() ? hook : nullptr;
    } catch (...) {
        return nullptr;
    }
}

MagnetismLinkMap MagnetismEditor::getFrameLinks(int frameIndex, const QString& branchId) const
{
    const auto frame = m_s.frameStore->getFrame(branchId, frameIndex);
    return frame ? frame->magnetismLinks() : MagnetismLinkMap();
}

void MagnetismEditor::ensureFrameExists(int frameIndex, const QString& branchId)
{
    // Index 4 needs 5 frames, so frames are added until the count passes the index. The branch
    // test keeps the loop from running on for an unknown branch.
    while (m_s.frameStore->getFrameCount(branchId) <= frameIndex
        && m_s.frameStore->branches().contains(branchId))
        m_s.frameStore->addFrame(branchId, std::nullopt, true);
}

void MagnetismEditor::loadFrameLinksIntoController(int frameIndex, const QString& branchId)
{
    // Links left in place would make restoreLink take its update path, which keeps the old offset
    // and strength. The clear is silent; each restored link is announced. A link whose ball or
    // player the controller does not know is not loaded.
    m_s.controller->clearAllLinksForAnimation();
    for (const auto& [ballId, link] : getFrameLinks(frameIndex, branchId))
        m_s.controller->restoreLink(ballId, link.playerId(), link.linkOffset(), link.linkStrength(),
            link.linkType(), link.priority());
}

void MagnetismEditor::saveControllerLinksToStore(int frameIndex, const QString& branchId)
{
    ensureFrameExists(frameIndex, branchId);
    // The frame's whole map is replaced, so links the controller does not hold vanish from it.
    m_s.frameStore->setMagnetismLinks(branchId, frameIndex, m_s.controller->activeLinks());
}

void MagnetismEditor::persistLink(
    const QString& ballId, const MagnetismLink& link, int frameIndex, const QString& branchId)
{
    ensureFrameExists(frameIndex, branchId);
    const auto frame = m_s.frameStore->getFrame(branchId, frameIndex);
    if (!frame)
        return;
    // Works on a copy of the frame's map, so the links of its other balls stay as stored.
    MagnetismLinkMap links = frame->magnetismLinks();
    links.set(ballId, link);
    m_s.frameStore->setMagnetismLinks(branchId, frameIndex, links);
}

void MagnetismEditor::removeLinkFromStore(
    const QString& ballId, int frameIndex, const QString& branchId)
{
    ensureFrameExists(frameIndex, branchId);
    const auto frame = m_s.frameStore->getFrame(branchId, frameIndex);
    if (!frame)
        return;
    MagnetismLinkMap links = frame->magnetismLinks();
    links.erase(ballId);
    m_s.frameStore->setMagnetismLinks(branchId, frameIndex, links);
}

void MagnetismEditor::clearBallTrajectory(
    const QString& ballId, int frameIndex, const QString& branchId)
{
    // The trajectory is held both in the object states and in the stored frame, and each is
    // cleared where present; one left behind would still describe a path for a ball that now
    // follows its player.
    if (const auto state = m_s.objectStates->getObjectState(ballId, frameIndex);
        state && state->trajectoryIn())
        m_s.objectStates->setObjectStateForFrame(
            ballId, state->copyWith({ .trajectoryIn = std::nullopt }), frameIndex, false);
    if (const auto frame = m_s.frameStore->getFrame(branchId, frameIndex)) {
        const ObjectState* stored = frame->objectStates().find(ballId);
        if (stored && stored->trajectoryIn())
            m_s.frameStore->updateSingleObjectState(
                branchId, frameIndex, ballId, stored->copyWith({ .trajectoryIn = std::nullopt }));
    }
}

void MagnetismEditor::switchFrame(int target, bool force, std::optional<int> fromFrame)
{
    const int source = fromFrame.value_or(currentFrameIndex());
    const QString branch = currentBranchId();
    const EditorSessionState session = phase();
    // During playback the controller holds blended links; saving them would overwrite the source
    // frame's own, so the target is loaded and nothing is stored or moved.
    if (session.isAnimating()) {
        loadFrameLinksIntoController(target, branch);
        return;
    }
    if (target == source && !force)
        return;
    // Saving must come before loading, which clears the controller. A forced switch skips the save
    // and reloads even the same frame, so the stored links win over the live ones.
    if (session.isEditing() && !force)
        saveControllerLinksToStore(source, branch);
    loadFrameLinksIntoController(target, branch);
    applyMagnetismToFrame(target);
}

void MagnetismEditor::applyMagnetismToFrame(int frameIndex)
{
    // A copy, because updateObjectData below may drop links from the controller while this list is
    // still needed.
    const MagnetismLinkMap links = m_s.controller->activeLinks();
    if (links.isEmpty())
        return;
    OrderedMap<QString, Position> positions;
    OrderedMap<QString, StrategyObjectType> types;
    for (const auto& [ballId, link] : links) {
        if (!link.isActive())
            continue;
        if (const auto player = m_s.objectStates->getObjectState(link.playerId(), frameIndex)) {
            positions.set(link.playerId(), player->position());
            types.set(link.playerId(), StrategyObjectType::player);
        }
        if (const auto ball = m_s.objectStates->getObjectState(ballId, frameIndex)) {
            positions.set(ballId, ball->position());
            types.set(ballId, StrategyObjectType::ball);
        }
    }
    // This replaces the controller's known objects with those of the active links, and drops links
    // whose ball or player has no state on this frame.
    if (!positions.isEmpty())
        m_s.controller->updateObjectData(positions, types);
    for (const auto& [ballId, link] : links) {
        if (!link.isActive())
            continue;
        const auto player = m_s.objectStates->getObjectState(link.playerId(), frameIndex);
        const auto ball = m_s.objectStates->getObjectState(ballId, frameIndex);
        if (!player || !ball)
            continue;
        const auto target = MagnetismCalculator::computeMagnetizedPosition(
            ball->position(), link, player->position(), m_bounds);
        // A player at (0.5, 0.5) with an offset of (0.04, 0) puts the ball at (0.54, 0.5), if the
        // bounds allow. A ball already there is not written again.
        if (target && !(*target == ball->position()))
            m_s.objectStates->setObjectStateForFrame(ballId,
                ball->copyWith({ .position = *target, .trajectoryIn = std::nullopt }), frameIndex,
                false);
    }
}

void MagnetismEditor::applyInterpolatedMagnetism(int startFrame, int endFrame, double t)
{
    const QString branch = currentBranchId();
    const MagnetismLinkMap blended = MagnetismCalculator::interpolateLinks(
        getFrameLinks(startFrame, branch), getFrameLinks(endFrame, branch), t);
    m_s.controller->clearAllLinksForAnimation();
    // Nothing is stored: the blend for `t` lives in the controller until it is replaced.
    m_s.controller->setLinksForAnimation(blended);
}

void MagnetismEditor::restoreAfterAnimation()
{
    m_s.controller->clearAllLinksForAnimation();
    loadFrameLinksIntoController(currentFrameIndex(), currentBranchId());
    notifyListeners();
}

void MagnetismEditor::safeRestoreFrameLinks(int frameIndex)
{
    // removeLink is used rather than the silent clear, so listeners hear of each link that goes,
    // even when the frame has none to load.
    for (const QString& ballId : m_s.controller->activeLinks().keys())
        m_s.controller->removeLink(ballId);
    loadFrameLinksIntoController(frameIndex, currentBranchId());
}

void MagnetismEditor::copyFrameLinks(int source, int target, const QString& branchId)
{
    const MagnetismLinkMap links = getFrameLinks(source, branchId);
    // An empty source leaves the target's links alone; otherwise the target's map is replaced, not
    // merged.
    if (links.isEmpty())
        return;
    ensureFrameExists(target, branchId);
    m_s.frameStore->setMagnetismLinks(branchId, target, links);
}

void MagnetismEditor::saveCurrentLinksToStore()
{
    if (phase().isEditing())
        saveControllerLinksToStore(currentFrameIndex(), currentBranchId());
}

void MagnetismEditor::persistLinkToStore(const QString& ballId, const MagnetismLink& link)
{
    persistLink(ballId, link, currentFrameIndex(), currentBranchId());
}

bool MagnetismEditor::createLink(const QString& ballId, const QString& playerId,
    MagnetismLinkType type, bool skipHistory, std::optional<LinkOffset> customOffset,
    std::optional<double> customStrength, std::optional<int64_t> priority)
{
    // skipHistory also lets a caller act outside the editing phase; the link is then made in the
    // controller but not stored in the frame.
    if (!phase().isEditing() && !skipHistory)
        return false;
    const int frame = currentFrameIndex();
    const QString branch = currentBranchId();
    const auto history = skipHistory ? nullptr : recorder();
    std::optional<ObjectState> noted;
    // Taken before the link is made, so the history entry holds the ball's earlier position and
    // rotation.
    if (history)
        noted = m_s.objectStates->getObjectState(ballId, frame);

    const auto& known = m_s.controller->objectPositions();
    if (!known.contains(ballId) || !known.contains(playerId)) {
        const auto ball = m_s.objectStates->getObjectState(ballId);
        const auto player = m_s.objectStates->getObjectState(playerId);
        if (ball && player) {
            // updateObjectData replaces the whole set, so the two objects are added to copies of
            // the known maps; handing over the pair alone would drop the links of other balls.
            auto positions = known;
            auto types = m_s.controller->objectTypes();
            positions.set(ballId, ball->position());
            positions.set(playerId, player->position());
            types.set(ballId, StrategyObjectType::ball);
            types.set(playerId, StrategyObjectType::player);
            m_s.controller->updateObjectData(positions, types);
        }
    }
    if (!m_s.controller->createLink(ballId, playerId, customOffset, customStrength, type, priority))
        return false;
    // Read back because the controller may have computed the offset and strength, or kept the old
    // ones for a ball already linked.
    const auto link = m_s.controller->getLink(ballId);
    if (!link)
        return false;
    if (history) {
        Json data { { "ballId", toJson(ballId) }, { "playerId", toJson(playerId) },
            { "linkType", static_cast<int64_t>(link->linkType()) },
            { "offsetX", link->linkOffset().dx }, { "offsetY", link->linkOffset().dy },
            { "strength", link->linkStrength() } };
        Json previous = Json::object();
        if (noted) {
            data["ballRotation"] = noted->rotation();
            previous["ballRotation"] = noted->rotation();
            previous["originalBallPosition"]
                = Json { { "x", noted->position().x() }, { "y", noted->position().y() } };
        }
        const DateTime now = DateTime::now();
        history->setCurrentFrameContext(frame);
        history->recordAction(HistoryAction(QString::number(now.millisecondsSinceEpoch()),
            HistoryActionType::magnetismLinkCreate, now, JsonMap(std::move(data)),
            JsonMap(std::move(previous)),
            QStringLiteral("Created magnetism link: Ball ") + ballId + QStringLiteral(" -> Player ")
                + playerId));
    }
    if (phase().isEditing())
        persistLink(ballId, *link, frame, branch);
    // A linked ball follows its player, so its own path into this frame is cleared in any phase.
    clearBallTrajectory(ballId, frame, branch);
    if (skipHistory)
        notifyListeners();
    return true;
}

bool MagnetismEditor::removeLink(const QString& ballId, bool skipHistory)
{
    if (!phase().isEditing() && !skipHistory)
        return false;
    const int frame = currentFrameIndex();
    const QString branch = currentBranchId();
    const auto link = m_s.controller->getLink(ballId);
    // History is asked for just when a link exists, so `link` holds a value wherever `history` is
    // set. The link is fetched before the removal because the entry needs its player, kind, offset
    // and strength.
    const auto history = skipHistory || !link ? nullptr : recorder();
    std::optional<ObjectState> noted;
    if (history)
        noted = m_s.objectStates->getObjectState(ballId, frame);
    if (!m_s.controller->removeLink(ballId))
        return false;
    if (history) {
        history->setCurrentFrameContext(frame);
        HistoryAction::MagnetismLinkRemoveArgs args { .ballId = ballId,
            .playerId = link->playerId(),
            .link = { .linkType = static_cast<int64_t>(link->linkType()),
                .offsetX = link->linkOffset().dx,
                .offsetY = link->linkOffset().dy,
                .strength = link->linkStrength() } };
        if (noted) {
            args.ballRotation = noted->rotation();
            args.trajectoryIn = noted->trajectoryIn();
        }
        history->recordAction(HistoryAction::magnetismLinkRemove(args));
    }
    if (phase().isEditing())
        removeLinkFromStore(ballId, frame, branch);
    return true;
}

void MagnetismEditor::updateLinkOffset(const QString& ballId, const LinkOffset& offset)
{
    const auto link = m_s.controller->getLink(ballId);
    if (!link)
        return;
    // Going through the whole map lets an inactive link change too, unlike the controller's
    // setLinkOffset, and tells change listeners without a link event.
    MagnetismLinkMap links = m_s.controller->activeLinks();
    const MagnetismLink changed = link->copyWith({ .linkOffset = offset });
    links.set(ballId, changed);
    m_s.controller->setLinksForAnimation(links);
    if (phase().isEditing())
        persistLink(ballId, changed, currentFrameIndex(), currentBranchId());
}

bool MagnetismEditor::onLinkedBallMove(const QString& ballId, const Position& position,
    double distanceScale, double objectScale, bool skipHistory)
{
    // True tells the caller that the link was broken; a ball still held, or one without an active
    // link, gives false.
    const auto link = m_s.controller->getLink(ballId);
    if (!link || !link->isActive())
        return false;
    if (m_s.controller->shouldUnlinkBall(ballId, position, distanceScale, objectScale)) {
        // With history, removeLink refuses outside the editing phase and the link stays. Without
        // it the live link goes in any phase, and the stored one while editing.
        if (!skipHistory)
            return removeLink(ballId);
        const bool removed = m_s.controller->removeLink(ballId);
        if (removed && phase().isEditing())
            removeLinkFromStore(ballId, currentFrameIndex(), currentBranchId());
        return removed;
    }
    m_s.controller->updateLinkOffset(ballId);
    // The link is read again, since updateLinkOffset stored a changed copy and `link` still has
    // the old offset.
    if (phase().isEditing())
        if (const auto changed = m_s.controller->getLink(ballId))
            persistLink(ballId, *changed, currentFrameIndex(), currentBranchId());
    return false;
}

} // namespace velmora
