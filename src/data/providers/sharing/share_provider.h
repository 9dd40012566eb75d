#pragma once

#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

class CloudShareService;
class OwnedShareService;
namespace state {
class ProviderContainer;
}
class RemoteOwnedShareRepository;
class RemoteReceivedShareRepository;

// The repositories of the user's share records, over the backend client service and the
// request executor; kept for the container's life.
extern const state::Provider<std::shared_ptr<RemoteOwnedShareRepository>>
    remoteOwnedShareRepositoryProvider;
extern const state::Provider<std::shared_ptr<RemoteReceivedShareRepository>>
    remoteReceivedShareRepositoryProvider;

// The backend service of live links over the backend client service, the key manager, the
// crypto service and the request executor, made anew when one of them changes; none before the
// backend client service exists. Kept.
extern const state::Provider<std::shared_ptr<CloudShareService>> cloudShareServiceProvider;

// The user's own links over the container's share service and the current role's records,
// each looked up when used; what start-up installs as the owned share service.
std::shared_ptr<OwnedShareService> makeOwnedShareService(state::ProviderContainer& container);

// ---- creating a link

struct CreateShareState {
    bool isLoading = false;
    std::optional<ShareResult> result {};
    std::optional<QString> error {};
    friend bool operator==(const CreateShareState&, const CreateShareState&) = default;
};

// Creates a link and records it as the user's own share. The creation completes even when the
// dialog that asked for it closes meanwhile. Disposed when unwatched.
class CreateShare : public state::Notifier<CreateShareState> {
public:
    CreateShareState build() override { return {}; }
    // The new link; its failure is published and raised again. Recording the owned share may
    // fail silently: the link exists and is returned.
    Task<ShareResult> create(Strategy strategy, ShareOptions options);
};

extern const state::NotifierProvider<CreateShare> createShareProvider;

// ---- opening a link

// One of four shapes: initial, loading, success (play, share id, permissions, name) and
// failure (error text and kind).
struct RetrieveShareState {
    bool isLoading = false;
    std::optional<Strategy> strategy {};
    std::optional<QString> error {};
    std::optional<ShareError> errorType {};
    std::optional<QString> shareId {};
    bool allowCopying = true;
    bool allowEditing = false;
    std::optional<QString> shareName {};
    friend bool operator==(const RetrieveShareState&, const RetrieveShareState&) = default;
};

// Opens a live link for viewing (counting a view and logging the access) and keeps the last play,
// which a second opening of the same link reuses while the link still serves. Kept.
class RetrieveShare : public state::Notifier<RetrieveShareState> {
public:
    RetrieveShareState build() override { return {}; }
    // The play, or none when the retrieval failed (the failure is in the state).
    Task<std::optional<Strategy>> retrieve(QString shareId, QString linkKey);
    // Stores an editable copy of the play at the top of the current role's library and queues
    // its upload; whether the copy was stored and queued. The state is unchanged.
    Task<bool> importStrategy(Strategy strategy, QString shareId);
    void reset() { setState({}); }

    static ShareError errorKindOf(std::exception_ptr failure);

private:
    Task<bool> stillServes(QString shareId);
};

extern const state::NotifierProvider<RetrieveShare> retrieveShareProvider;

// ---- the owner's links

struct ShareState {
    std::vector<ShareInfo> known {}; // newest first
    std::optional<QString> error {};

    // Links whose lifecycle at `now` is active or at its view limit.
    int64_t liveCountAt(const DateTime& now) const;
    friend bool operator==(const ShareState&, const ShareState&) = default;
};

// The signed-in owner's links. Reloads keep the list on screen, join a reload in flight (at most
// one more pass however many ask during one) and never overwrite the value of a newer build.
// Kept.
class Shares : public state::AsyncNotifier<ShareState> {
public:
    Task<ShareState> build() override;
    Task<void> refresh();
    Task<void> revokeShare(QString id);
    Task<void> deleteShare(QString id);

private:
    Task<void> refreshUntilSettled();
    Task<ShareState> load(std::vector<ShareInfo> keep);
    bool hasAccount() const;

    int64_t m_generation = 0;
    std::optional<Task<void>> m_refreshInFlight;
    bool m_refreshAgain = false;
};

extern const state::AsyncNotifierProvider<Shares> sharesProvider;

// The 50 newest accesses of a link, by its public id. Disposed when unwatched.
extern const state::FutureProviderFamily<std::vector<ShareAccessEntry>, QString>
    shareAccessLogProvider;
// Server time minus device time in microseconds; zero on any failure. Disposed when unwatched.
extern const state::FutureProvider<int64_t> serverTimeOffsetProvider;

} // namespace velmora
