#pragma once

#include "core/async/task.h"
#include "core/date_time.h"
#include "core/state/future_provider.h"
#include "core/state/provider.h"
#include "data/models/sharing/received_share_models.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// The user's share links as far as the library counts them before a delete, until the sharing
// services land: none installed means the list is unavailable and the local owned-share records
// are counted instead. UI thread.

enum class ShareLinkLifecycle { active, paused, viewLimited, expired, revoked };

struct KnownShareLink {
    QString strategyId;
    ShareLinkLifecycle lifecycle = ShareLinkLifecycle::active;
    std::optional<DateTime> expiresAt;
    // Expired once its end has come, whatever it said before.
    ShareLinkLifecycle lifecycleAt(const DateTime& now) const;
};

struct ShareListState {
    std::vector<KnownShareLink> known;
    std::optional<QString> errorMessage;
};

class LibraryShareList {
public:
    virtual ~LibraryShareList() = default;
    virtual Task<ShareListState> load() = 0;
};

inline const state::StateProvider<std::shared_ptr<LibraryShareList>> libraryShareListProvider {
    state::Lifetime::kept, std::shared_ptr<LibraryShareList>()
};

// The update state of a received play's share, until the sharing services land: none
// installed reads as no state yet.
class ShareStatusSource {
public:
    virtual ~ShareStatusSource() = default;
    virtual Task<std::optional<ShareUpdateStatus>> statusOf(QString strategyId) = 0;
};

inline const state::StateProvider<std::shared_ptr<ShareStatusSource>> shareStatusSourceProvider {
    state::Lifetime::kept, std::shared_ptr<ShareStatusSource>()
};

// The watched update state of the received share kept as the play `strategyId`, or none.
// Disposed when unwatched, so a badge shown again asks afresh.
extern const state::FutureProviderFamily<std::optional<ShareUpdateStatus>, QString>
    shareUpdateStatusProvider;

// The open links among `shares` of the play (active, paused and view-limited ones), the ids
// compared without a leading "strategy_".
int countOpenShareLinks(
    const std::vector<KnownShareLink>& shares, const QString& strategyId, const DateTime& now);

} // namespace velmora
