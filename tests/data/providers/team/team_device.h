#pragma once

#include "data/providers/auth_provider.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box_store.h"
#include "box_store/crypto/box_aes_cipher.h"
#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"
#include "core/state/state.h"

#include "../../services/team/team_standin_fixture.h"

#include <QTemporaryDir>

namespace velmora::testing {

// The authentication state a test sets.
class SetAuth final : public Auth {
public:
    explicit SetAuth(AuthState initial)
        : m_initial(std::move(initial))
    {
    }
    Task<AuthState> build() override { return Task<AuthState>::ready(m_initial); }
    void publish(AuthState next) { setState(state::AsyncValue<AuthState>::data(std::move(next))); }

private:
    AuthState m_initial;
};

inline AuthState signedInAs(
    const QString& userId, bool keys = true, AuthStatus status = AuthStatus::authenticated)
{
    AuthState state;
    state.status = status;
    state.user.emplace().id = userId;
    state.hasEncryptionKeys = keys;
    return state;
}

// One member's device: its own box folder and a dependency container over its account.
class TeamDevice {
public:
    // `extra` replaces further holders of this device; `invites`, when given, is its invite
    // service.
    TeamDevice(TeamStandinTest::Member& member, std::shared_ptr<CryptoService> crypto,
        AuthState auth, std::vector<state::Override> extra = {},
        std::shared_ptr<TeamInviteService> invites = {})
        : m_member(&member)
    {
        m_engine.init(m_dir.path());
        m_opener
            = std::make_shared<const BoxOpener>(m_engine, m_dir.path() + QStringLiteral("/safe"),
                std::make_shared<box_store::BoxAesCipher>(QByteArray(32, '\x05')));
        std::vector<state::Override> overrides;
        overrides.push_back(cryptoServiceProvider.overrideWithValue(crypto));
        overrides.push_back(backendKeyManagerProvider.overrideWithValue(member.keys));
        overrides.push_back(teamCryptoServiceProvider.overrideWithValue(member.teamCrypto));
        overrides.push_back(remoteTeamRepositoryProvider.overrideWithValue(member.teams));
        if (!invites)
            invites = std::make_shared<TeamInviteService>(
                crypto, nullptr, member.keys, member.device->backend(), member.teamCrypto);
        overrides.push_back(teamInviteServiceProvider.overrideWithValue(std::move(invites)));
        overrides.push_back(currentUserIdProvider.overrideWith(
            [user = member.userId()](state::Ref&) { return std::optional<QString>(user); }));
        overrides.push_back(
            authProvider.overrideWith([auth] { return std::make_shared<SetAuth>(auth); }));
        overrides.push_back(boxOpenerProvider.overrideWithValue(m_opener));
        for (state::Override& o : extra)
            overrides.push_back(std::move(o));
        m_container = std::make_unique<state::ProviderContainer>(std::move(overrides));
        // The library's storage opens once start-up has handed over the box opener.
        m_container->read(appStartupSignalProvider)->complete(*m_opener);
    }
    ~TeamDevice()
    {
        m_container.reset();
        drainMicrotasks();
    }

    state::ProviderContainer& container() { return *m_container; }
    TeamStandinTest::Member& member() { return *m_member; }
    void publishAuth(AuthState next)
    {
        std::static_pointer_cast<SetAuth>(m_container->notifier(authProvider))->publish(next);
    }

private:
    TeamStandinTest::Member* m_member;
    QTemporaryDir m_dir;
    box_store::BoxStore m_engine;
    std::shared_ptr<const BoxOpener> m_opener;
    std::unique_ptr<state::ProviderContainer> m_container;
};

} // namespace velmora::testing
