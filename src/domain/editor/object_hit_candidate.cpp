/*
 * Orders the objects under a pointer and returns their ids, best first. The ranking sorts a copy
 * with compareHitCandidates, whose helpers return -1, 0 or 1, so that a zero passes the decision
 * to the next criterion.
 */
#include "domain/editor/object_hit_candidate.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// IEEE total order as far as ranking needs it: -0 before +0, NaN after every number.
int compareDistances(double a, double b)
{
    const bool nanA = std::isnan(a);
    const bool nanB = std::isnan(b);
    if (nanA || nanB)
        return nanA == nanB ? 0 : (nanA ? 1 : -1);
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    // Plain comparison treats both zeros as equal, so the sign bit has to separate them.
    if (a == 0.0 && std::signbit(a) != std::signbit(b))
        return std::signbit(a) ? -1 : 1;
    return 0;
}

int compareDepths(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int compareHitCandidates(const ObjectHitCandidate& a, const ObjectHitCandidate& b)
{
    if (a.hit.kind != b.hit.kind)
        return a.hit.kind == SelectionHitKind::direct ? -1 : 1;
    if (a.hit.kind == SelectionHitKind::direct) {
        // Swapped arguments put the larger depth first: for depths 5 and 2 the result is -1.
        if (const int byDepth = compareDepths(b.depth, a.depth))
            return byDepth;
        return compareDistances(a.hit.distance, b.hit.distance);
    }
    if (const int byDistance = compareDistances(a.hit.distance, b.hit.distance))
        return byDistance;
    return compareDepths(b.depth, a.depth);
}

std::vector<QString> rankHitCandidates(const std::vector<ObjectHitCandidate>& candidates)
{
    std::vector<ObjectHitCandidate> sorted = candidates;
    // Stability keeps full ties in input order. The sort needs a consistent ordering, which raw
    // comparisons with NaN would break.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const auto& a, const auto& b) { return compareHitCandidates(a, b) < 0; });
    std::vector<QString> ids;
    ids.reserve(sorted.size());
    for (const auto& c : sorted)
        ids.push_back(c.objectId);
    return ids;
}

} // namespace velmora
