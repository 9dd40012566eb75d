/*
 * Holds the ball links in force and answers where a linked ball goes and when it breaks free.
 * Links are keyed by ball id, so a ball has at most one. New links are checked against the known
 * objects, stored and then announced, while links handed in whole skip the check and clear
 * m_linksValidated. updateObjectData must supply the objects before links can be made; it also
 * sweeps out links whose objects are gone and sets the flag again.
 */
#include "domain/magnetism/magnetism_controller.h"

#include "domain/utils/math_utils.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Whether the two maps hold the same keys in the same places, told by the keys' shared text
// (maps made from the same cached keys share it); false also when that is not known.
template<typename V> bool sameKeys(const OrderedMap<QString, V>& a, const OrderedMap<QString, V>& b)
{
    if (a.size() != b.size())
        return false;
    const auto& x = a.entries();
    const auto& y = b.entries();
    // Equal keys stored apart, or the same keys in another order, give false, which merely costs
    // updateObjectData a full check.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].first.constData() != y[i].first.constData()
            || x[i].first.size() != y[i].first.size())
            return false;
    return true;
}

} // namespace

bool BallMagnetismControllerComponent::validate(
    const QString& ballId, const QString& playerId) const
{
    const auto* ballType = m_types.find(ballId);
    const auto* playerType = m_types.find(playerId);
    // Both maps must know both ids: a position without a kind, or a pair of two balls, is refused.
    return m_positions.contains(ballId) && m_positions.contains(playerId) && ballType
        && *ballType == StrategyObjectType::ball && playerType
        && *playerType == StrategyObjectType::player;
}

LinkOffset BallMagnetismControllerComponent::computeOffset(
    const QString& ballId, const QString& playerId, MagnetismLinkType type) const
{
    const Position* ball = m_positions.find(ballId);
    const Position* player = m_positions.find(playerId);
    if (!ball || !player)
        return MagnetismLink::defaultOffset(type);
    const double dx = ball->x() - player->x();
    const double dy = ball->y() - player->y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // Just the direction is kept, at a fixed distance of 0.04: a ball at (0.03, 0.04) from its
    // player is 0.05 away and gets (0.024, 0.032). A ball practically on its player has no usable
    // direction to divide out and gets 0.04 along x.
    if (length > 0.0001)
        return { dx / length * 0.04, dy / length * 0.04 };
    return { 0.04, 0.0 };
}

// Called after m_links has changed, so listeners read the new state. Despite its name the event
// also follows updates and removals, and it carries no data to tell them apart.
void BallMagnetismControllerComponent::announce()
{
    // A subscriber's failure does not keep the event from the others.
    m_eventListeners.fire(LinkCreationEvent {});
    notifyListeners();
}

bool BallMagnetismControllerComponent::createLink(const QString& ballId, const QString& playerId,
    std::optional<LinkOffset> customOffset, std::optional<double> customStrength,
    MagnetismLinkType linkType, std::optional<int64_t> priority)
{
    return makeLink(ballId, playerId, customOffset, customStrength, linkType, priority, true);
}

bool BallMagnetismControllerComponent::restoreLink(const QString& ballId, const QString& playerId,
    LinkOffset offset, double strength, MagnetismLinkType linkType, int64_t priority)
{
    return makeLink(ballId, playerId, offset, strength, linkType, priority, false);
}

