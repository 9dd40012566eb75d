#include "data/services/sync/group_sync_phase.h"

#include "data/services/sync/sync_cursor.h"

#include "core/errors/network_exceptions.h"

#include <QHash>
#include <QSet>

namespace velmora {

namespace {

bool isEmpty(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

} // namespace

template<typename Group, typename Metadata>
GroupSyncPhase<Group, Metadata>::GroupSyncPhase(Config config)
    : m_config(std::move(config))
{
}

template<typename Group, typename Metadata>
QString GroupSyncPhase<Group, Metadata>::cloudId(const QString& localId) const
{
    return localId.startsWith(m_config.prefix) ? localId.mid(m_config.prefix.size()) : localId;
}

template<typename Group, typename Metadata>
QString GroupSyncPhase<Group, Metadata>::localId(const QString& cloudId) const
{
    return m_config.prefix + cloudId;
}

template<typename Group, typename Metadata>
Task<void> GroupSyncPhase<Group, Metadata>::claim(Group group)
{
    bool taken = false;
    try {
        Task<void> uploading = m_config.upload(group);
        co_await uploading;
    } catch (const SyncIdentityTakenException&) {
        taken = true;
    }
    if (!taken)
        co_return;
    Task<Group> moving = m_config.reidentify(group);
    const Group moved = co_await moving;
    Task<void> uploading = m_config.upload(moved);
    co_await uploading;
}

template<typename Group, typename Metadata>
Task<GroupPhaseResult> GroupSyncPhase<Group, Metadata>::run(QString userId)
{
    const QString another = QString::fromLatin1(anotherAccount);
    std::vector<Group> local;
    try {
        Task<std::vector<Group>> loading = m_config.loadLocal();
        local = co_await loading;
    } catch (...) {
        co_return GroupPhaseResult { .failed = 1, .foreign = 0 };
    }

    std::vector<Group> candidates;
    QSet<QString> hidden;
    int64_t foreign = 0;
    for (const Group& group : local) {
        const std::optional<QString>& owner = group.ownerUserId();
        if (isEmpty(owner) || *owner == userId || *owner == another) {
            if (!isEmpty(owner) && *owner == another)
                ++foreign;
            candidates.push_back(group);
        } else {
            ++foreign;
            hidden.insert(cloudId(group.id()));
        }
    }

    std::optional<DateTime> cursor;
    std::vector<Metadata> fetched;
    try {
        if (!candidates.empty())
            cursor = m_config.readCursor();
        Task<std::vector<Metadata>> fetching
            = m_config.fetchRemoteSince(userId, SyncCursor::queryBound(cursor));
        fetched = co_await fetching;
    } catch (...) {
        co_return GroupPhaseResult { .failed = 1, .foreign = foreign };
    }
    const bool fullFetch = !cursor;

    std::vector<const Metadata*> remote;
    QHash<QString, const Metadata*> remoteById;
    for (const Metadata& meta : fetched) {
        if (hidden.contains(meta.id))
            continue;
        remote.push_back(&meta);
        remoteById.insert(meta.id, &meta);
    }

    int64_t failed = 0;
    for (const Group& group : candidates) {
        const bool stampedAnother = group.ownerUserId() == another;
        const Metadata* meta = remoteById.value(cloudId(group.id()), nullptr);
        try {
            if (!meta) {
                if (isEmpty(group.checksum())) {
                    Task<void> claiming = claim(group);
                    co_await claiming;
                } else if (fullFetch && isEmpty(group.ownerUserId())) {
                    // Uploaded once and gone from this account's cloud: another account's.
                    Task<void> stamping = m_config.stampOwner(group, another);
                    co_await stamping;
                    ++foreign;
                }
            } else if (!meta->deletedAt) {
                if (meta->version < group.version()) {
                    if (stampedAnother)
                        --foreign;
                    Task<void> uploading = m_config.upload(group);
                    co_await uploading;
                } else if (group.ownerUserId() != userId) {
                    if (stampedAnother)
                        --foreign;
                    Task<void> stamping = m_config.stampOwner(group, userId);
                    co_await stamping;
                }
            }
        } catch (...) {
            ++failed;
        }
    }

    QHash<QString, const Group*> candidateById;
    for (const Group& group : candidates)
        candidateById.insert(group.id(), &group);
    for (const Metadata* meta : remote) {
        const QString id = localId(meta->id);
        const Group* group = candidateById.value(id, nullptr);
        try {
            if (!meta->deletedAt) {
                if (!group || meta->version > group->version()) {
                    Task<void> downloading = m_config.download(id);
                    co_await downloading;
                }
            } else if (group) {
                Task<void> deleting = m_config.deleteLocal(id);
                co_await deleting;
            }
        } catch (...) {
            ++failed;
        }
    }

    try {
        if (m_config.afterPhase) {
            Task<void> after = m_config.afterPhase();
            co_await after;
        }
        std::vector<std::optional<DateTime>> updateTimes;
        updateTimes.reserve(fetched.size());
        for (const Metadata& meta : fetched)
            updateTimes.push_back(meta.updatedAt);
        const std::optional<DateTime> next
            = SyncCursor::advance(fullFetch ? std::nullopt : cursor, failed, updateTimes);
        if (next)
            m_config.writeCursor(next);
    } catch (...) {
        ++failed;
    }
    co_return GroupPhaseResult { .failed = failed, .foreign = foreign };
}

template class GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>;
template class GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>;

} // namespace velmora
