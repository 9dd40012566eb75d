#pragma once

#include "core/async/async_mutex.h"
#include "core/async/task.h"
#include "core/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velmora {

// A verified package waiting to be applied.
struct StagedUpdate {
    QString version;
    QString path;
    QString sha256;
    int64_t size = 0;
    std::optional<QString> notesMarkdown;
    QString toString() const;
    friend bool operator==(const StagedUpdate&, const StagedUpdate&) = default;
};

// The hand-off note written just before the updater starts.
struct PendingApply {
    QString from;
    QString to;
    std::optional<QString> notesMarkdown;
    QString toString() const;
    friend bool operator==(const PendingApply&, const PendingApply&) = default;
};

// The notice shown once after an update was applied.
struct WhatsNew {
    QString version;
    std::optional<QString> notesMarkdown;
    QString toString() const;
    friend bool operator==(const WhatsNew&, const WhatsNew&) = default;
};

// Everything self-update remembers across restarts. The empty record has every field none and
// betaChannel false.
struct UpdateStateRecord {
    std::optional<QString> lastAcceptedGeneratedAt;
    std::optional<QString> minimumSupportedVersion;
    std::optional<StagedUpdate> staged;
    std::optional<PendingApply> pendingApply;
    std::optional<WhatsNew> whatsNew;
    std::optional<QString> dismissedVersion;
    std::optional<int64_t> lastCheckAtMs;
    bool betaChannel = false;

    Json toJson() const;
    QString toString() const;
    friend bool operator==(const UpdateStateRecord&, const UpdateStateRecord&) = default;
};

// The record in the bytes of a state file; the empty record for anything unreadable. Never throws.
UpdateStateRecord readUpdateStateRecord(const QByteArray& bytes);

// "state.json" in the folder "updates" of the application-support folder, read and rewritten
// whole, one transaction at a time (a ".tmp" file and a rename). UI thread.
class UpdateStateStore {
public:
    // `folder` is the "updates" folder; by default the one under the application-support folder,
    // resolved at each access.
    explicit UpdateStateStore(std::optional<QString> folder = std::nullopt);

    QString filePath() const;
    // Never fails.
    Task<UpdateStateRecord> load();
    // Reads, applies `change`, writes and returns the result under the lock; write failures
    // (as StorageException-free runtime errors) and the change's own errors reach the caller.
    Task<UpdateStateRecord> update(std::function<UpdateStateRecord(UpdateStateRecord)> change);

private:
    UpdateStateRecord read() const;

    std::optional<QString> m_folder;
    AsyncMutex m_lock;
};

} // namespace velmora
