#include "data/services/sync/sync_engine_service.h"

namespace velmora {

SyncEngineService::~SyncEngineService() = default;

} // namespace velmora
