/*
 * Derives new timeline states from old ones and compares, hashes and prints them. A change goes
 * through copyWith, which leaves the source object untouched. Equality and hash work on different
 * sets of fields, so a new field needs a decision in each of them as well as in copyWith.
 */
#include "domain/timeline/timeline_state.h"

#include "data/models/internal/hashing.h"

#include "core/numbers.h"

namespace velmora {

// Tests whether each optional is present, not its value: headerCollapsed set to false or an empty
// branch map is written, while an unset entry keeps the old value.
TimelineState TimelineState::copyWith(const Changes& changes) const
{
    TimelineState next = *this;
    if (changes.animationDuration)
        next.m_animationDuration = *changes.animationDuration;
    if (changes.branches)
        next.m_branches = *changes.branches;
    if (changes.headerCollapsed)
        next.m_headerCollapsed = *changes.headerCollapsed;
    if (changes.performanceMetrics)
        next.m_performanceMetrics = *changes.performanceMetrics;
    if (changes.playbackDirection)
        next.m_playbackDirection = *changes.playbackDirection;
    if (changes.playbackPosition)
        next.m_playbackPosition = *changes.playbackPosition;
    if (changes.playbackState)
        next.m_playbackState = *changes.playbackState;
    if (changes.showBranchView)
        next.m_showBranchView = *changes.showBranchView;
    return next;
}

bool operator==(const TimelineState& a, const TimelineState& b)
{
    return a.m_playbackState == b.m_playbackState && a.m_playbackPosition == b.m_playbackPosition
        && a.m_animationDuration == b.m_animationDuration
        && a.m_playbackDirection == b.m_playbackDirection
        && a.m_headerCollapsed == b.m_headerCollapsed && a.m_showBranchView == b.m_showBranchView
        && a.m_branches == b.m_branches;
}

// Each hashed value is either compared by operator== or constant. States differing only in their
// branches share a hash, and equality tells them apart.
std::size_t TimelineState::hash() const
{
    return models_internal::hashRecord("TimelineState", m_playbackState, playbackSpeed(),
        loopMode(), m_playbackPosition, m_animationDuration,
        static_cast<int64_t>(m_playbackDirection), m_headerCollapsed, m_showBranchView);
}

QString TimelineState::toString() const
{
    return QStringLiteral("TimelineState(state: ") + enumText(m_playbackState)
        + QStringLiteral(", speed: ") + formatDouble(playbackSpeed()) + QStringLiteral("x)");
}

} // namespace velmora