bool BallMagnetismControllerComponent::makeLink(const QString& ballId, const QString& playerId,
    std::optional<LinkOffset> customOffset, std::optional<double> customStrength,
    MagnetismLinkType linkType, std::optional<int64_t> priority, bool enforceLimit)
{
    if (!validate(ballId, playerId))
        return false;
    // A ball already linked is pointed at the new player instead of being linked twice; updateLink
    // makes the announcement.
    if (m_links.contains(ballId))
        return updateLink(ballId, playerId, { .linkType = linkType });
    // Inactive links count as well. The limit is tested before anything is stored, so a throw
    // leaves the links as they were.
    const auto carried = std::count_if(m_links.begin(), m_links.end(),
        [&](const auto& entry) { return entry.second.playerId() == playerId; });
    if (enforceLimit && carried >= maxLinks)
        throw BusinessRuleException(QStringLiteral("Player ") + playerId
                + QStringLiteral(" has reached maximum link limit (") + QString::number(maxLinks)
                + u')',
            { .code = QStringLiteral("PLAYER_LINK_LIMIT_EXCEEDED"),
                .context = Json { { "playerId", toJson(playerId) }, { "maxLinks", maxLinks } } });
    const LinkOffset offset = customOffset.value_or(computeOffset(ballId, playerId, linkType));
    MagnetismLink link
        = MagnetismLink::ofType(linkType, ballId, playerId, offset, priority, customStrength);
    // A strength given by the caller is set as it is, whatever ofType made of it.
    if (customStrength)
        link = link.copyWith({ .linkStrength = *customStrength });
    m_links.set(ballId, link);
    announce();
    return true;
}

bool BallMagnetismControllerComponent::updateLink(const QString& ballId,
    const std::optional<QString>& newPlayerId, const MagnetismLinkUpdate& update)
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link)
        return false;
    // Ids are checked just when the player changes; an update that names the link's own player
    // goes through without a check.
    if (newPlayerId && *newPlayerId != link->playerId() && !validate(ballId, *newPlayerId))
        return false;
    // Empty optionals leave the link's own values, so makeLink can pass a kind alone.
    m_links.set(ballId,
        link->copyWith({ .playerId = newPlayerId,
            .linkType = update.linkType,
            .linkOffset = update.newOffset,
            .linkStrength = update.newStrength,
            .priority = update.newPriority }));
    announce();
    return true;
}

bool BallMagnetismControllerComponent::removeLink(const QString& ballId)
{
    if (!m_links.erase(ballId))
        return false;
    announce();
    return true;
}

std::optional<MagnetismLink> BallMagnetismControllerComponent::getLink(const QString& ballId) const
{
    return m_links.value(ballId);
}

std::vector<MagnetismLink> BallMagnetismControllerComponent::getPlayerLinks(
    const QString& playerId) const
{
    std::vector<MagnetismLink> out;
    for (const auto& [ballId, link] : m_links)
        if (link.playerId() == playerId)
            out.push_back(link);
    std::stable_sort(out.begin(), out.end(),
        [](const MagnetismLink& a, const MagnetismLink& b) { return a.priority() > b.priority(); });
    return out;
}

bool BallMagnetismControllerComponent::setLinkOffset(
    const QString& ballId, const LinkOffset& offset)
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link || !link->isActive())
        return false;
    m_links.set(ballId, link->copyWith({ .linkOffset = offset }));
    announce();
    return true;
}

bool BallMagnetismControllerComponent::updateLinkOffset(const QString& ballId)
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link || !link->isActive())
        return false;
    // The offset comes from the positions last handed to updateObjectData, so those must be
    // current before this call.
    m_links.set(ballId,
        link->copyWith(
            { .linkOffset = computeOffset(ballId, link->playerId(), link->linkType()) }));
    announce();
    return true;
}

void BallMagnetismControllerComponent::updateMagnetismLinkOffsetFromPositions(
    const QString& ballId, const Position& ball, const Position& player)
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link)
        return;
    // This offset is the full difference, not shortened to 0.04 as in computeOffset: a ball at x
    // 0.75 and a player at x 0.5 give 0.25. Naming the link's own player leaves out the id check.
    updateLink(ballId, link->playerId(),
        { .newOffset = LinkOffset { ball.x() - player.x(), ball.y() - player.y() } });
}

