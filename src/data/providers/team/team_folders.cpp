/*
 * Holds the current team's encrypted folder tree as watchable state and writes edits to it under a
 * version check. A build reads the team row, obtains the group key and decrypts, and falls back to
 * the device cache when that fails. The public edits differ only in the function they hand to
 * mutate, which applies it to a base tree, seals the result and writes it with the base's version
 * as the expected one. A conflict makes mutate run that function again on a newer tree, so each
 * such function has to be repeatable.
 */
#include "data/providers/team/team_folders.h"

#include "data/models/id_utils.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/gsk_manager.h"
#include "data/providers/team/team_data_providers.h"
#include "data/repositories/team/local_team_folder_repository.h"
#include "data/repositories/team/remote_team_repository.h"
#include "data/services/crypto/encrypted_data.h"
#include "data/services/crypto/team_crypto_service.h"
#include "domain/services/team/team_folder_tree.h"

#include "core/errors/base_exception.h"
#include "core/errors/error_cause.h"
#include "core/state/ref.h"

namespace velmora {

using state::AsyncValue;

namespace {

// Counts whole rounds of apply, seal and write, the first included: with 3, two conflicts are
// absorbed and a third ends in TeamFolderConflictException.
constexpr int kAttempts = 3;

// Flattens two kinds of absence, an async state without a value and a value saying there is no
// team. Callers get nullopt for both, so a team still loading is treated like none.
std::optional<Team> teamIn(const AsyncValue<std::optional<Team>>& current)
{
    return current.value() ? *current.value() : std::optional<Team>();
}

// The backend names a stale expected version only in its text, possibly inside a wrapped cause.
bool isVersionConflict(const std::exception_ptr& error)
{
    return failureMentions(error, QLatin1String("Folder manifest conflict"));
}

} // namespace

// The base is initialised before the member, so the message is built from teamId before the move
// takes its contents.
TeamFolderConflictException::TeamFolderConflictException(QString teamId)
    : PlatformError(
        QStringLiteral("folder tree changed under us (team ") + teamId + QLatin1Char(')'))
    , m_teamId(std::move(teamId))
{
    // Inside a constructor the virtual call resolves to this class's own toString, so the text
    // carries this class's prefix.
    setText(toString());
}

QString TeamFolderConflictException::toString() const
{
    return QStringLiteral("TeamFolderConflictException: ") + message();
}

Task<TeamFolderManifest> TeamFolders::build()
{
    // Watched here, whereas the other methods only read it: a change of the current team has to
    // rebuild the tree, but must not restart an edit under way.
    const std::optional<Team> team = teamIn(ref().watch(currentTeamProvider));
    if (!team)
        co_return TeamFolderManifest::empty();
    Task<TeamFolderManifest> loading = load(team->id());
    co_return co_await loading;
}

Task<TeamFolderManifest> TeamFolders::load(QString teamId)
{
    const auto alive = keepAlive();
    const std::shared_ptr<LocalTeamFolderRepository> cache
        = ref().read(localTeamFolderRepositoryProvider);
    // Opened ahead of the fetch because both outcomes need it: success writes to the cache and
    // failure reads from it.
    Task<void> opening = cache->initialize();
    co_await opening;
    try {
        Task<TeamFolderManifest> fetching = fetchAndDecrypt(teamId);
        const TeamFolderManifest manifest = co_await fetching;
        Task<void> caching = cache->cache(teamId, manifest);
        co_await caching;
        co_return manifest;
    } catch (...) {
    }
    // Reached after a swallowed failure, so watchers get the cached tree, or an empty one when
    // nothing was cached, and not the error.
    const std::optional<TeamFolderManifest> cached = cache->get(teamId);
    co_return cached ? cached->canonicalised() : TeamFolderManifest::empty();
}

// Turns a missing key into an exception, so the caller can use the bytes directly. When load
// started the read, that exception leads to the cached tree.
Task<QByteArray> TeamFolders::keyFor(QString teamId, std::optional<int64_t> minVersion)
{
    const auto alive = keepAlive();
    Task<std::optional<QByteArray>> ensuring
        = ref().notifier(gskManagerProvider)->ensureGsk(teamId, minVersion);
    const std::optional<QByteArray> gsk = co_await ensuring;
    if (!gsk)
        throw StateError(QStringLiteral("Group key unavailable for team ") + teamId);
    co_return *gsk;
}

// The version travels with the key because the write sends it beside the ciphertext. A number
// taken separately from the team could name a different key than the one that sealed the tree.
Task<std::pair<QByteArray, int64_t>> TeamFolders::sealingKeyFor(
    QString teamId, int64_t knownVersion)
{
    const auto alive = keepAlive();
    Task<std::optional<std::pair<QByteArray, int64_t>>> keying
        = ref().notifier(gskManagerProvider)->sealingKey(teamId, knownVersion);
    const std::optional<std::pair<QByteArray, int64_t>> key = co_await keying;
    if (!key)
        throw StateError(QStringLiteral("Group key unavailable for team ") + teamId);
    co_return *key;
}

// load uses the default and passes the locally known key version as a minimum. mutate asks for the
// current key after a conflict, when the version known locally may itself be behind.
Task<TeamFolderManifest> TeamFolders::fetchAndDecrypt(QString teamId, bool currentKey)
{
    const auto alive = keepAlive();
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    Task<RemoteTeamRepository::TeamFoldersRow> reading = remote->fetchTeamFolders(teamId);
    const RemoteTeamRepository::TeamFoldersRow row = co_await reading;
    // A row lacking the ciphertext or the nonce has no tree to open. Its version is still carried
    // over, because the first edit must name it as the expected version.
    if (!row.encryptedFolders || !row.nonce)
        co_return TeamFolderManifest({ .version = row.version, .schema = 1 });
    const std::optional<Team> team = teamIn(ref().read(currentTeamProvider));
    QByteArray gsk;
    if (currentKey) {
        Task<std::pair<QByteArray, int64_t>> keying
            = sealingKeyFor(teamId, team ? team->gskVersion() : 0);
        gsk = (co_await keying).first;
    } else {
        Task<QByteArray> keying
            = keyFor(teamId, team ? std::optional<int64_t>(team->gskVersion()) : std::nullopt);
        gsk = co_await keying;
    }
    Task<TeamFolderManifest> opening = teamCrypto->decryptFolderManifest(
        EncryptedData::unpackBase64(*row.encryptedFolders, *row.nonce), gsk, row.version);
    co_return co_await opening;
}

// Shared path of the edits. It returns quietly without a team or when the change alters nothing,
// publishes the written tree on success, and otherwise throws. The change may run once per round,
// each time on another base, so it must work from its argument and not from an earlier result.
Task<void> TeamFolders::mutate(Change change)
{
    const auto alive = keepAlive();
    const std::optional<Team> team = teamIn(ref().read(currentTeamProvider));
    if (!team)
        co_return;
    const QString teamId = team->id();
    const std::shared_ptr<RemoteTeamRepository> remote = ref().read(remoteTeamRepositoryProvider);
    const std::shared_ptr<TeamCryptoService> teamCrypto = ref().read(teamCryptoServiceProvider);
    const std::shared_ptr<LocalTeamFolderRepository> cache
        = ref().read(localTeamFolderRepositoryProvider);
    TeamFolderManifest base;
    // The tree on display serves as the first base and saves a fetch. If the server has moved on,
    // the write is refused for its old version and the loop fetches the newer tree.
    if (hasState() && state().value()) {
        base = *state().value();
    } else {
        Task<TeamFolderManifest> loading = load(teamId);
        base = co_await loading;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Checked in every round, because a refetched base may have been rewritten in a newer
        // schema since the first one was read.
        if (base.schema() > 1) {
            throw StateError(QStringLiteral("This team's folders were created by a newer version "
                                            "of the app. Update to edit them."));
        }
        const TeamFolderManifest changed = change(base);
        // An equal tree needs no write, as when a folder is renamed to the name it has. The base
        // is still published, since after a conflict it is newer than the tree on display.
        if (changed == base) {
            if (mounted())
                setState(AsyncValue<TeamFolderManifest>::data(base));
            co_return;
        }
        // Read again in each round, as a rotation may have raised the team's key version since the
        // edit began. If the state holds no team by now, the one taken at the start stands in.
        const std::optional<Team> now = teamIn(ref().read(currentTeamProvider));
        Task<std::pair<QByteArray, int64_t>> keying
            = sealingKeyFor(teamId, now.value_or(*team).gskVersion());
        const auto [gsk, gskVersion] = co_await keying;
        Task<EncryptedData> sealing = teamCrypto->encryptFolderManifest(changed, gsk);
        const EncryptedData sealed = co_await sealing;
        // The failure is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the refetch below needs one.
        std::exception_ptr failure;
        int64_t version = 0;
        try {
            Task<int64_t> writing = remote->updateTeamFolders(
                teamId, sealed.packBase64(), base.version(), sealed.nonceBase64(), gskVersion);
            version = co_await writing;
        } catch (...) {
            failure = std::current_exception();
        }
        // A rotation completed between reading the key and writing: the tree it re-sealed is
        // read again, and the change applied to it under the new key.
        if (failure && (isVersionConflict(failure) || GskManager::isStaleKeyRefusal(failure))) {
            // For example, a base at version 7 meets a server at 8: the write is refused, the
            // refetch gives a base at 8, and the next round applies the change to that and expects
            // 8.
            Task<TeamFolderManifest> refetching = fetchAndDecrypt(teamId, true);
            base = co_await refetching;
            continue;
        }
        if (failure) {
            if (mounted())
                ref().invalidateSelf();
            std::rethrow_exception(failure);
        }
        // The version returned by the write is stamped on the tree, because the next edit starts
        // from this state and sends that number as the expected one. With the old number it would
        // conflict with this very write.
        const TeamFolderManifest written = changed.copyWith({ .version = version });
        try {
            Task<void> caching = cache->cache(teamId, written);
            co_await caching;
        } catch (...) {
            // The server holds the tree; the cache catches up at the next load.
        }
        if (mounted())
            setState(AsyncValue<TeamFolderManifest>::data(written));
        co_return;
    }
    // Reached only when every round ended in a conflict. The tree on display is then known to be
    // behind, so it is loaded again before the error goes out.
    if (mounted())
        ref().invalidateSelf();
    throw TeamFolderConflictException(teamId);
}

Task<void> TeamFolders::createFolder(QString name, std::optional<int64_t> colorArgb,
    std::optional<QString> parentId, QString description)
{
    // Drawn once, so that an edit applied again after a conflict adds the folder only once.
    const QString id = IdUtils::generateUuidV4();
    // Captured by value, since mutate runs the change after suspensions, when this function has
    // already returned its task.
    const Change adding = [=](const TeamFolderManifest& base) {
        // Finding the id means an earlier write did land. Returning the base unchanged lets mutate
        // stop without another write.
        if (base.byId(id))
            return base;
        return TeamFolderTree::add(base, id, name, colorArgb, parentId, description);
    };
    return mutate(adding);
}

Task<void> TeamFolders::editFolder(
    QString folderId, QString name, std::optional<int64_t> colorArgb, QString description)
{
    // The three steps form one change, so they share a single write and are applied again together
    // after a conflict.
    const Change editing = [=](const TeamFolderManifest& base) {
        return TeamFolderTree::redescribe(
            TeamFolderTree::recolor(
                TeamFolderTree::rename(base, folderId, name), folderId, colorArgb),
            folderId, description);
    };
    return mutate(editing);
}

Task<std::vector<QString>> TeamFolders::deleteFolder(QString folderId)
{
    const auto alive = keepAlive();
    // Shared because std::function copies its callable, and each copy must fill the one list that
    // is returned below.
    auto moved = std::make_shared<std::vector<QString>>();
    const Change removing = [folderId, moved](const TeamFolderManifest& base) {
        // A later round overwrites the list, so it ends up describing the last tree the removal
        // was applied to.
        auto [next, children] = TeamFolderTree::remove(base, folderId);
        *moved = std::move(children);
        return next;
    };
    Task<void> writing = mutate(removing);
    co_await writing;
    // Empty as well when there is no team, because mutate then returns without running the change.
    co_return *moved;
}

const state::AsyncNotifierProvider<TeamFolders> teamFoldersProvider { state::Lifetime::kept };

} // namespace velmora
