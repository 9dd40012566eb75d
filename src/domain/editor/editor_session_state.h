#pragma once

#include "data/models/enum_names.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

enum class AnimationType { singleFrame, fullTimeline };
template<> struct EnumInfo<AnimationType> {
    static constexpr const char* typeName = "AnimationType";
    static constexpr std::array<const char*, 2> names = { "singleFrame", "fullTimeline" };
};

enum class LoopMode { none, loop, pingPong };
template<> struct EnumInfo<LoopMode> {
    static constexpr const char* typeName = "LoopMode";
    static constexpr std::array<const char*, 3> names = { "none", "loop", "pingPong" };
};

// One of the four phases: IdlePhase, LoadingPhase (strategyId), EditingPhase, AnimatingPhase
// (type, source, target). Equality looks at the kind and that kind's fields only.
class EditorPhase {
public:
    enum class Kind { idle, loading, editing, animating };

    static EditorPhase idle() { return EditorPhase(Kind::idle); }
    // "new" for a play without an id yet.
    static EditorPhase loading(QString strategyId);
    static EditorPhase editing() { return EditorPhase(Kind::editing); }
    // `target`: the keyframe of a single-frame animation.
    static EditorPhase animating(AnimationType type, int source, std::optional<int> target);

    Kind kind() const { return m_kind; }
    const QString& strategyId() const { return m_strategyId; }
    AnimationType type() const { return m_type; }
    int source() const { return m_source; }
    const std::optional<int>& target() const { return m_target; }

    friend bool operator==(const EditorPhase&, const EditorPhase&) = default;
    std::size_t hash() const;
    // "IdlePhase()", "LoadingPhase(strategyId: s1)", "EditingPhase()",
    // "AnimatingPhase(type: AnimationType.singleFrame, source: 0, target: 3)".
    QString toString() const;

private:
    explicit EditorPhase(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind = Kind::idle;
    QString m_strategyId {};
    AnimationType m_type = AnimationType::fullTimeline;
    int m_source = 0;
    std::optional<int> m_target {};
};

// A running playback as a session reports it; the controller never sets one.
struct AnimationPlayback {
    friend bool operator==(const AnimationPlayback&, const AnimationPlayback&) = default;
};

// The phase of the editor. Immutable value.
class EditorSessionState {
public:
    EditorSessionState()
        : m_phase(EditorPhase::idle())
    {
    }
    explicit EditorSessionState(EditorPhase phase)
        : m_phase(std::move(phase))
    {
    }

    const EditorPhase& phase() const { return m_phase; }
    double playbackSpeed() const { return m_playbackSpeed; }
    LoopMode loopMode() const { return m_loopMode; }
    const std::optional<AnimationPlayback>& playback() const { return m_playback; }

    bool isIdle() const { return m_phase.kind() == EditorPhase::Kind::idle; }
    bool isLoading() const { return m_phase.kind() == EditorPhase::Kind::loading; }
    bool isEditing() const { return m_phase.kind() == EditorPhase::Kind::editing; }
    bool isAnimating() const { return m_phase.kind() == EditorPhase::Kind::animating; }

    // The given phase (or the old one); speed 1.0, no loop, no playback.
    EditorSessionState copyWith(std::optional<EditorPhase> phase = std::nullopt) const
    {
        return EditorSessionState(phase ? *phase : m_phase);
    }

    friend bool operator==(const EditorSessionState&, const EditorSessionState&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    EditorPhase m_phase;
    double m_playbackSpeed = 1.0;
    LoopMode m_loopMode = LoopMode::none;
    std::optional<AnimationPlayback> m_playback {};
};

} // namespace velmora
