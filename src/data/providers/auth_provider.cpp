#include "data/providers/auth_provider.h"

#include "core/async/microtask_queue.h"
#include "core/errors/auth_exceptions.h"
#include "core/json.h"
#include "core/platform/secure_storage.h"
#include "core/platform_errors.h"
#include "core/subscription.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/local_plan_cache_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/notification_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/sync/active_sync_engine_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/providers/team/member_position_provider.h"
#include "data/providers/team/plan_study_providers.h"
#include "data/providers/team/team_data_providers.h"
#include "data/providers/team/team_view_provider.h"
#include "data/providers/user_role_provider.h"
#include "data/repositories/planner/local_personal_plan_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/repositories/team/local_member_position_repository.h"
#include "data/repositories/team/local_plan_study_repository.h"
#include "data/repositories/team/local_team_folder_repository.h"
#include "data/repositories/team/local_team_repository.h"
#include "data/repositories/team_strategy/local_team_strategy_repository.h"
#include "data/repositories/training_plan/local_training_plan_repository.h"
#include "data/services/auth/auth_service.h"
#include "data/services/auth/password_validation_service.h"
#include "data/services/auth/recovery_code_service.h"
#include "data/services/auth/session_manager.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_errors.h"
#include "data/services/backend/supabase_client.h"
#include "data/services/crypto/crypto_service.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/crypto/team_crypto_service.h"
#include "data/services/device_id_service.h"
#include "data/services/notifications/fcm_service.h"
#include "data/services/sync/offline_queue_service.h"
#include "data/services/sync/sync_engine_service.h"
#include "data/services/team/team_view_service.h"

