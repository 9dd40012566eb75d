#pragma once

namespace velmora {

// The synchronisation engine of the current account and role, as far as the rest of the system
// asks it whether a sync run is under way. UI thread.
class SyncEngineService {
public:
    SyncEngineService() = default;
    SyncEngineService(const SyncEngineService&) = delete;
    SyncEngineService& operator=(const SyncEngineService&) = delete;
    virtual ~SyncEngineService();

    // True while a sync run is in progress.
    virtual bool hasSyncInFlight() const = 0;
};

} // namespace velmora
