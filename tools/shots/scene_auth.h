#pragma once
// An authentication holder fixed on one state, for scenes without a backend.
#include "data/providers/auth_provider.h"

namespace velmora::shots {

class SceneAuth final : public Auth {
public:
    explicit SceneAuth(AuthState state)
        : m_state(std::move(state))
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_state); }

private:
    AuthState m_state;
};

} // namespace velmora::shots
