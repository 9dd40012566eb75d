#pragma once

#include "domain/magnetism/magnetism_link.h"
#include "domain/utils/position_bounds.h"

#include "data/models/position.h"
#include "data/models/strategy_object.h"

#include "core/ordered_map.h"
#include "core/state/change_notifier.h"
#include "core/state/component_notifier.h"
#include "core/state/event_listeners.h"
#include "core/state/provider.h"
#include "core/subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

struct LinkCreationEvent { };

// One link as the painter draws it.
struct LinkVisualizationData {
    MagnetismLink link;
};

// The values updateLink changes; each left out keeps the link's own.
struct MagnetismLinkUpdate {
    std::optional<MagnetismLinkType> linkType {};
    std::optional<LinkOffset> newOffset {};
    std::optional<int64_t> newPriority {};
    std::optional<double> newStrength {};
};

// The ball-player links in force now: the current keyframe's while editing, blended ones during
// playback. A player carries at most 3 links. Every ball position it computes is clamped into
// its position bounds. UI thread only.
class BallMagnetismControllerComponent : public state::ChangeNotifier {
public:
    static constexpr int maxLinks = 3;
    static constexpr double blendFactor = 0.3;

    const PositionBounds& positionBounds() const { return m_bounds; }
    void setPositionBounds(const PositionBounds& bounds) { m_bounds = bounds; }

    // False when the ids are not a known ball and player. A linked ball moves to the player and
    // kind, keeping offset, strength and priority. Throws BusinessRuleException
    // PLAYER_LINK_LIMIT_EXCEEDED when the player already carries 3 links.
    bool createLink(const QString& ballId, const QString& playerId,
        std::optional<LinkOffset> customOffset = std::nullopt,
        std::optional<double> customStrength = std::nullopt,
        MagnetismLinkType linkType = MagnetismLinkType::possession,
        std::optional<int64_t> priority = std::nullopt);
    // As createLink without the per-player limit: for links a keyframe already holds.
    bool restoreLink(const QString& ballId, const QString& playerId, LinkOffset offset,
        double strength, MagnetismLinkType linkType, int64_t priority);
    bool updateLink(const QString& ballId, const std::optional<QString>& newPlayerId,
        const MagnetismLinkUpdate& update = {});
    bool removeLink(const QString& ballId);
    std::optional<MagnetismLink> getLink(const QString& ballId) const;
    // Highest priority first; equal priorities in link order.
    std::vector<MagnetismLink> getPlayerLinks(const QString& playerId) const;
    bool setLinkOffset(const QString& ballId, const LinkOffset& offset);
    bool updateLinkOffset(const QString& ballId);
    void updateMagnetismLinkOffsetFromPositions(
        const QString& ballId, const Position& ball, const Position& player);
    // The drag rule: from `current` towards player + offset by 1 - (1 - strength) * 0.3.
    std::optional<Position> calculateBallPosition(
        const QString& ballId, const Position& current) const;
    // Strictly beyond 5 x objectScale (distance in field units x distanceScale).
    bool shouldUnlinkBall(const QString& ballId, const Position& position, double distanceScale,
        double objectScale) const;
    // Replaces the known objects and drops every link that no longer validates. Taken by value:
    // a caller done with its maps moves them in (the canvas does on every drag repaint).
    void updateObjectData(
        OrderedMap<QString, Position> positions, OrderedMap<QString, StrategyObjectType> types);

    const MagnetismLinkMap& activeLinks() const { return m_links; }
    const OrderedMap<QString, Position>& objectPositions() const { return m_positions; }
    const OrderedMap<QString, StrategyObjectType>& objectTypes() const { return m_types; }
    std::vector<LinkVisualizationData> getLinkVisualizationData() const;

    void clearAllLinksForAnimation() { m_links.clear(); }
    void clearAllLinksAndNotify();
    void setLinksForAnimation(const MagnetismLinkMap& links);

    Subscription addLinkEventListener(std::function<void(const LinkCreationEvent&)> listener);
    void dispose() override;

private:
    bool validate(const QString& ballId, const QString& playerId) const;
    bool makeLink(const QString& ballId, const QString& playerId, std::optional<LinkOffset> offset,
        std::optional<double> strength, MagnetismLinkType linkType, std::optional<int64_t> priority,
        bool enforceLimit);
    LinkOffset computeOffset(
        const QString& ballId, const QString& playerId, MagnetismLinkType type) const;
    void announce();

    PositionBounds m_bounds;
    MagnetismLinkMap m_links;
    state::EventListeners<LinkCreationEvent> m_eventListeners;
    OrderedMap<QString, Position> m_positions;
    OrderedMap<QString, StrategyObjectType> m_types;
    // Every link validates against the known objects: each was checked as it was made or
    // given a new player, or swept since. Only links handed in whole may not.
    bool m_linksValidated = true;
};

// One controller for the life of the container.
class MagnetismControllerNotifier final
    : public state::ComponentNotifier<BallMagnetismControllerComponent> {
protected:
    std::shared_ptr<BallMagnetismControllerComponent> make() override;
};

inline const state::NotifierProvider<MagnetismControllerNotifier> magnetismControllerProvider {
    state::Lifetime::kept
};

} // namespace velmora