std::optional<Position> BallMagnetismControllerComponent::calculateBallPosition(
    const QString& ballId, const Position& current) const
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link || !link->isActive())
        return std::nullopt;
    const Position* player = m_positions.find(link->playerId());
    if (!player)
        return std::nullopt;
    // A strength outside 0..1 (a received play) neither overshoots nor pulls away.
    const double t = std::clamp(1.0 - (1.0 - link->linkStrength()) * blendFactor, 0.0, 1.0);
    // Strength 1 gives t = 1 and lands on the offset at once; strength 0.5 gives 0.85, and
    // strength 0 still goes 0.7 of the way.
    const double x = MathUtils::lerp(current.x(), player->x() + link->linkOffset().dx, t);
    const double y = MathUtils::lerp(current.y(), player->y() + link->linkOffset().dy, t);
    return Position(m_bounds.clampX(x), m_bounds.clampY(y));
}

bool BallMagnetismControllerComponent::shouldUnlinkBall(
    const QString& ballId, const Position& position, double distanceScale, double objectScale) const
{
    const MagnetismLink* link = m_links.find(ballId);
    if (!link || !link->isActive())
        return false;
    const Position* player = m_positions.find(link->playerId());
    if (!player)
        return false;
    const double dx = position.x() - player->x();
    const double dy = position.y() - player->y();
    // A ball at (0.06, 0.08) from its player with distanceScale 100 measures 10: it breaks free at
    // objectScale 1 (limit 5) but holds at 3 (limit 15).
    return std::sqrt(dx * dx + dy * dy) * distanceScale > 5.0 * objectScale;
}

void BallMagnetismControllerComponent::updateObjectData(
    OrderedMap<QString, Position> positions, OrderedMap<QString, StrategyObjectType> types)
{
    // A drag hands the same objects on every update with only positions moved: validity reads
    // only which ids are known and their kinds, so links valid before stay valid.
    const bool sameObjects = m_linksValidated && sameKeys(positions, m_positions)
        && sameKeys(types, m_types) && types == m_types;
    // The comparison above needs the old maps, so they are replaced after it, and before the
    // sweep, which validates against the new ones.
    m_positions = std::move(positions);
    m_types = std::move(types);
    if (sameObjects)
        return;
    // Ids are gathered first because removeLink erases from the map being walked. Each removal is
    // announced on its own.
    std::vector<QString> stale;
    for (const auto& [ballId, link] : m_links)
        if (!validate(ballId, link.playerId()))
            stale.push_back(ballId);
    for (const QString& ballId : stale)
        removeLink(ballId);
    m_linksValidated = true;
}

std::vector<LinkVisualizationData>
BallMagnetismControllerComponent::getLinkVisualizationData() const
{
    std::vector<LinkVisualizationData> out;
    // While the flag is set the position lookups are skipped; after setLinksForAnimation a link is
    // listed when both its objects have a position.
    for (const auto& [ballId, link] : m_links)
        if (link.isActive()
            && (m_linksValidated
                || (m_positions.contains(ballId) && m_positions.contains(link.playerId()))))
            out.push_back({ link });
    return out;
}

void BallMagnetismControllerComponent::clearAllLinksAndNotify()
{
    // Fires no link event, unlike removeLink; just the change listeners are told.
    m_links.clear();
    notifyListeners();
}

void BallMagnetismControllerComponent::setLinksForAnimation(const MagnetismLinkMap& links)
{
    m_links = links;
    // Links handed in whole may name objects not known here, so the next updateObjectData must
    // sweep even if the objects are the same.
    m_linksValidated = false;
    notifyListeners();
}

Subscription BallMagnetismControllerComponent::addLinkEventListener(
    std::function<void(const LinkCreationEvent&)> listener)
{
    return m_eventListeners.add(std::move(listener));
}

void BallMagnetismControllerComponent::dispose()
{
    m_eventListeners.clear();
    ChangeNotifier::dispose();
}

std::shared_ptr<BallMagnetismControllerComponent> MagnetismControllerNotifier::make()
{
    return std::make_shared<BallMagnetismControllerComponent>();
}

} // namespace velmora
