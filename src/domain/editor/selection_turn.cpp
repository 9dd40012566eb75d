/*
 * Computes a turned selection's facings and rider positions from stored start values, and picks
 * the object to turn about. Each angle is the total since the start, so repeated calls do not
 * accumulate rounding error. Neither turning method snaps; snapStop is a separate step for the
 * caller.
 */
#include "domain/editor/selection_turn.h"

#include "core/numbers.h"

#include <cmath>
#include <limits>

namespace velmora {

SelectionTurn::SelectionTurn(
    OrderedMap<QString, double> facings, QSizeF fieldSize, std::vector<TurnRider> riders)
    : m_facings(std::move(facings))
    , m_fieldSize(fieldSize)
    , m_riders(std::move(riders))
{
}

double SelectionTurn::normalize(double angle)
{
    return euclideanMod(angle, fullTurn);
}

std::optional<double> SelectionTurn::snapStop(double angle)
{
    if (std::isnan(angle))
        return std::nullopt;
    // The stop is not normalised: 6.3 gives 24 steps, about 6.283, not 0. An angle of 0.35 rounds
    // to 0.262, which is 0.088 away, so nothing is returned.
    const double stop = roundHalfAwayFromZero(angle / snapStep) * snapStep;
    if (std::abs(angle - stop) <= snapReach)
        return stop;
    return std::nullopt;
}

OrderedMap<QString, double> SelectionTurn::facingsAfter(double angle) const
{
    OrderedMap<QString, double> out;
    for (const auto& [id, facing] : m_facings)
        out.set(id, normalize(facing + angle));
    for (const TurnRider& rider : m_riders)
        out.set(rider.id, normalize(rider.startFacing + angle));
    return out;
}

std::vector<TurnedRider> SelectionTurn::ridersAfter(double angle) const
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double w = m_fieldSize.width();
    const double h = m_fieldSize.height();
    std::vector<TurnedRider> out;
    out.reserve(m_riders.size());
    for (const TurnRider& r : m_riders) {
        const double dx = r.linkOffset.x();
        const double dy = r.linkOffset.y();
        // Scale to pixels, rotate, scale back. On a 200 x 100 field, a quarter turn takes (0.1, 0)
        // through (0, 20) pixels to (0, 0.2).
        const QPointF offset((dx * w * c - dy * h * s) / w, (dx * w * s + dy * h * c) / h);
        out.push_back({ r.id, offset, r.pivot + offset, normalize(r.startFacing + angle) });
    }
    return out;
}

std::optional<QString> turnLeadOf(
    const OrderedMap<QString, QPointF>& fallback, const OrderedMap<QString, QPointF>& preferred)
{
    const OrderedMap<QString, QPointF>& candidates = preferred.isEmpty() ? fallback : preferred;
    if (candidates.isEmpty())
        return std::nullopt;
    QPointF sum;
    for (const auto& [id, p] : candidates)
        sum += p;
    const QPointF centroid = sum / static_cast<double>(candidates.size());
    std::optional<QString> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& [id, p] : candidates) {
        const double dx = p.x() - centroid.x();
        const double dy = p.y() - centroid.y();
        const double d = dx * dx + dy * dy;
        // One NaN coordinate makes the centroid NaN too, so every candidate is skipped.
        if (std::isnan(d))
            continue;
        // Candidates at (0, 0) and (2, 0) both score 1, so the lower id wins whatever the map
        // order.
        if (d < bestDistance || (d == bestDistance && best && QString::compare(id, *best) < 0)) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

} // namespace velmora
