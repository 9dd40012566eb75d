#pragma once

#include "core/async/task.h"

namespace velmora {

class StorageRepository;

// Deletes for good the trashed plays and templates that have been in the trash for 30 days or
// more, then the oldest beyond 100 entries. Only what the repository's viewer sees, without
// team copies. Never fails: any failure ends the run quietly. UI thread.
class TrashCleanupService {
public:
    static constexpr int retentionDays = 30;
    static constexpr int maxEntries = 100;

    static Task<void> cleanup(StorageRepository& storage);
};

} // namespace velmora
