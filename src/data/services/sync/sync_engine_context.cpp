/*
 * Keeps one account's sync cursors as a single record in a local box, together with the account
 * change and the list of open conflicts. The cursor setters go through changeMetadata, which reads
 * the whole record, edits it and writes it back. The box must first be opened by
 * initializeSyncMetadata: until then reads give a default record and writes are dropped. When
 * another account signs in, settleAccountChange stamps the old account's records before it wipes
 * cursors and quarantine. Conflicts live in memory only and go out as whole lists.
 */
#include "data/services/sync/sync_engine_context.h"

#include "data/models/box/sync_type_adapters.h"
#include "data/repositories/storage/box_opener.h"
#include "data/services/crypto/key_manager.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"

#include <algorithm>

namespace velmora {

namespace {

// Used both when the engine starts and when metadata is wiped, so the adapters may be registered
// more than once on the same engine.
std::shared_ptr<box_store::Box> openMetadataBox(const BoxOpener& opener)
{
    SyncTypeAdapters::registerAdapters(opener.engine());
    return opener.openBox(QString::fromLatin1(SyncEngineContext::metadataBoxName));
}

bool unstamped(const std::optional<QString>& owner)
{
    return !owner || owner->isEmpty();
}

// A missing and an empty checksum count the same. rehomeUnstamped leaves records without one
// untouched.
bool hasChecksum(const std::optional<QString>& checksum)
{
    return checksum && !checksum->isEmpty();
}

} // namespace

// m_quarantine takes the opener from the member m_services, not from the parameter, which has been
// moved from by then. This relies on m_services being declared before m_quarantine.
SyncEngineContext::SyncEngineContext(Services services, Storage storage)
    : m_services(std::move(services))
    , m_storage(std::move(storage))
    , m_quarantine(m_services.opener)
{
}

SyncEngineContext::~SyncEngineContext() = default;

std::optional<QString> SyncEngineContext::currentUserId() const
{
    // An unset function reads as "no session"; calling an empty std::function would throw.
    return m_services.currentUserId ? m_services.currentUserId() : std::nullopt;
}

bool SyncEngineContext::isDekAvailable() const
{
    return m_services.keyManager && m_services.keyManager->hasActiveDek();
}

std::shared_ptr<CryptoService> SyncEngineContext::cryptoService() const
{
    return m_services.keyManager ? m_services.keyManager->crypto() : nullptr;
}

Task<QString> SyncEngineContext::getDeviceId() const
{
    co_return co_await m_services.deviceId();
}

Task<void> SyncEngineContext::initializeSyncMetadata()
{
    m_metadataBox = openMetadataBox(*m_services.opener);
    // Cursors written before the schema existed may be ahead of rows they never took in: start
    // over with full passes, keeping only the account.
    const SyncMetadata stored = getSyncMetadata();
    if (stored.cursorSchema < SyncMetadata::currentCursorSchema)
        updateSyncMetadata(SyncMetadata { .userId = stored.userId });
    co_await m_quarantine.initialize();
}

// A closed-over default comes back in three cases: the box was not opened yet, the key is absent,
// or the value is not a SyncMetadata. The result is a copy, so edits count only after
// updateSyncMetadata.
SyncMetadata SyncEngineContext::getSyncMetadata() const
{
    if (!m_metadataBox)
        return {};
    const box_store::BoxValue value = m_metadataBox->get(QString::fromLatin1(metadataKey));
    if (const SyncMetadata* stored = value.objectAs<SyncMetadata>())
        return *stored;
    return {};
}

void SyncEngineContext::updateSyncMetadata(const SyncMetadata& metadata)
{
    if (m_metadataBox)
        m_metadataBox->put(QString::fromLatin1(metadataKey), box_store::BoxValue::object(metadata));
}

// Read, change and write happen without a suspension, so on the UI thread no other coroutine can
// slip in and lose a field. Setting the template cursor to 10:00, for example, keeps a play cursor
// of 09:00 as it was.
void SyncEngineContext::changeMetadata(const std::function<void(SyncMetadata&)>& change)
{
    if (!m_metadataBox)
        return;
    SyncMetadata metadata = getSyncMetadata();
    change(metadata);
    updateSyncMetadata(metadata);
}

std::optional<DateTime> SyncEngineContext::getLastStrategySync() const
{
    return getSyncMetadata().lastStrategySync;
}
std::optional<DateTime> SyncEngineContext::getLastTemplateSync() const
{
    return getSyncMetadata().lastTemplateSync;
}
std::optional<DateTime> SyncEngineContext::getLastStrategyGroupSync() const
{
    return getSyncMetadata().lastStrategyGroupSync;
}
std::optional<DateTime> SyncEngineContext::getLastTemplateGroupSync() const
{
    return getSyncMetadata().lastTemplateGroupSync;
}

// Passing no time clears this cursor and leaves the others alone.
void SyncEngineContext::setLastStrategySync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastStrategySync = time; });
}
void SyncEngineContext::setLastTemplateSync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastTemplateSync = time; });
}
void SyncEngineContext::setLastStrategyGroupSync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastStrategyGroupSync = time; });
}
void SyncEngineContext::setLastTemplateGroupSync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastTemplateGroupSync = time; });
}
void SyncEngineContext::setLastReceivedShareSync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastReceivedShareSync = time; });
}
void SyncEngineContext::setLastOwnedShareSync(std::optional<DateTime> time)
{
    changeMetadata([&](SyncMetadata& m) { m.lastOwnedShareSync = time; });
}
void SyncEngineContext::setStoredUserId(std::optional<QString> userId)
{
    changeMetadata([&](SyncMetadata& m) { m.userId = userId; });
}

