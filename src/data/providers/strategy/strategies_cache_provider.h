#pragma once

#include "data/providers/sync/sync_events.h"

#include "data/models/strategy_group.h"
#include "data/models/strategy_metadata.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace velmora {

// The library's cached lists: the entries of the plays and of the templates of the current
// role's library, and its two kinds of folders. Each loads from the role's storage and reloads
// when the sync revision, the library viewer or (entries only) the role changes; the entry
// caches also apply the sync engine's single-item events. All disposed when unwatched. UI thread.

using MetadataList = std::vector<StrategyMetadata>;

// The list after one event, or none when the event changes nothing: events of another role's
// library and deletions of ids not listed change nothing; an added item replaces the first entry
// with its id in place, or is appended.
std::optional<MetadataList> applySyncEvent(
    const MetadataList& current, const SyncItemEvent& event, const QString& roleName);

// What the two entry caches share: the item events a build heard but could not apply because a
// newer build replaced it before its list loaded; the newer build applies them after its load.
class EntryCacheBase : public state::AsyncNotifier<MetadataList> {
public:
    std::vector<SyncItemEvent>& carriedEvents() { return m_carriedEvents; }

private:
    std::vector<SyncItemEvent> m_carriedEvents;
};

class StrategiesMetadataCache : public EntryCacheBase {
public:
    Task<MetadataList> build() override;
    // Sets the folder of one cached entry (none: no folder); only while a list is held.
    // Nothing is written to storage.
    void moveToGroup(const QString& strategyId, std::optional<QString> groupId);

    // Forgets that this process already moved the "qr_" plays to the trash (tests).
    static void resetQrCleanupForTesting();
};

class TemplatesMetadataCache : public EntryCacheBase {
public:
    Task<MetadataList> build() override;
};

class StrategyGroupsCache : public state::AsyncNotifier<std::vector<StrategyGroup>> {
public:
    Task<std::vector<StrategyGroup>> build() override;
};

class TemplateGroupsCache : public state::AsyncNotifier<std::vector<TemplateGroup>> {
public:
    Task<std::vector<TemplateGroup>> build() override;
};

extern const state::AsyncNotifierProvider<StrategiesMetadataCache> strategiesMetadataCacheProvider;
extern const state::AsyncNotifierProvider<TemplatesMetadataCache> templatesMetadataCacheProvider;
extern const state::AsyncNotifierProvider<StrategyGroupsCache> strategyGroupsCacheProvider;
extern const state::AsyncNotifierProvider<TemplateGroupsCache> templateGroupsCacheProvider;

// The "community_post_id" texts of the plays' entries (trashed ones included). Disposed when
// unwatched.
extern const state::FutureProvider<std::set<QString>> savedCommunityPostsProvider;

// How many plays of the library have a reference video: trashed entries and templates do not
// count. Fails with the plays cache's error. Disposed when unwatched.
extern const state::FutureProvider<int64_t> linkedVideoCountProvider;

// The path of a play's cached thumbnail (play id, version stamp) when the file exists, else
// none. Kept once created.
using ThumbnailKey = std::pair<QString, int64_t>;
extern const state::FutureProviderFamily<std::optional<QString>, ThumbnailKey>
    strategyThumbnailCacheProvider;

} // namespace velmora
