/*
 * Supplies the sync engine's storage functions as lambdas over one copied `Libraries` value, with
 * the work done by the coroutine helpers before them. A lookup by id stops at the first library
 * that has the record, a listing joins both libraries, and a save of a play, template or group
 * picks one library from the record's role. Share records are kept in both libraries instead, so
 * their listings drop repeated ids. Errors from the engine's lookups, listings and saves reach the
 * engine, while deletions and the link refresh swallow them.
 */
#include "data/providers/sync/sync_library_callbacks.h"

#include "data/providers/strategy/document_services.h"
#include "data/repositories/box/box_group_repository.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"

#include "core/json.h"

#include <QSet>

#include <array>

namespace velmora {

namespace {

using Library = std::shared_ptr<StorageRepository>;

// Passed by value into the coroutines, so that their frames hold the repositories across each
// suspension.
struct Libraries {
    Library coach;
    Library player;
    std::function<UserRole()> currentRole;

    // An empty or unknown role lands on the coach library, so a play without a role still has a
    // place to be written.
    const Library& byRole(const QString& role) const
    {
        return role == QLatin1String("player") ? player : coach;
    }
    // Coach first: this order decides which copy wins in the lookups and in `firstOfEachId`. The
    // array is a temporary, which a range-for keeps alive across the awaits in its body.
    std::array<Library, 2> both() const { return { coach, player }; }
};

// Gives an empty string when the metadata is no object, lacks the key or holds something other
// than text there. The tests run in this order because each makes the next access valid.
QString roleIn(const JsonMap& map)
{
    const Json& metadata = map.json();
    return metadata.is_object() && metadata.contains("userRole") && metadata["userRole"].is_string()
        ? QString::fromStdString(metadata["userRole"].get<std::string>())
        : QString();
}

// A play without the flag counts as the user's own. The object test comes first because `value`
// throws on other JSON types.
bool isReceivedShare(const Strategy& play)
{
    const Json& metadata = play.metadata().json();
    return metadata.is_object() && metadata.value("isReceivedShare", false) == true;
}

// Maps a group type to the repository that stores it, so the group coroutines below are written
// once for both kinds. The general template has no body: a further group type needs its own
// specialisation.
template<typename G> BoxGroupRepository<G>& groupsOf(const StorageRepository& library);
template<> BoxGroupRepository<StrategyGroup>& groupsOf(const StorageRepository& library)
{
    return library.strategyFolders();
}
template<> BoxGroupRepository<TemplateGroup>& groupsOf(const StorageRepository& library)
{
    return library.templateGroups();
}

// Ids are not compared here, unlike in `firstOfEachId`: a group stored in both libraries is listed
// twice, the coach library's copy first.
template<typename G> Task<std::vector<G>> allGroups(Libraries libs)
{
    std::vector<G> out;
    for (const Library& library : libs.both()) {
        Task<std::vector<G>> reading = groupsOf<G>(*library).getAllGroups();
        std::vector<G> part = co_await reading;
        out.insert(out.end(), part.begin(), part.end());
    }
    co_return out;
}

// A group held by both libraries comes from the coach one. A read that throws ends the lookup, so
// the player library is not asked after a coach failure.
template<typename G> Task<std::optional<G>> oneGroup(Libraries libs, QString id)
{
    for (const Library& library : libs.both()) {
        Task<std::optional<G>> reading = groupsOf<G>(*library).getGroup(id);
        std::optional<G> found = co_await reading;
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

// Writes to one library; a copy of the group in the other role's library is left as it is.
template<typename G> Task<void> saveGroup(Libraries libs, G group)
{
    Task<void> writing = groupsOf<G>(*libs.byRole(group.userRole())).updateGroup(group);
    co_await writing;
}

// The try sits inside the loop, so a failure in the coach library does not keep the player library
// from being cleared.
template<typename G> Task<void> deleteGroup(Libraries libs, QString id)
{
    for (const Library& library : libs.both()) {
        try {
            Task<void> deleting = groupsOf<G>(*library).deleteGroup(id);
            co_await deleting;
        } catch (...) {
        }
    }
}

// Serves plays and templates alike, since both are looked up by id in the same store.
Task<std::optional<Strategy>> onePlay(Libraries libs, QString id)
{
    for (const Library& library : libs.both()) {
        Task<std::optional<Strategy>> reading = library->strategies().getStrategy(id);
        std::optional<Strategy> found = co_await reading;
        if (found)
            co_return found;
    }
    co_return std::nullopt;
}

// Deletes for good instead of trashing, and tries the second library even when the first one
// fails.
Task<void> deletePlay(Libraries libs, QString id)
{
    for (const Library& library : libs.both()) {
        try {
            Task<void> deleting = library->strategies().permanentDeleteStrategy(id);
            co_await deleting;
        } catch (...) {
        }
    }
}

// The records of both libraries, the coach library's first; a later record of an id is dropped.
template<typename Record, typename Read>
Task<std::vector<Record>> firstOfEachId(Libraries libs, Read read)
{
    std::vector<Record> out;
    // Shared by both passes: coach records a, b and player records b, c give a, b, c, with b being
    // the coach library's copy.
    QSet<QString> seen;
    for (const Library& library : libs.both()) {
        Task<std::vector<Record>> reading = read(*library);
        const std::vector<Record> part = co_await reading;
        for (const Record& record : part)
            if (!seen.contains(record.id())) {
                seen.insert(record.id());
                out.push_back(record);
            }
    }
    co_return out;
}

// Runs `step` on both libraries; a failure in either is ignored.
template<typename Step> Task<void> onBothIgnoringFailures(Libraries libs, Step step)
{
    for (const Library& library : libs.both()) {
        try {
            Task<void> running = step(*library);
            co_await running;
        } catch (...) {
        }
    }
}

// Finds the play stored for a received share. A record that names no play does not end the search,
// so the player library's record can still supply the id.
Task<std::optional<QString>> cachedPlayOf(Libraries libs, QString id)
{
    for (const Library& library : libs.both()) {
        try {
            Task<std::optional<ReceivedShare>> reading
                = library->receivedShares().getReceivedShare(id);
            const std::optional<ReceivedShare> record = co_await reading;
            if (record && !record->cachedStrategyId().isEmpty())
                co_return record->cachedStrategyId();
        } catch (...) {
            // A failed read counts as none.
        }
    }
    co_return std::nullopt;
}

// The play's id is known from the share record, so it must be read before the records are deleted.
// The play itself goes to the trash, in both libraries, because it may have been saved under
// either role.
Task<void> deleteReceivedShare(Libraries libs, QString id)
{
    Task<std::optional<QString>> finding = cachedPlayOf(libs, id);
    const std::optional<QString> play = co_await finding;
    Task<void> deleting = onBothIgnoringFailures(
        libs, [id](StorageRepository& l) { return l.receivedShares().deleteReceivedShare(id); });
    co_await deleting;
    if (!play)
        co_return;
    Task<void> trashing = onBothIgnoringFailures(
        libs, [play](StorageRepository& l) { return l.strategies().trashStrategy(*play); });
    co_await trashing;
}

// The service's answer is dropped, so the engine cannot tell a refreshed link from a play that has
// none.
Task<void> refreshShareLinks(std::shared_ptr<OwnedShareService> service, Strategy play)
{
    if (!service || isReceivedShare(play))
        co_return;
    try {
        Task<bool> updating = service->updateCloudShareIfExists(play.id(), play);
        co_await updating;
    } catch (...) {
        // The link keeps its old content until the next upload.
    }
}

} // namespace

SyncEngineContext::Storage syncLibraryCallbacks(std::shared_ptr<StorageRepository> coach,
    std::shared_ptr<StorageRepository> player, std::function<UserRole()> currentRole,
    std::function<std::shared_ptr<OwnedShareService>()> ownedShares)
{
    const Libraries libs { std::move(coach), std::move(player), std::move(currentRole) };
    SyncEngineContext::Storage s;
    // This lambda is itself a coroutine and reads `libs` from the closure, not from its frame. The
    // function object must therefore outlive the running task; the same holds for the other
    // callbacks here that await directly.
    s.getLocalStrategies = [libs]() -> Task<std::vector<Strategy>> {
        std::vector<Strategy> out;
        for (const Library& library : libs.both()) {
            Task<std::vector<Strategy>> reading
                = library->strategies().getAllStrategiesIncludingTrashed();
            std::vector<Strategy> part = co_await reading;
            out.insert(out.end(), part.begin(), part.end());
        }
        co_return out;
    };
    s.getLocalStrategy = [libs](QString id) { return onePlay(libs, std::move(id)); };
    s.saveLocalStrategy = [libs](Strategy play) -> Task<void> {
        QString role = roleIn(play.metadata());
        // With the current role "player", a received play marked "coach" gets "player" in its
        // metadata and goes to the player library. Without a `currentRole` function the play keeps
        // the role it came with.
        if (isReceivedShare(play) && libs.currentRole) {
            const QString current = userRoleName(libs.currentRole());
            if (role != current) {
                Json metadata = play.metadata().json();
                metadata["userRole"] = current.toStdString();
                play = play.copyWith({ .metadata = JsonMap(std::move(metadata)) });
                // Keeps the library chosen below in agreement with the role just written into the
                // play.
                role = current;
            }
        }
        Task<void> writing = libs.byRole(role)->strategies().updateStrategy(play, true);
        co_await writing;
    };
    s.deleteLocalStrategy = [libs](QString id) { return deletePlay(libs, std::move(id)); };
    s.getLocalTemplates = [libs]() -> Task<std::vector<Strategy>> {
        std::vector<Strategy> out;
        for (const Library& library : libs.both()) {
            Task<std::vector<Strategy>> reading
                = library->strategies().getAllTemplatesIncludingTrashed();
            std::vector<Strategy> part = co_await reading;
            out.insert(out.end(), part.begin(), part.end());
        }
        co_return out;
    };
    // Templates live in the plays' store under their "template_" ids.
    s.getLocalTemplate = [libs](QString id) { return onePlay(libs, std::move(id)); };
    // The role is taken as stored; the switch to the current role applies to received plays, not
    // to templates.
    s.saveLocalTemplate = [libs](Strategy item) -> Task<void> {
        Task<void> writing
            = libs.byRole(roleIn(item.metadata()))->strategies().updateStrategy(item, true);
        co_await writing;
    };
    s.deleteLocalTemplate = [libs](QString id) { return deletePlay(libs, std::move(id)); };
    s.getLocalOwnedShares = [libs] {
        return firstOfEachId<OwnedShare>(
            libs, [](StorageRepository& l) { return l.ownedShares().getAllOwnedShares(); });
    };
    // A failed write ends the loop and reaches the engine, so an error from the coach library
    // means the player library was not written in this call.
    s.saveLocalOwnedShare = [libs](OwnedShare share) -> Task<void> {
        for (const Library& library : libs.both()) {
            Task<QString> writing = library->ownedShares().createOwnedShare(share);
            co_await writing;
        }
    };
    s.deleteLocalOwnedShare = [libs](QString id) {
        return onBothIgnoringFailures(
            libs, [id](StorageRepository& l) { return l.ownedShares().deleteOwnedShare(id); });
    };
    s.getLocalReceivedShares = [libs] {
        return firstOfEachId<ReceivedShare>(
            libs, [](StorageRepository& l) { return l.receivedShares().getAllReceivedShares(); });
    };
    s.saveLocalReceivedShare = [libs](ReceivedShare share) -> Task<void> {
        for (const Library& library : libs.both()) {
            Task<QString> writing = library->receivedShares().createReceivedShare(share);
            co_await writing;
        }
    };
    // Goes further than the owned share's deletion: the play cached for the share is trashed too.
    s.deleteLocalReceivedShare
        = [libs](QString id) { return deleteReceivedShare(libs, std::move(id)); };
    // The service is asked for at each upload, so one installed or replaced after this function
    // ran is picked up.
    s.onStrategyUploaded = [ownedShares](Strategy play) {
        return refreshShareLinks(ownedShares ? ownedShares() : nullptr, std::move(play));
    };
    s.getLocalTemplateGroups = [libs] { return allGroups<TemplateGroup>(libs); };
    s.getLocalTemplateGroup
        = [libs](QString id) { return oneGroup<TemplateGroup>(libs, std::move(id)); };
    s.saveLocalTemplateGroup
        = [libs](TemplateGroup g) { return saveGroup<TemplateGroup>(libs, std::move(g)); };
    s.deleteLocalTemplateGroup
        = [libs](QString id) { return deleteGroup<TemplateGroup>(libs, std::move(id)); };
    s.getLocalStrategyGroups = [libs] { return allGroups<StrategyGroup>(libs); };
    s.getLocalStrategyGroup
        = [libs](QString id) { return oneGroup<StrategyGroup>(libs, std::move(id)); };
    s.saveLocalStrategyGroup
        = [libs](StrategyGroup g) { return saveGroup<StrategyGroup>(libs, std::move(g)); };
    s.deleteLocalStrategyGroup
        = [libs](QString id) { return deleteGroup<StrategyGroup>(libs, std::move(id)); };
    return s;
}

} // namespace velmora