namespace velmora {

using state::AsyncValue;
using state::Lifetime;

namespace {

std::optional<BackendUser> backendUserOf(const Json& user)
{
    if (!user.is_object() || !user.contains("id") || !user["id"].is_string()) {
        return std::nullopt;
    }
    BackendUser out;
    out.id = QString::fromStdString(user["id"].get<std::string>());
    if (user.contains("email") && user["email"].is_string()) {
        out.email = QString::fromStdString(user["email"].get<std::string>());
    }
    if (const auto meta = user.find("user_metadata"); meta != user.end() && meta->is_object()) {
        if (const auto name = meta->find("display_name"); name != meta->end() && name->is_string())
            out.displayName = QString::fromStdString(name->get<std::string>());
    }
    out.isAnonymous = user.value("is_anonymous", false) == true;
    out.emailConfirmed
        = user.contains("email_confirmed_at") && user["email_confirmed_at"].is_string();
    return out;
}

AuthStatus signedInStatus(const BackendUser& user)
{
    return user.emailConfirmed ? AuthStatus::authenticated : AuthStatus::unverified;
}

AuthState anonymousState(const BackendUser& user)
{
    AuthState state;
    state.status = AuthStatus::anonymous;
    state.user = user;
    return state;
}

BackendClient* backendClient()
{
    return SupabaseClientService::isInitialized() ? &SupabaseClientService::instance().client()
                                                  : nullptr;
}

// Resumes after the current step, so that a follow-up started in a build publishes only once
// the build's own state is in place.
Task<void> nextStep()
{
    Completer<void> done;
    scheduleMicrotask([done] { done.complete(); });
    return done.task();
}

// A follow-up step runs to its end on its own; its failures are its own.
void detach(Task<void> task)
{
    task.then([](const Task<void>& done) { (void)done.error(); });
}

// A follow-up check: once `checking` is done, `change` gets its result, unless the notifier has
// gone meanwhile (`alive` false).
template<typename T, typename Change>
Task<void> whenAlive(std::shared_ptr<bool> alive, Task<T> checking, Change change)
{
    const T result = co_await checking;
    if (*alive) {
        change(result);
    }
}

} // namespace

AuthState AuthState::copyWith(const Changes& changes) const
{
    AuthState next = *this;
    if (changes.user) {
        next.user = *changes.user;
    }
    next.hasEncryptionKeys = changes.hasEncryptionKeys.value_or(hasEncryptionKeys);
    next.biometricAvailable = changes.biometricAvailable.value_or(biometricAvailable);
    next.isPasswordRecovery = changes.isPasswordRecovery.value_or(isPasswordRecovery);
    next.needsRecoverySetup = changes.needsRecoverySetup.value_or(needsRecoverySetup);
    next.needsHandleSetup = changes.needsHandleSetup.value_or(needsHandleSetup);
    return next;
}

struct Auth::Members {
    Subscription events;
    // Follow-up steps outlive no holder: they look here after each wait.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

Auth::Auth()
    : m_members(std::make_unique<Members>())
{
}

Auth::~Auth()
{
    *m_members->alive = false;
}

Task<AuthState> Auth::build()
{
    const Task<AppReady> initialized = ref().watchFuture(appInitializationProvider);
    co_await initialized;
    BackendClient* client = backendClient();
    if (!client) {
        // No backend in this process: nobody can be signed in.
        co_return AuthState::signedOut();
    }
    m_keys = ref().watch(backendKeyManagerProvider);
    m_service = std::make_shared<AuthService>(client, ref().watch(cryptoServiceProvider), m_keys,
        ref().watch(passwordValidationProvider), ref().read(requestExecutorProvider), nullptr,
        ref().watch(secureStorageProvider));
    Task<QString> identifying = ref().watch(deviceIdServiceProvider)->getDeviceId();
    const QString deviceId = co_await identifying;
    m_sessions
        = std::make_shared<SessionManager>(*client, SupabaseClientService::instance().realtime(),
            deviceId, ref().read(requestExecutorProvider));
    listenToAuthChanges();
    const std::shared_ptr<SessionManager> sessions = m_sessions;
    ref().onDispose([this, sessions] {
        m_members->events.reset();
        m_initialized = false;
        // Keeps the manager alive until its channel is gone.
        sessions->dispose().then([sessions](const Task<void>& done) { (void)done.error(); });
    });

    const std::optional<BackendUser> user = backendUserOf(client->auth().currentUser());
    bool convenienceKey = false;
    if (user && !user->isAnonymous) {
        Task<bool> checking = m_keys->hasConvenienceKey();
        convenienceKey = co_await checking;
    }
    const AuthState first = checkCurrentState(convenienceKey);
    if (user && !user->isAnonymous) {
        // The stored session stands for the initial-session event that came before us.
        Task<void> after = nextStep();
        after.then([this, alive = m_members->alive, user](const Task<void>&) {
            if (*alive) {
                handleInitialSession(user);
            }
        });
    }
    co_return first;
}

AuthState Auth::checkCurrentState(bool convenienceKey)
{
    const BackendClient* client = backendClient();
    const std::optional<BackendUser> user
        = client ? backendUserOf(client->auth().currentUser()) : std::nullopt;
    if (!user) {
        return AuthState::signedOut();
    }
    if (user->isAnonymous) {
        return anonymousState(*user);
    }
    ensureInitialized();
    return signedInState(*user, convenienceKey);
}

AuthState Auth::signedInState(const BackendUser& user, bool biometricAvailable) const
{
    AuthState state;
    state.status = signedInStatus(user);
    state.user = user;
    state.hasEncryptionKeys = dekInMemory();
    state.biometricAvailable = biometricAvailable;
    return state;
}

bool Auth::dekInMemory() const
{
    return m_keys && m_keys->hasActiveDek();
}

void Auth::requireServices() const
{
    if (!m_service || !m_sessions || !m_keys) {
        throw StateError(QStringLiteral("The backend is not available"));
    }
}

void Auth::ensureInitialized()
{
    if (m_initialized || !m_sessions) {
        return;
    }
    m_initialized = true;
    m_sessions->startTokenRefresh();
    m_sessions->startStatusRefresh();
    m_sessions->subscribeToSessionChanges();
}

void Auth::listenToAuthChanges()
{
    BackendClient* client = backendClient();
    if (!client) {
        return;
    }
    m_members->events.reset();
    m_members->events = client->auth().onAuthStateChange().listen(
        [this](const AuthStateChange& change) { onAuthChange(change); });
}

void Auth::onAuthChange(const AuthStateChange& change)
{
    const std::optional<BackendUser> user
        = change.session ? backendUserOf(change.session->user) : std::nullopt;
    switch (change.event) {
    case AuthChangeEvent::initialSession:
        handleInitialSession(user);
        break;
    case AuthChangeEvent::passwordRecovery:
        handlePasswordRecovery(user);
        break;
    case AuthChangeEvent::signedIn:
        handleSignedIn(user);
        break;
    case AuthChangeEvent::signedOut:
        handleSignedOut();
        break;
    case AuthChangeEvent::tokenRefreshed:
        if (m_sessions) {
            m_sessions->startTokenRefresh();
        }
        break;
    case AuthChangeEvent::userUpdated:
        handleUserUpdated(user);
        break;
    }
}

void Auth::handleInitialSession(std::optional<BackendUser> user)
{
    if (!user) {
        return;
    }
    if (user->isAnonymous) {
        publish(anonymousState(*user));
        return;
    }
    detach([](Auth* self, std::shared_ptr<bool> alive, BackendUser user) -> Task<void> {
        Task<bool> checking = self->m_keys->hasConvenienceKey();
        const bool convenienceKey = co_await checking;
        if (!*alive) {
            co_return;
        }
        self->publish(self->signedInState(user, convenienceKey));
        self->ensureInitialized();
        if (!self->dekInMemory()) {
            self->tryAutoBiometricUnlock();
        }
        self->checkHandleSetup();
    }(this, m_members->alive, *user));
}

void Auth::handleSignedIn(std::optional<BackendUser> user)
{
    if (!user) {
        return;
    }
    if (user->isAnonymous) {
        publish(anonymousState(*user));
        ensureInitialized();
        return;
    }
    if (!dekInMemory() && !m_signInInProgress) {
        // A session this holder did not ask for, and no key to open the account's data with.
        if (BackendClient* client = backendClient()) {
            detach(client->auth().signOut());
        }
        return;
    }
    m_signInInProgress = false;
    publish(signedInState(*user, false));
    ensureInitialized();
}

void Auth::handleSignedOut()
{
    m_initialized = false;
    if (m_keys) {
        m_keys->clearKeys();
    }
    if (m_sessions) {
        detach(m_sessions->dispose());
    }
    clearOfflineQueue();
    publish(AuthState::signedOut());
}

void Auth::handlePasswordRecovery(std::optional<BackendUser> user)
{
    if (!user) {
        return;
    }
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user = user;
    state.isPasswordRecovery = true;
    publish(state);
}

void Auth::handleUserUpdated(std::optional<BackendUser> user)
{
    if (user) {
        publishCopy({ .user = user });
    }
}

void Auth::checkHandleSetup()
{
    if (!m_service) {
        return;
    }
    const std::optional<BackendUser> user = backendUserOf(m_service->currentUser());
    if (!user || user->isAnonymous) {
        return;
    }
    Task<std::optional<QString>> fetching = m_service->fetchUserHandle(user->id);
    const auto change = [this](const std::optional<QString>& handle) {
        if (!handle) {
            publishCopy({ .needsHandleSetup = true });
        }
    };
    detach(whenAlive(m_members->alive, std::move(fetching), change));
}

void Auth::setupDeviceRecoveryIfNeeded()
{
    if (!dekInMemory()) {
        return;
    }
    Task<QString> identifying = ref().read(deviceIdServiceProvider)->getDeviceId();
    const auto change = [this](const QString& deviceId) {
        if (dekInMemory()) {
            detach(m_keys->setupDeviceRecovery(m_keys->getActiveDek(), deviceId));
        }
    };
    detach(whenAlive(m_members->alive, std::move(identifying), change));
}

void Auth::tryAutoBiometricUnlock()
{
    detach([](Auth* self, std::shared_ptr<bool> alive) -> Task<void> {
        Task<bool> checking = self->m_keys->hasConvenienceKey();
        const bool convenienceKey = co_await checking;
        if (!*alive || !convenienceKey) {
            co_return;
        }
        Task<AuthResult> unlocking = self->m_service->signInWithBiometric();
        const AuthResult result = co_await unlocking;
        if (!*alive || !result.isSuccess()) {
            co_return;
        }
        self->publishCopy({ .hasEncryptionKeys = true, .biometricAvailable = true });
        self->afterUnlock();
    }(this, m_members->alive));
}

void Auth::afterUnlock()
{
    setupDeviceRecoveryIfNeeded();
    // Both are set-up pages and the one shown first holds the other back, so the username is asked
    // only once the codes' answer is in: a new account always meets its recovery codes first.
    detach([](Auth* self, std::shared_ptr<bool> alive) -> Task<void> {
        if (self->dekInMemory()) {
            const auto codes = self->ref().read(recoveryCodeServiceProvider);
            Task<bool> checking = codes->hasRecoveryCodes();
            std::optional<bool> hasCodes;
            try {
                hasCodes = co_await checking;
            } catch (...) {
                // Unanswered: the next unlock asks again; the username check still runs.
            }
            if (!*alive) {
                co_return;
            }
            if (hasCodes && !*hasCodes) {
                self->publishCopy({ .needsRecoverySetup = true });
            }
        }
        self->checkHandleSetup();
    }(this, m_members->alive));
}

void Auth::clearOfflineQueue()
{
    detach([](Auth* self, std::shared_ptr<bool>) -> Task<void> {
        const std::shared_ptr<OfflineQueueService> queue = self->ref().read(offlineQueueProvider);
        if (queue) {
            Task<void> clearing = queue->clear();
            co_await clearing;
        }
    }(this, m_members->alive));
}

void Auth::publish(AuthState next)
{
    const bool same = hasState() && state().hasValue() && *state().value() == next;
    setState(AsyncValue<AuthState>::data(std::move(next)));
    if (same) {
        notifyListeners();
    }
}

void Auth::publishLoading()
{
    setState(AsyncValue<AuthState>::loading().withPrevious(state()));
}

std::optional<AuthState> Auth::currentValue() const
{
    if (!hasState() || !state().hasValue()) {
        return std::nullopt;
    }
    return *state().value();
}

void Auth::publishCopy(const AuthState::Changes& changes)
{
    const std::optional<AuthState> current = currentValue();
    if (current) {
        publish(current->copyWith(changes));
    }
}

Task<void> Auth::runAccountAction(
    std::optional<AuthState> before, bool signingIn, std::function<Task<void>()> action)
{
    publishLoading();
    if (signingIn) {
        m_signInInProgress = true;
    }
    std::exception_ptr failure;
    try {
        // The closure lives in this frame until the action's task has ended.
        Task<void> running = action();
        co_await running;
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (signingIn) {
        m_signInInProgress = false;
    }
    publish(before.value_or(AuthState::signedOut()));
    std::rethrow_exception(failure);
}

Task<void> Auth::signInWithEmail(QString email, QString password)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<void> signingIn = runAccountAction(
        currentValue(), true, [this, email, password]() -> Task<void> {
            Task<AuthResult> requesting = m_service->signInWithEmail(email, password);
            const AuthResult result = co_await requesting;
            if (result.isSuccess()) {
                Task<bool> checking = m_keys->hasConvenienceKey();
                const bool convenienceKey = co_await checking;
                publish(signedInState(backendUserOf(result.user).value(), convenienceKey));
                ensureInitialized();
                if (dekInMemory()) {
                    afterUnlock();
                }
                co_return;
            }
            if (result.requiresMfa) {
                throw TwoFactorException(QStringLiteral("Two-factor authentication required"));
            }
            throw AuthenticationException(result.error.value_or(QStringLiteral("Sign in failed")));
        });
    co_await signingIn;
}

Task<void> Auth::signUpWithEmail(std::optional<QString> displayName, QString email,
    std::optional<QString> handle, QString password)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    // The new session's signed-in event comes before the new DEK exists: it is ours.
    Task<void> signingUp = runAccountAction(
        currentValue(), true, [this, displayName, email, handle, password]() -> Task<void> {
            Task<AuthResult> requesting
                = m_service->signUpWithEmail(displayName, email, handle, password);
            const AuthResult result = co_await requesting;
            if (!result.isSuccess()) {
                throw AuthenticationException(
                    result.error.value_or(QStringLiteral("Sign up failed")));
            }
            m_signInInProgress = false;
            if (!result.session) {
                publish(AuthState::signedOut());
                co_return;
            }
            publish(signedInState(backendUserOf(result.user).value(), false));
            m_sessions->startTokenRefresh();
        });
    co_await signingUp;
}

Task<void> Auth::upgradeToEmail(std::optional<QString> displayName, QString email,
    std::optional<QString> handle, QString password)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    const std::optional<AuthState> before = currentValue();
    if (!before || before->status != AuthStatus::anonymous) {
        throw AuthenticationException(QStringLiteral("Not an anonymous user"));
    }
    requireServices();
    Task<void> upgrading = runAccountAction(
        before, false, [this, displayName, email, handle, password]() -> Task<void> {
            Task<AuthResult> requesting
                = m_service->upgradeAnonymousToEmail(displayName, email, handle, password);
            const AuthResult result = co_await requesting;
            if (result.isSuccess()) {
                AuthState state;
                state.status = AuthStatus::unverified;
                state.user = backendUserOf(result.user);
                state.hasEncryptionKeys = dekInMemory();
                publish(state);
                co_return;
            }
            AuthState state = AuthState::signedOut();
            state.errorMessage = result.error.value_or(QStringLiteral("Upgrade failed"));
            publish(state);
        });
    co_await upgrading;
}

