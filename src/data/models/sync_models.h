#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/strategy_metadata.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// The vocabulary of the cloud sync: what a queued change asks, which kind of record it is about,
// what the user is shown, how one local record compares with its cloud row and how a conflict
// is settled. The box form of an enumeration is its index in declaration order: never reorder.

// `remove` is the operation "delete" (a soft delete to the trash; a keyword in C++).
enum class SyncOperationType { create, update, remove, restore, permanentDelete };
enum class SyncState { idle, syncing, synced, error, conflict, offline, partial };
enum class StrategySyncState {
    synced,
    localAhead,
    cloudAhead,
    conflict,
    localOnly,
    cloudOnly,
    deletedLocal,
    deletedCloud,
    foreign
};
// `templateItem` is the kind "template" (a keyword in C++).
enum class SyncEntityType {
    strategy,
    templateItem,
    templateGroup,
    strategyGroup,
    receivedShare,
    teamStrategy,
    teamTrainingPlan
};
enum class ConflictResolution { keepLocal, keepCloud, keepBoth };
enum class SyncItemEventType { added, deleted };

template<> struct EnumInfo<SyncOperationType> {
    static constexpr const char* typeName = "SyncOperationType";
    static constexpr std::array<const char*, 5> names
        = { "create", "update", "delete", "restore", "permanentDelete" };
};
template<> struct EnumInfo<SyncState> {
    static constexpr const char* typeName = "SyncState";
    static constexpr std::array<const char*, 7> names
        = { "idle", "syncing", "synced", "error", "conflict", "offline", "partial" };
};
template<> struct EnumInfo<StrategySyncState> {
    static constexpr const char* typeName = "StrategySyncState";
    static constexpr std::array<const char*, 9> names = { "synced", "localAhead", "cloudAhead",
        "conflict", "localOnly", "cloudOnly", "deletedLocal", "deletedCloud", "foreign" };
};
template<> struct EnumInfo<SyncEntityType> {
    static constexpr const char* typeName = "SyncEntityType";
    static constexpr std::array<const char*, 7> names = { "strategy", "template", "templateGroup",
        "strategyGroup", "receivedShare", "teamStrategy", "teamTrainingPlan" };
};
template<> struct EnumInfo<ConflictResolution> {
    static constexpr const char* typeName = "ConflictResolution";
    static constexpr std::array<const char*, 3> names = { "keepLocal", "keepCloud", "keepBoth" };
};
template<> struct EnumInfo<SyncItemEventType> {
    static constexpr const char* typeName = "SyncItemEventType";
    static constexpr std::array<const char*, 2> names = { "added", "deleted" };
};

// One local change waiting for the cloud; kept in the offline queue under `id`.
struct SyncOperation {
    QString id {}; // entity id, "_", epoch milliseconds at creation
    QString entityId {};
    SyncOperationType type = SyncOperationType::update;
    int64_t version = 0;
    int64_t retryCount = 0;
    DateTime queuedAt {};
    std::optional<QString> lastError {};
    SyncEntityType entityType = SyncEntityType::strategy;

    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> entityId {};
        std::optional<SyncOperationType> type {};
        std::optional<int64_t> version {};
        std::optional<int64_t> retryCount {};
        std::optional<DateTime> queuedAt {};
        CopyArg<QString> lastError {};
        std::optional<SyncEntityType> entityType {};
    };

    // A fresh operation stamped now: retry count 0, no error.
    static SyncOperation create(
        QString entityId, SyncEntityType entityType, SyncOperationType type, int64_t version);
    SyncOperation copyWith(const Changes& changes) const;

    Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SyncOperation&, const SyncOperation&) = default;
};

// The sync cursors of one account. Schema 1 is current; a record stored before the schema
// existed reads as 0.
struct SyncMetadata {
    static constexpr int64_t currentCursorSchema = 1;

