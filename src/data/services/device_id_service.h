#pragma once

#include "core/async/async_mutex.h"
#include "core/async/task.h"
#include "core/platform/backend_platform.h"

#include "data/models/device_models.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class SecureStorage;

// The stable id of this installation: stored once in the secure store under
// "velmora_device_id" and never changed here. It names the device in device sessions and in
// the sync engine's rows and conflict records. UI thread.
class DeviceIdService {
public:
    static constexpr const char* kStorageKey = "velmora_device_id";
    // The platform text of this system's devices, as session registration writes it.
    static constexpr const char* kDeviceType = kBackendPlatform;

    struct MachineDescription {
        QString name;
        QString model;
        QString osVersion;
    };

    struct Options {
        // The machine id: empty when the machine has none, nullopt when it cannot be read
        // ("fallback" stands in). /etc/machine-id by default.
        std::function<std::optional<QString>()> machineId {};
        // Milliseconds since the epoch for a new id (the local clock by default).
        std::function<int64_t()> nowMilliseconds {};
        // The machine's name, model and operating system version; throws when they cannot be
        // read. The host name, the os-release pretty name and the kernel's version by default.
        std::function<MachineDescription()> machineDescription {};
    };

    explicit DeviceIdService(std::shared_ptr<SecureStorage> storage);
    DeviceIdService(std::shared_ptr<SecureStorage> storage, Options options);

    // The id known to this instance, else the stored one, else a new one
    // ("device_<machine id>_<epoch ms>") written to the store first. An unreadable entry counts
    // as absent; a failing write fails the call and nothing is kept. Overlapping first calls
    // share one id.
    Task<QString> getDeviceId();

    // This machine with its id, built once per instance; a description that cannot be read
    // fails the call and caches nothing, so a later call tries again.
    Task<DeviceInfo> getDeviceInfo();

    // The local machine: host name, the os-release pretty name, and the kernel version's first
    // three numbers joined by points.
    static MachineDescription describeLocalMachine();
    // "6.1.0-13-amd64" -> "6.1.0"; fewer numbers stay as they are.
    static QString firstThreeVersionNumbers(const QString& kernelVersion);

    // The machine id file's first line, trimmed; nullopt when it cannot be read.
    static std::optional<QString> readMachineId(const QString& path);

private:
    Task<QString> loadOrCreate();

    std::shared_ptr<SecureStorage> m_storage;
    Options m_options;
    std::optional<QString> m_deviceId;
    std::optional<DeviceInfo> m_info;
    AsyncMutex m_mutex;
};

} // namespace velmora