Task<void> Auth::signInWithBiometric()
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<SessionStatus> checking = m_sessions->checkSessionStatus();
    if (co_await checking == SessionStatus::revoked) {
        AuthState state = AuthState::signedOut();
        state.errorMessage = QStringLiteral("Session revoked. Please sign in with password.");
        publish(state);
        throw SessionException(
            QStringLiteral("Session has been revoked. Please sign in with password."),
            { .wasRevoked = true });
    }
    Task<AuthResult> unlocking = m_service->signInWithBiometric();
    const AuthResult result = co_await unlocking;
    if (!result.isSuccess()) {
        co_return;
    }
    publish(signedInState(backendUserOf(result.user).value(), true));
    ensureInitialized();
    afterUnlock();
}

Task<void> Auth::enableBiometricWithPassword(QString password)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<void> enabling = m_service->enableBiometricWithPassword(password);
    co_await enabling;
    publishCopy({ .biometricAvailable = true });
}

Task<void> Auth::disableBiometric()
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<void> clearing = m_keys->clearConvenienceKey();
    co_await clearing;
    publishCopy({ .biometricAvailable = false });
}

Task<void> Auth::verifyPassword(QString password)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<void> verifying = m_service->verifyCurrentPassword(password);
    co_await verifying;
}

Task<void> Auth::changePassword(QString currentPassword, QString newPassword)
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    Task<void> verifying = m_service->verifyCurrentPassword(currentPassword);
    co_await verifying;
    Task<void> updating = m_service->updatePassword(newPassword);
    co_await updating;
}

