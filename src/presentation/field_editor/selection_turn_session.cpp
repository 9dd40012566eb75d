/*
 * Turns the selected players and balls by an angle, live while the angle changes and then as one
 * step in the history. begin captures the starting facings and the balls linked to selected
 * players, apply shows the turn for a given angle in the object states, links and frame store, and
 * commit records the difference between the start and the last applied angle. The start values in
 * m_turn stay the reference throughout, so commit must follow apply.
 */
#include "presentation/field_editor/selection_turn_session.h"

#include "presentation/field_editor/canvas_document.h"

#include "domain/editor/object_state_manager_provider.h"
#include "domain/history/history_manager_component.h"
#include "domain/magnetism/magnetism_controller.h"
#include "domain/magnetism/magnetism_editor_provider.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include "data/models/field_configuration.h"

#include "core/state/provider_container.h"

#include <algorithm>

namespace velmora {

namespace {

std::optional<StrategyObjectType> kindOf(const Json& objects, const QString& id)
{
    const std::string key = id.toStdString();
    // The key is checked first because indexing a const JSON object with a missing key is not
    // allowed.
    if (!objects.is_object() || !objects.contains(key))
        return std::nullopt;
    // An entry that cannot be parsed counts as having no kind, so it drops out of the turn without
    // stopping the rest of the selection.
    try {
        return StrategyObject::fromJson(objects[key]).type();
    } catch (...) {
        return std::nullopt;
    }
}

QSizeF fieldSizeOf(const Json& play)
{
    try {
        if (play.contains("fieldConfiguration") && play["fieldConfiguration"].is_object()) {
            const FieldConfiguration c = FieldConfiguration::fromJson(play["fieldConfiguration"]);
            // The height comes from the field's width scaled by pixels per meter, not from a
            // stored canvas height. A play without a readable configuration falls back to 1 by 1.
            return { c.baseCanvasWidth(), c.width() * c.pixelsPerMeter() };
        }
    } catch (...) {
    }
    return { 1.0, 1.0 };
}

} // namespace

SelectionTurnSession::SelectionTurnSession(state::ProviderContainer& container, SelectionTurn turn)
    : m_container(container)
    , m_turn(std::move(turn))
{
}

// Returns null when there is no play or nothing in the selection can turn, so callers must check
// the result before using it.
std::shared_ptr<SelectionTurnSession> SelectionTurnSession::begin(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds)
{
    const auto document = std::make_shared<CanvasDocument>(container);
    const auto play = document ? document->document() : nullptr;
    if (!play || !play->is_object())
        return nullptr;
    const Json objects = play->value("objects", Json::object());
    const auto states = container.read(objectStateManagerProvider);
    const auto controller = container.read(magnetismControllerProvider);

    OrderedMap<QString, double> facings;
    std::vector<QString> players;
    for (const QString& id : selectedIds) {
        const auto kind = kindOf(objects, id);
        const auto state = states->getObjectState(id);
        // Skips ids that the play does not know, that have no current state, or that are neither
        // player nor ball.
        if (!kind || !state
            || (*kind != StrategyObjectType::player && *kind != StrategyObjectType::ball))
            continue;
        facings.set(id, state->rotation());
        if (*kind == StrategyObjectType::player)
            players.push_back(id);
    }
    // Links are followed in a second pass because a ball may come before its player in the
    // selection; by now every selected ball is in facings and can be taken out again. A linked
    // ball rides along even if it was not selected itself.
    std::vector<TurnRider> riders;
    for (const QString& playerId : players) {
        const auto player = states->getObjectState(playerId);
        if (!player)
            continue;
        for (const MagnetismLink& link : controller->getPlayerLinks(playerId)) {
            if (!link.isActive())
                continue;
            const auto ball = states->getObjectState(link.ballId());
            if (!ball)
                continue;
            // A riding ball must not also turn on its own, or it would be updated and recorded
            // twice.
            facings.erase(link.ballId());
            // The player's position is the pivot, and the offset and rotation are those before any
            // turning, which commit needs for the undo values.
            riders.push_back(
                { link.ballId(), QPointF(player->position().x(), player->position().y()),
                    QPointF(link.linkOffset().dx, link.linkOffset().dy), ball->rotation() });
        }
    }
    SelectionTurn turn(std::move(facings), fieldSizeOf(*play), std::move(riders));
    if (turn.isEmpty())
        return nullptr;
    return std::make_shared<SelectionTurnSession>(container, std::move(turn));
}

bool SelectionTurnSession::turnSelection(
    state::ProviderContainer& container, const std::vector<QString>& selectedIds, double angle)
{
    const auto session = begin(container, selectedIds);
    if (!session)
        return false;
    // commit works from the angle that apply stores, so this order matters.
    session->apply(angle);
    return session->commit();
}

// The angle is the total since begin, not a step: calling with 0.2 and then 0.5 ends at 0.5, not
// 0.7. That lets a drag call this repeatedly without rounding errors adding up.
void SelectionTurnSession::apply(double angle)
{
    m_angle = angle;
    const auto states = m_container.read(objectStateManagerProvider);
    // Through the holder, so that what shows the states (the canvas, the panels) follows.
    const auto holder = m_container.notifier(objectStateManagerProvider);
    const OrderedMap<QString, double> facings = m_turn.facingsAfter(angle);
    for (const auto& [id, startFacing] : m_turn.facings()) {
        (void)startFacing;
        // An object removed since the session began is passed over.
        const auto state = states->getObjectState(id);
        if (!state)
            continue;
        holder->updateObjectState(
            id, state->copyWith({ .rotation = facings.valueOr(id, 0.0) }), true);
    }
    if (!m_turn.riders().empty()) {
        const auto controller = m_container.read(magnetismControllerProvider);
        for (const TurnedRider& rider : m_turn.ridersAfter(angle)) {
            const auto state = states->getObjectState(rider.id);
            if (!state)
                continue;
            // The link offset changes together with the ball's position; otherwise the link would
            // still describe where the ball was before the turn.
            controller->setLinkOffset(rider.id, { rider.linkOffset.x(), rider.linkOffset.y() });
            holder->updateObjectState(rider.id,
                state->copyWith({ .position = Position(rider.position.x(), rider.position.y()),
                    .rotation = rider.facing }),
                true);
        }
        // Saved once, after the loop, when all the riders have their new offsets.
        m_container.read(magnetismEditorProvider)->saveCurrentLinksToStore();
    }
    // The store takes the states only after both loops, so the current frame receives players and
    // riding balls in their turned positions together.
    const auto store = m_container.read(frameStoreProvider);
    store->updateObjectStates(
        store->currentBranchId(), store->currentFrameIndex(), states->getFrameStates());
    m_container.notifier(timelineControllerProvider)->invalidateCurrentAnimation();
}

bool SelectionTurnSession::commit()
{
    // Both ends are tested because an angle just below a full turn is as close to the start as one
    // just above zero: 0.0005 and fullTurn - 0.0005 both record nothing, while 0.002 is recorded.
    const double reduced = SelectionTurn::normalize(m_angle);
    if (reduced < 0.001 || reduced > SelectionTurn::fullTurn - 0.001)
        return false;
    const auto states = m_container.read(objectStateManagerProvider);
    // Read once, so that all the actions name the same frame and branch.
    const EditedFrame frame = editedFrameOf(*m_container.read(frameStoreProvider));
    const OrderedMap<QString, double> facings = m_turn.facingsAfter(m_angle);
    std::vector<HistoryAction> actions;
    for (const auto& [id, startFacing] : m_turn.facings()) {
        const auto state = states->getObjectState(id);
        if (!state)
            continue;
        // These objects turn in place, so both positions are the current one and only the rotation
        // differs.
        actions.push_back(HistoryAction::objectMove({ .objectId = id,
            .fromPosition = state->position(),
            .toPosition = state->position(),
            .fromRotation = startFacing,
            .toRotation = facings.valueOr(id, 0.0),
            .frameNumber = frame.frameNumber,
            .branchId = frame.branchId }));
    }
    const std::vector<TurnedRider> turned = m_turn.ridersAfter(m_angle);
    // Riders and their turned results are paired by index, so ridersAfter has to keep the order of
    // riders.
    for (std::size_t i = 0; i < m_turn.riders().size() && i < turned.size(); ++i) {
        const TurnRider& rider = m_turn.riders()[i];
        // The starting position is rebuilt from the pivot and offset because apply has already
        // moved the ball: pivot (10, 5) with offset (2, 0) gives (12, 5).
        actions.push_back(HistoryAction::objectMove({ .objectId = rider.id,
            .fromPosition = Position(
                rider.pivot.x() + rider.linkOffset.x(), rider.pivot.y() + rider.linkOffset.y()),
            .toPosition = Position(turned[i].position.x(), turned[i].position.y()),
            .fromRotation = rider.startFacing,
            .toRotation = turned[i].facing,
            .frameNumber = frame.frameNumber,
            .branchId = frame.branchId,
            .oldLinkOffset
            = HistoryAction::LinkOffset { rider.linkOffset.x(), rider.linkOffset.y() },
            .newLinkOffset
            = HistoryAction::LinkOffset { turned[i].linkOffset.x(), turned[i].linkOffset.y() } }));
    }
    const auto document = std::make_shared<CanvasDocument>(m_container);
    if (document) {
        // Several actions go into one batch so that they form a single history entry. The count
        // includes riders: one player with one linked ball gives "Turned 2 objects".
        if (actions.size() == 1) {
            document->recordAction(actions.front());
        } else if (const auto history = document->history(); history && !actions.empty()) {
            const QString count = QString::number(actions.size());
            const QString batch = history->startBatch(QStringLiteral("Turn ") + count);
            for (const HistoryAction& action : actions)
                history->addToBatch(batch, action);
            history->commitBatch(
                batch, QStringLiteral("Turned ") + count + QStringLiteral(" objects"));
        }
        document->markEdited();
    }
    return true;
}

} // namespace velmora