    std::optional<DateTime> lastStrategySync {};
    std::optional<DateTime> lastTemplateSync {};
    std::optional<DateTime> lastStrategyGroupSync {};
    std::optional<DateTime> lastTemplateGroupSync {};
    std::optional<QString> userId {};
    std::optional<DateTime> lastReceivedShareSync {};
    std::optional<DateTime> lastOwnedShareSync {};
    int64_t cursorSchema = currentCursorSchema;

    struct Changes {
        CopyArg<DateTime> lastStrategySync {};
        CopyArg<DateTime> lastTemplateSync {};
        CopyArg<DateTime> lastStrategyGroupSync {};
        CopyArg<DateTime> lastTemplateGroupSync {};
        CopyArg<QString> userId {};
        CopyArg<DateTime> lastReceivedShareSync {};
        CopyArg<DateTime> lastOwnedShareSync {};
        std::optional<int64_t> cursorSchema {};
    };
    SyncMetadata copyWith(const Changes& changes) const;

    Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SyncMetadata&, const SyncMetadata&) = default;
};

// One play changed on this device and in the cloud since they last agreed.
struct SyncConflict {
    QString strategyId {};
    QString strategyName {};
    int64_t localVersion = 0;
    int64_t cloudVersion = 0;
    DateTime localModifiedAt {};
    DateTime cloudModifiedAt {};
    std::optional<QString> localDeviceId {};
    std::optional<QString> cloudDeviceId {};
    int64_t localFrameCount = 0;
    std::optional<int64_t> cloudFrameCount {};
    int64_t localObjectCount = 0;
    std::optional<int64_t> cloudObjectCount {};
    std::optional<DateTime> detectedAt {};

    Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SyncConflict&, const SyncConflict&) = default;
};

// The outcome of one sync run or pass.
struct SyncResult {
    bool success = false;
    int64_t uploaded = 0;
    int64_t downloaded = 0;
    int64_t deleted = 0;
    int64_t conflicts = 0;
    int64_t failed = 0;
    std::optional<QString> errorMessage {};
    std::optional<std::chrono::microseconds> duration {};

    static SyncResult succeeded();
    static SyncResult failure(QString message);
    static SyncResult withConflicts(int64_t count);
    static SyncResult completed(int64_t uploaded, int64_t downloaded, int64_t deleted,
        int64_t failed, std::chrono::microseconds duration);

    Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SyncResult&, const SyncResult&) = default;
};

// The state of synchronisation as the user sees it.
struct SyncStatus {
    SyncState state = SyncState::idle;
    std::optional<DateTime> lastSyncTime {};
    int64_t pendingCount = 0; // failed items, open conflicts or queued operations by state
    int64_t unreadableCount = 0;
    int64_t foreignCount = 0;
    std::optional<QString> errorMessage {};

    static SyncStatus syncing();
    static SyncStatus synced(int64_t unreadable = 0, int64_t foreign = 0);
    static SyncStatus partial(int64_t failed, int64_t foreign, int64_t unreadable);
    static SyncStatus conflict(int64_t count);
    static SyncStatus offline(int64_t queued);
    static SyncStatus error(QString message);

    Json toJson() const;
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const SyncStatus&, const SyncStatus&) = default;
};

// The state shown to the user: offline when the backend is out of reach and the status is idle,
// or when it still says synced while local changes wait in the queue ("synced" would report the
// unsent changes as sent).
SyncState shownSyncState(SyncState state, bool online, int64_t queuedChanges);

// A sync added or removed one local record (not stored).
struct SyncItemEvent {
    SyncItemEventType type = SyncItemEventType::added;
    SyncEntityType entityType = SyncEntityType::strategy;
    QString id {};
    std::optional<StrategyMetadata> metadata {}; // for an added record
    QString userRole = QStringLiteral("coach");

    friend bool operator==(const SyncItemEvent&, const SyncItemEvent&) = default;
};

// The role of a play from its metadata map: "userRole", or "coach" without one.
QString resolveUserRole(const JsonMap& metadata);

} // namespace velmora