Task<void> Auth::resendVerificationEmail(std::optional<QString> email)
{
    if (!email) {
        const std::optional<AuthState> current = currentValue();
        if (current && current->user && !current->user->email.isEmpty()) {
            email = current->user->email;
        }
    }
    if (!email) {
        throw AuthenticationException(QStringLiteral("No email address available for verification"),
            { .code = QStringLiteral("NO_EMAIL") });
    }
    BackendClient* client = backendClient();
    if (!client) {
        throw StateError(QStringLiteral("The backend is not available"));
    }
    Task<void> resending = client->auth().resend(QStringLiteral("signup"), *email);
    co_await resending;
}

void Auth::clearPasswordRecovery()
{
    publishCopy({ .hasEncryptionKeys = dekInMemory(), .isPasswordRecovery = false });
}

void Auth::clearHandleSetup()
{
    publishCopy({ .needsHandleSetup = false });
}

void Auth::clearRecoverySetup()
{
    publishCopy({ .needsRecoverySetup = false });
}

Task<void> Auth::signOut()
{
    // The holder stays while its action runs, even if the container lets it go.
    const std::shared_ptr<const void> keep = keepAlive();
    requireServices();
    std::exception_ptr failure;
    try {
        {
            // Changes still waiting go out while the session and keys stand; what cannot go in
            // time is dropped with the queue below, as the confirmation told the user.
            std::shared_ptr<SyncEngineService> engine;
            try {
                const state::AsyncValue<std::shared_ptr<SyncEngineService>> active
                    = ref().read(activeSyncEngineProvider);
                if (active.value())
                    engine = *active.value();
            } catch (...) {
            }
            Task<int64_t> sending = sendWaitingChanges(engine, ref().read(offlineQueueProvider));
            co_await sending;
        }
        // While the session and keys still stand: the backend only lets the user remove their
        // own token row. It never fails.
        {
            Task<void> removingToken = ref().read(fcmServiceProvider)->removeToken();
            co_await removingToken;
        }
        m_keys->clearKeys();
        {
            Task<void> clearing = ref().read(teamCryptoServiceProvider)->clearAllTeamKeys();
            co_await clearing;
        }
        try {
            // One block in this order: the first cache that cannot be cleared ends it, and the
            // next sign-in re-reads what is left before any of it is shown.
            Task<void> teams = ref().read(localTeamRepositoryProvider)->clearAll();
            co_await teams;
            Task<void> teamPlays = ref().read(localTeamStrategyRepositoryProvider)->clearAll();
            co_await teamPlays;
            Task<void> teamPlans = ref().read(localTrainingPlanRepositoryProvider)->clearAll();
            co_await teamPlans;
            Task<void> personalPlans = ref().read(localPersonalPlanRepositoryProvider)->clearAll();
            co_await personalPlans;
            Task<void> positions = ref().read(localMemberPositionRepositoryProvider)->clearAll();
            co_await positions;
            Task<void> progress = ref().read(localPlanStudyRepositoryProvider)->clearAll();
            co_await progress;
            Task<void> memories = ref().read(localExerciseMemoryRepositoryProvider)->clearAll();
            co_await memories;
            const std::shared_ptr<LocalTeamFolderRepository> folders
                = ref().read(localTeamFolderRepositoryProvider);
            Task<void> opening = folders->initialize();
            co_await opening;
            Task<void> clearingFolders = folders->clearAll();
            co_await clearingFolders;
        } catch (...) {
        }
        try {
            // Views of this account still waiting to be sent must not go out under the next.
            ref().read(teamViewServiceProvider)->clearPending();
        } catch (...) {
        }
        Task<void> disposing = m_sessions->dispose();
        co_await disposing;
        try {
            Task<std::shared_ptr<StorageRepository>> opening
                = ref().readFuture(roleAwareStorageRepositoryProvider);
            const std::shared_ptr<StorageRepository> storage = co_await opening;
            Task<void> resetting = storage->resetAllData();
            co_await resetting;
        } catch (...) {
        }
        try {
            Task<void> clearingRole = ref().notifier(userRoleDataProvider)->clearRole();
            co_await clearingRole;
        } catch (...) {
        }
        try {
            const std::shared_ptr<OfflineQueueService> queue = ref().read(offlineQueueProvider);
            if (queue) {
                Task<void> clearingQueue = queue->clear();
                co_await clearingQueue;
            }
        } catch (...) {
        }
        try {
            Task<void> signingOut = backendClient()->auth().signOut();
            co_await signingOut;
        } catch (const AuthApiException& e) {
            const std::optional<int64_t> status = e.statusCode();
            if (!status || (*status != 401 && *status != 403 && *status != 404)) {
                throw;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    publish(AuthState::signedOut());
    if (failure) {
        std::rethrow_exception(failure);
    }
}

const state::AsyncNotifierProvider<Auth> authProvider { Lifetime::kept };

const state::Provider<std::shared_ptr<CryptoService>> cryptoServiceProvider { Lifetime::kept,
    [](state::Ref&) { return std::make_shared<CryptoService>(); } };

const state::Provider<std::shared_ptr<SecureStorage>> secureStorageProvider { Lifetime::kept,
    [](state::Ref&) { return SecureStorage::instance(); } };

const state::Provider<std::shared_ptr<KeyManager>> backendKeyManagerProvider { Lifetime::kept,
    [](state::Ref& ref) {
        return std::make_shared<KeyManager>(ref.watch(cryptoServiceProvider), backendClient(),
            ref.watch(secureStorageProvider), ref.watch(requestExecutorProvider));
    } };

const state::Provider<std::shared_ptr<PasswordValidationService>> passwordValidationProvider {
    Lifetime::kept,
    [](state::Ref& ref) {
        auto service = std::make_shared<PasswordValidationService>();
        ref.onDispose([service] { service->dispose(); });
        return service;
    }
};

const state::Provider<std::shared_ptr<RecoveryCodeService>> recoveryCodeServiceProvider {
    Lifetime::kept,
    [](state::Ref& ref) {
        BackendClient* client = backendClient();
        if (!client) {
            throw StateError(QStringLiteral("SupabaseClientService not initialized"));
        }
        return std::make_shared<RecoveryCodeService>(
            *client, ref.watch(cryptoServiceProvider), ref.watch(requestExecutorProvider));
    }
};

const state::Provider<std::shared_ptr<DeviceIdService>> deviceIdServiceProvider { Lifetime::kept,
    [](state::Ref&) { return std::make_shared<DeviceIdService>(SecureStorage::instance()); } };

const state::FutureProvider<std::shared_ptr<SessionManager>> sessionManagerProvider {
    Lifetime::kept,
    [](state::Ref& ref) -> Task<std::shared_ptr<SessionManager>> {
        Task<AuthState> authenticating = ref.watchFuture(authProvider);
        co_await authenticating;
        const std::shared_ptr<SessionManager> manager
            = ref.notifier(authProvider)->sessionManager();
        if (!manager) {
            throw StateError(QStringLiteral("SupabaseClientService not initialized"));
        }
        co_return manager;
    }
};

namespace {

std::optional<AuthState> authValue(state::Ref& ref)
{
    const AsyncValue<AuthState> auth = ref.watch(authProvider);
    return auth.hasValue() ? std::optional(*auth.value()) : std::nullopt;
}

} // namespace

const state::Provider<std::optional<BackendUser>> currentUserProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<BackendUser> {
        const std::optional<AuthState> auth = authValue(ref);
        return auth ? auth->user : std::nullopt;
    } };

const state::Provider<std::optional<QString>> currentUserIdProvider { Lifetime::autoDispose,
    [](state::Ref& ref) -> std::optional<QString> {
        const std::optional<BackendUser> user = ref.watch(currentUserProvider);
        return user ? std::optional(user->id) : std::nullopt;
    } };

const state::Provider<bool> isSignedInProvider { Lifetime::autoDispose,
    [](state::Ref& ref) {
        const std::optional<AuthState> auth = authValue(ref);
        return auth
            && (auth->status == AuthStatus::anonymous || auth->status == AuthStatus::unverified
                || auth->status == AuthStatus::authenticated);
    } };

const state::Provider<bool> isAnonymousProvider { Lifetime::autoDispose,
    [](state::Ref& ref) {
        const std::optional<AuthState> auth = authValue(ref);
        return auth && auth->status == AuthStatus::anonymous;
    } };

const state::Provider<bool> needsEmailVerificationProvider { Lifetime::autoDispose,
    [](state::Ref& ref) {
        const std::optional<AuthState> auth = authValue(ref);
        return auth && auth->status == AuthStatus::unverified;
    } };

const state::Provider<bool> hasEncryptionKeysProvider { Lifetime::autoDispose, [](state::Ref& ref) {
                                                           const std::optional<AuthState> auth
                                                               = authValue(ref);
                                                           return auth && auth->hasEncryptionKeys;
                                                       } };

const state::FutureProviderFamily<bool, QString> handleAvailabilityProvider { Lifetime::autoDispose,
    [](state::Ref& ref, const QString& handle) -> Task<bool> {
        Task<AuthState> authenticating = ref.watchFuture(authProvider);
        co_await authenticating;
        const std::shared_ptr<AuthService> service = ref.notifier(authProvider)->authService();
        if (!service) {
            throw StateError(QStringLiteral("The backend is not available"));
        }
        Task<bool> checking = service->checkHandleAvailable(handle);
        co_return co_await checking;
    } };

} // namespace velmora
