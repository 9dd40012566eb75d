/*
 * Caches one folder manifest per team in a box that can be rebuilt. initialize() opens it, and
 * when that fails deletes the box from disk, with retries, and opens it once more. The other
 * operations use m_box and so fail with a StateError until initialize() has succeeded.
 */
#include "data/repositories/team/local_team_folder_repository.h"

#include "data/models/box/team_type_adapters.h"
#include "data/repositories/storage/box_opener.h"

#include "box_store/box/box.h"
#include "box_store/box_store.h"
#include "core/async/scheduler.h"
#include "core/platform_errors.h"

namespace velmora {

using box_store::BoxKey;
using box_store::BoxValue;

namespace {

// Opening and deleting share this name, so recovery removes the very box that failed to open.
const QString kBoxName = QStringLiteral("team_folders_cache");

} // namespace

LocalTeamFolderRepository::LocalTeamFolderRepository(std::shared_ptr<const BoxOpener> opener)
    : m_opener(std::move(opener))
{
}

LocalTeamFolderRepository::~LocalTeamFolderRepository() = default;

void LocalTeamFolderRepository::ensureInitialized() const
{
    if (!m_initialized) {
        throw StateError(
            QStringLiteral("LocalTeamFolderRepository not initialized. Call initialize() first."));
    }
}

Task<void> LocalTeamFolderRepository::initialize()
{
    if (m_initialized)
        co_return;
    // Checked outside the try below, so a missing opener is reported to the caller and not
    // mistaken for a damaged cache.
    if (!m_opener)
        throw StateError(QStringLiteral("The box opener is not set: storage has not been opened."));
    TeamFolderTypeAdapters::registerAdapters(m_opener->engine());
    const QString valueType = QStringLiteral("TeamFolderManifest");
    // Carries the outcome out of the handler, because C++ does not allow co_await inside a catch
    // block and the deletion has to be awaited.
    bool opened = false;
    try {
        m_box = m_opener->openBox(kBoxName, valueType);
        opened = true;
    } catch (...) {
        // A damaged cache is dropped below; the manifests are fetched again.
    }
    if (!opened) {
        Task<void> deleting = deleteBoxWithRetry();
        co_await deleting;
        // This second open is not guarded: its error reaches the caller, and m_initialized stays
        // false so that initialize() can be called again.
        m_box = m_opener->openBox(kBoxName, valueType);
    }
    m_initialized = true;
}

Task<void> LocalTeamFolderRepository::deleteBoxWithRetry()
{
    // The loop ends by success or by rethrowing. With a limit of 3 there would be three deletions
    // and two pauses, as no pause follows the last failure.
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            m_opener->deleteBoxFromDisk(kBoxName);
            co_return;
        } catch (...) {
            // Kept for use after the handler, since the pause below is awaited and cannot sit
            // inside the catch block.
            failure = std::current_exception();
        }
        // The caller gets the error of the last attempt; earlier ones are discarded.
        if (attempt >= kDeleteAttempts)
            std::rethrow_exception(failure);
        Task<void> pause = Scheduler::current().delay(Scheduler::Milliseconds(kDeletePauseMs));
        co_await pause;
    }
}

std::optional<TeamFolderManifest> LocalTeamFolderRepository::get(const QString& teamId) const
{
    ensureInitialized();
    const BoxValue value = m_box->get(BoxKey(teamId));
    const TeamFolderManifest* manifest = value.objectAs<TeamFolderManifest>();
    // The manifest is copied before `value` goes out of scope; a team without one gives nullopt.
    return manifest ? std::optional<TeamFolderManifest>(*manifest) : std::nullopt;
}

Task<void> LocalTeamFolderRepository::cache(QString teamId, TeamFolderManifest manifest)
{
    ensureInitialized();
    // Stored under the given team id, replacing that team's previous manifest as a whole.
    m_box->put(BoxKey(teamId), BoxValue::object(manifest));
    co_return;
}

Task<void> LocalTeamFolderRepository::clearTeam(QString teamId)
{
    ensureInitialized();
    m_box->deleteKey(BoxKey(teamId));
    co_return;
}

Task<void> LocalTeamFolderRepository::clearAll()
{
    // The box is not opened here, so clearing before initialize() fails instead of emptying the
    // cache.
    ensureInitialized();
    m_box->clear();
    co_return;
}

} // namespace velmora
