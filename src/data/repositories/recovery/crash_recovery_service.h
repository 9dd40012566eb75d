#pragma once

#include "core/async/task.h"

#include <QString>

#include <cstdint>

namespace velmora {

class BoxStrategyRepository;

struct CrashRecoveryResult {
    int64_t recovered = 0;
    int64_t pruned = 0;
    int64_t errors = 0;

    friend bool operator==(const CrashRecoveryResult&, const CrashRecoveryResult&) = default;
    // "CrashRecoveryResult(recovered=1, pruned=0, errors=0)"
    QString toString() const;
};

// Puts every crash backup that is newer than its stored play back into the library and drops
// the others. One backup's failure is counted and never stops the scan. UI thread.
class CrashRecoveryService {
public:
    static Task<CrashRecoveryResult> scanAndRecover(BoxStrategyRepository& strategies);
};

} // namespace velmora
