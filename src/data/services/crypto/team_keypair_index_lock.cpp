/*
 * Builds one mutex on first call and returns that same instance.
 */
#include "data/services/crypto/team_keypair_index_lock.h"

namespace velmora {

AsyncMutex& teamKeypairIndexLock()
{
    static AsyncMutex lock;
    return lock;
}

} // namespace velmora
