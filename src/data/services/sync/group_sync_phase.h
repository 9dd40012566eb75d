#pragma once

#include "data/models/strategy_group.h"
#include "data/models/sync_remote_models.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

// What one folder phase run ended with.
struct GroupPhaseResult {
    int64_t failed = 0; // folders that failed
    int64_t foreign = 0; // folders that belong to another account

    friend bool operator==(const GroupPhaseResult&, const GroupPhaseResult&) = default;
};

// One kind of folders against the metadata of that kind's cloud table: each local folder of the
// signed-in account is claimed, uploaded, stamped or left, each changed cloud folder downloaded
// or deleted here, failures and foreign folders counted, and the folder cursor moved on after a
// run without failures. Everything that depends on the kind comes in through `Config`. It never
// lets a failure escape: a failure before the loops ends the run with one failure and the cursor
// where it was. UI thread.
template<typename Group, typename Metadata> class GroupSyncPhase {
public:
    struct Config {
        // The local id prefix, absent from cloud ids.
        QString prefix {};
        std::function<Task<std::vector<Group>>()> loadLocal {};
        // The user's cloud metadata updated since a time; none reads them all.
        std::function<Task<std::vector<Metadata>>(QString userId, std::optional<DateTime> since)>
            fetchRemoteSince {};
        std::function<std::optional<DateTime>()> readCursor {};
        std::function<void(std::optional<DateTime>)> writeCursor {};
        std::function<Task<void>(Group)> upload {};
        // The folder under a fresh id, its links following it.
        std::function<Task<Group>(Group)> reidentify {};
        // Saves the folder again with the given owner stamp.
        std::function<Task<void>(Group, QString owner)> stampOwner {};
        std::function<Task<void>(QString localId)> download {};
        std::function<Task<void>(QString localId)> deleteLocal {};
        // Optional: runs after both loops.
        std::function<Task<void>()> afterPhase {};
    };

    // The owner stamp of a folder found in the cloud of no account this device knows of.
    static constexpr const char* anotherAccount = "another-account";

    explicit GroupSyncPhase(Config config);

    Task<GroupPhaseResult> run(QString userId);

    QString cloudId(const QString& localId) const;
    QString localId(const QString& cloudId) const;

private:
    // Uploads a folder never uploaded; when another owner holds its id, once more under a fresh
    // one.
    Task<void> claim(Group group);

    Config m_config;
};

extern template class GroupSyncPhase<StrategyGroup, RemoteStrategyGroupMetadata>;
extern template class GroupSyncPhase<TemplateGroup, RemoteTemplateGroupMetadata>;

} // namespace velmora