void SyncEngineContext::resetSyncCursors()
{
    // The new record is complete before it is assigned, so reading m.userId from the record being
    // replaced is fine.
    changeMetadata([](SyncMetadata& m) { m = SyncMetadata { .userId = m.userId }; });
}

// With "A" stored and "B" signing in, A's unstamped records get "A" and the metadata is emptied.
// The new id is not stored here; that takes setStoredUserId.
Task<void> SyncEngineContext::settleAccountChange(QString signedInUserId)
{
    const std::optional<QString> stored = getSyncMetadata().userId;
    if (!stored || stored->isEmpty() || *stored == signedInUserId)
        co_return;
    // Stamping comes before the wipe: if a save throws, the stored id survives and a later call
    // can repeat the work, skipping records that already carry a stamp.
    co_await rehomeUnstamped(*stored);
    co_await wipeMetadata(*m_services.opener);
}

Task<void> SyncEngineContext::rehomeUnstamped(QString previousUserId)
{
    // Records the previous account saved without a stamp are visible to every account: stamp
    // them with their account so they leave the new account's library.
    // Each copy is built before its await: GCC 12 mishandles temporaries inside a co_await.
    const std::vector<Strategy> plays = co_await m_storage.getLocalStrategies();
    // The loop runs over a list held in this coroutine's frame, so the saves inside it cannot
    // invalidate the iteration.
    for (const Strategy& play : plays) {
        // A record with checksum "ab12" and owner "" is stamped; one without a checksum, or with
        // an owner, stays as it is.
        if (!hasChecksum(play.checksum()) || !unstamped(play.ownerUserId()))
            continue;
        Strategy stamped = play.copyWith({ .ownerUserId = previousUserId });
        co_await m_storage.saveLocalStrategy(std::move(stamped));
    }
    const std::vector<Strategy> templates = co_await m_storage.getLocalTemplates();
    for (const Strategy& item : templates) {
        if (!hasChecksum(item.checksum()) || !unstamped(item.ownerUserId()))
            continue;
        Strategy stamped = item.copyWith({ .ownerUserId = previousUserId });
        co_await m_storage.saveLocalTemplate(std::move(stamped));
    }
    const std::vector<StrategyGroup> playFolders = co_await m_storage.getLocalStrategyGroups();
    for (const StrategyGroup& folder : playFolders) {
        if (!hasChecksum(folder.checksum()) || !unstamped(folder.ownerUserId()))
            continue;
        StrategyGroup stamped = folder.copyWith({ .ownerUserId = previousUserId });
        co_await m_storage.saveLocalStrategyGroup(std::move(stamped));
    }
    const std::vector<TemplateGroup> templateFolders = co_await m_storage.getLocalTemplateGroups();
    for (const TemplateGroup& folder : templateFolders) {
        if (!hasChecksum(folder.checksum()) || !unstamped(folder.ownerUserId()))
            continue;
        TemplateGroup stamped = folder.copyWith({ .ownerUserId = previousUserId });
        co_await m_storage.saveLocalTemplateGroup(std::move(stamped));
    }
}

// Clears every key of the box, not just the cursor record. The opener is held by reference and
// must outlive the task.
Task<void> SyncEngineContext::wipeMetadata(const BoxOpener& opener)
{
    openMetadataBox(opener)->clear();
    co_await SyncQuarantineStore::wipe(opener);
}

Task<void> SyncEngineContext::closeMetadataBox()
{
    // The pointer is kept after closing, so the isOpen test is what makes a second call harmless
    // to the box.
    if (m_metadataBox && m_metadataBox->isOpen())
        m_metadataBox->close();
    co_await m_quarantine.close();
}

// Keeps at most one conflict per play: with A and B open, a new conflict for A leaves B, A.
void SyncEngineContext::recordConflict(SyncConflict conflict)
{
    std::erase_if(activeConflicts,
        [&](const SyncConflict& c) { return c.strategyId == conflict.strategyId; });
    activeConflicts.push_back(std::move(conflict));
    publishConflicts();
}

void SyncEngineContext::publishConflicts()
{
    if (!m_conflictsClosed)
        m_conflicts.add(activeConflicts);
}

void SyncEngineContext::removeConflict(const QString& strategyId)
{
    const auto before = activeConflicts.size();
    std::erase_if(
        activeConflicts, [&](const SyncConflict& c) { return c.strategyId == strategyId; });
    // The erase can only shrink the list, so an equal size means that nothing was open for this
    // play.
    if (activeConflicts.size() != before)
        publishConflicts();
}

} // namespace velmora
