/*
 * Finds where on the field a lesson cue should point, from a snapshot of the play handed over at
 * construction. An object anchor takes two steps: its role is turned into an object id, then the
 * id into that object's position in the frame, and either step may come up empty. objectTypesOf
 * builds the object list the constructor takes, and the order of that list decides which player
 * counts as first or second.
 */
#include "presentation/widgets/tutorial/tutorial_anchor_resolver.h"

#include "data/models/enum_names.h"

#include <cmath>

namespace velmora {

TutorialAnchorResolver::TutorialAnchorResolver(ObjectTypes objectTypes, ObjectStateMap frameStates,
    std::optional<QString> lastCreatedObjectId, std::optional<QString> lastSelectedObjectId,
    std::optional<Position> viewCentre)
    : m_objectTypes(std::move(objectTypes))
    , m_frameStates(std::move(frameStates))
    , m_lastCreated(std::move(lastCreatedObjectId))
    , m_lastSelected(std::move(lastSelectedObjectId))
    , m_viewCentre(viewCentre)
{
}

std::optional<Position> TutorialAnchorResolver::resolve(
    const std::optional<TutorialAnchor>& anchor) const
{
    if (!anchor)
        return std::nullopt;
    // A spot carries its own coordinates, so the frame states play no part. std::get below throws
    // for anything but an object anchor, so another kind of anchor would need its own branch
    // before it.
    if (const auto* spot = std::get_if<TutorialSpotAnchor>(&*anchor))
        return Position(spot->x, spot->y);
    return poseOf(idFor(std::get<TutorialObjectAnchor>(*anchor).role));
}

TutorialAnchorResolver::ObjectTypes TutorialAnchorResolver::objectTypesOf(const Json& document)
{
    ObjectTypes out;
    if (!document.is_object())
        return out;
    const auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_object())
        return out;
    for (const auto& [id, value] : objects->items()) {
        if (!value.is_object())
            continue;
        const auto type = value.find("type");
        if (type == value.end() || !type->is_string())
            continue;
        const auto kind
            = enumFromName<StrategyObjectType>(QString::fromStdString(type->get<std::string>()));
        if (kind)
            out.emplace_back(QString::fromStdString(id), *kind);
    }
    return out;
}

std::optional<QString> TutorialAnchorResolver::idFor(TutorialObjectRole role) const
{
    // A remembered id counts only while the object list still holds it, so the id of a deleted
    // object gives none instead of a stale target.
    const auto known = [this](const std::optional<QString>& id) -> std::optional<QString> {
        if (!id)
            return std::nullopt;
        for (const auto& entry : m_objectTypes)
            if (entry.first == *id)
                return id;
        return std::nullopt;
    };
    switch (role) {
    case TutorialObjectRole::lastCreated:
        return known(m_lastCreated);
    case TutorialObjectRole::lastSelected:
        return known(m_lastSelected);
    case TutorialObjectRole::ball:
        return nthOfKind(StrategyObjectType::ball, 0);
    case TutorialObjectRole::firstPlayer:
        return nthOfKind(StrategyObjectType::player, 0);
    case TutorialObjectRole::secondPlayer:
        return nthOfKind(StrategyObjectType::player, 1);
    case TutorialObjectRole::anyPlayer:
        return mostVisiblePlayer();
    }
    return std::nullopt;
}

// n counts down only on entries of the wanted kind, because && skips the decrement for the others.
// For player, ball, player and n = 1, the first player lowers n to 0, the ball leaves it alone and
// the second player is returned.
std::optional<QString> TutorialAnchorResolver::nthOfKind(StrategyObjectType kind, int n) const
{
    for (const auto& [id, type] : m_objectTypes)
        if (type == kind && n-- == 0)
            return id;
    return std::nullopt;
}

// The visible player nearest the middle of the view; ties go to the earlier one. Without a
// view centre, or with no visible player, the first player.
std::optional<QString> TutorialAnchorResolver::mostVisiblePlayer() const
{
    const std::optional<QString> first = nthOfKind(StrategyObjectType::player, 0);
    if (!m_viewCentre)
        return first;
    std::optional<QString> best;
    double bestDistance = 0.0;
    for (const auto& [id, type] : m_objectTypes) {
        if (type != StrategyObjectType::player)
            continue;
        const ObjectState* state = m_frameStates.find(id);
        if (!state || !state->isVisible())
            continue;
        const double distance = std::hypot(
            state->position().x() - m_viewCentre->x(), state->position().y() - m_viewCentre->y());
        // best is tested first, so the initial 0.0 is never compared as a distance.
        if (!best || distance < bestDistance) {
            best = id;
            bestDistance = distance;
        }
    }
    // The fallback may itself be hidden or without a state; poseOf then gives no position.
    return best ? best : first;
}

std::optional<Position> TutorialAnchorResolver::poseOf(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    const ObjectState* state = m_frameStates.find(*id);
    if (!state || !state->isVisible())
        return std::nullopt;
    return state->position();
}

} // namespace velmora
