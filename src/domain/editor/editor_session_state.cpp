/*
 * Builds the phase values of an editor session and gives phases and whole sessions their text and
 * hash. The factories fill just the fields that belong to their kind, and the text and hash read
 * the same fields back. A session's hash and text are built on top of those of its phase.
 */
#include "domain/editor/editor_session_state.h"

#include "data/models/internal/hashing.h"

#include "core/numbers.h"

namespace velmora {

using models_internal::mix;

EditorPhase EditorPhase::loading(QString strategyId)
{
    // Fields of other kinds keep their defaults. The defaulted equality compares every member, so
    // this is what makes two phases of one kind differ by that kind's own fields alone.
    EditorPhase phase(Kind::loading);
    phase.m_strategyId = std::move(strategyId);
    return phase;
}

EditorPhase EditorPhase::animating(AnimationType type, int source, std::optional<int> target)
{
    EditorPhase phase(Kind::animating);
    phase.m_type = type;
    phase.m_source = source;
    phase.m_target = target;
    return phase;
}

QString EditorPhase::toString() const
{
    switch (m_kind) {
    case Kind::idle:
        return QStringLiteral("IdlePhase()");
    case Kind::loading:
        return QStringLiteral("LoadingPhase(strategyId: ") + m_strategyId + u')';
    case Kind::editing:
        return QStringLiteral("EditingPhase()");
    // Leaves the switch for the longer text below. With no default label, a compiler can warn when
    // a new kind is not handled.
    case Kind::animating:
        break;
    }
    return QStringLiteral("AnimatingPhase(type: ") + enumText(m_type) + QStringLiteral(", source: ")
        + QString::number(m_source) + QStringLiteral(", target: ")
        + (m_target ? QString::number(*m_target) : QStringLiteral("null")) + u')';
}

std::size_t EditorPhase::hash() const
{
    // The kind goes in first, then that kind's fields, so equal phases give equal hashes.
    std::size_t seed = mix(0x9a3e, static_cast<std::size_t>(m_kind));
    if (m_kind == Kind::loading)
        seed = mix(seed, qHash(m_strategyId));
    if (m_kind == Kind::animating) {
        seed = mix(seed, static_cast<std::size_t>(m_type));
        seed = mix(seed, static_cast<std::size_t>(m_source));
        // The shift by one keeps a missing target apart from keyframe 0: none gives 0, target 0
        // gives 1, target 3 gives 4.
        seed = mix(seed, m_target ? static_cast<std::size_t>(*m_target) + 1 : 0);
    }
    return seed;
}

std::size_t EditorSessionState::hash() const
{
    // AnimationPlayback has no fields, so its presence is all there is to hash.
    return mix(mix(mix(m_phase.hash(), models_internal::hashOf(m_playbackSpeed)),
                   static_cast<std::size_t>(m_loopMode)),
        m_playback ? 1 : 0);
}

QString EditorSessionState::toString() const
{
    return QStringLiteral("EditorSessionState(phase: ") + m_phase.toString()
        + QStringLiteral(", playbackSpeed: ") + formatDouble(m_playbackSpeed)
        + QStringLiteral(", loopMode: ") + enumText(m_loopMode) + QStringLiteral(", playback: ")
        + (m_playback ? QStringLiteral("AnimationPlayback()") : QStringLiteral("null")) + u')';
}

} // namespace velmora
