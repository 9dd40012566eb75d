#pragma once
// An authentication holder fixed on one state, for scenes without a backend.
#include "data/providers/auth_provider.h"

namespace velmora::shots {

class SceneAuth final : public Auth {
public:
    explicit SceneAuth(AuthState state, bool promptHangs = false)
        : m_state(std::move(state))
        , m_promptHangs(promptHangs)
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_state); }
    // A quick-unlock prompt that stays open, for the scenes of a sign-in under way.
    Task<void> signInWithBiometric() override
    {
        return m_promptHangs ? m_prompt.task() : Auth::signInWithBiometric();
    }

private:
    AuthState m_state;
    bool m_promptHangs;
    Completer<void> m_prompt;
};

} // namespace velmora::shots
