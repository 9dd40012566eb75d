/*
 * Keeps one persistent id for this installation and a cached description of the machine around it.
 * A request for the full info first obtains the id and then adds the machine description. An id
 * request looks in memory, then under a mutex in the secure store, and makes a new id only when
 * the store yields none. Both caches are filled after the work behind them has succeeded, so a
 * failed call can be repeated.
 */
#include "data/services/device_id_service.h"

#include "core/date_time.h"
#include "core/platform/secure_storage.h"
#include "core/text.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

namespace velmora {

namespace {

// Rounds towards negative infinity, where plain division truncates towards zero: -1500 by 1000 has
// quotient -1 and remainder -500, so the result is -2. The sign test looks at the value alone, so
// the divisor must be positive.
int64_t floorDiv(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

DeviceIdService::DeviceIdService(std::shared_ptr<SecureStorage> storage)
    : DeviceIdService(std::move(storage), Options {})
{
}

DeviceIdService::DeviceIdService(std::shared_ptr<SecureStorage> storage, Options options)
    : m_storage(std::move(storage))
    , m_options(std::move(options))
{
    // Empty options are filled in here, so the other methods can call all three functions without
    // testing them first.
    if (!m_options.machineId) {
        m_options.machineId = [] { return readMachineId(QStringLiteral("/etc/machine-id")); };
    }
    if (!m_options.nowMilliseconds) {
        m_options.nowMilliseconds
            = [] { return floorDiv(DateTime::now().microsecondsSinceEpoch, 1000); };
    }
    if (!m_options.machineDescription) {
        m_options.machineDescription = &describeLocalMachine;
    }
}

DeviceIdService::MachineDescription DeviceIdService::describeLocalMachine()
{
    return MachineDescription {
        .name = QSysInfo::machineHostName(),
        .model = QSysInfo::prettyProductName(),
        .osVersion = firstThreeVersionNumbers(QSysInfo::kernelVersion()),
    };
}

QString DeviceIdService::firstThreeVersionNumbers(const QString& kernelVersion)
{
    // Anchored at the start, with the second and third numbers optional: "5.15-rc1" captures 5 and
    // 15, the empty third group is skipped below, and the result is "5.15". Text that does not
    // begin with a digit is returned unchanged.
    static const QRegularExpression numbers(
        QStringLiteral("\\A(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch match = numbers.match(kernelVersion);
    if (!match.hasMatch()) {
        return kernelVersion;
    }
    QStringList parts;
    for (int i = 1; i <= 3; ++i) {
        if (!match.captured(i).isEmpty()) {
            parts.append(match.captured(i));
        }
    }
    return parts.join(u'.');
}

Task<DeviceInfo> DeviceIdService::getDeviceInfo()
{
    if (m_info) {
        co_return *m_info;
    }
    Task<QString> identifying = getDeviceId();
    const QString id = co_await identifying;
    // Another call may have filled the cache while this one was suspended on the id; its result is
    // kept and the machine is not described twice.
    if (m_info) {
        co_return *m_info;
    }
    const MachineDescription machine = m_options.machineDescription();
    m_info = DeviceInfo {
        .deviceId = id,
        .deviceName = machine.name,
        .deviceType = QString::fromLatin1(kDeviceType),
        .deviceModel = machine.model,
        .osVersion = machine.osVersion,
    };
    co_return *m_info;
}

std::optional<QString> DeviceIdService::readMachineId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The length limit bounds the read when the file has no line break.
    return trimText(QString::fromUtf8(file.readLine(4096)));
}

Task<QString> DeviceIdService::getDeviceId()
{
    if (m_info) {
        co_return m_info->deviceId;
    }
    if (m_deviceId) {
        co_return *m_deviceId;
    }
    // One caller at a time past this point, so a machine without a stored id gets one id.
    Task<AsyncMutex::Guard> locking = m_mutex.lock();
    AsyncMutex::Guard guard = co_await locking;
    // Callers that queued on the mutex during the first load find the id here instead of loading
    // again.
    if (m_deviceId) {
        co_return *m_deviceId;
    }
    Task<QString> loading = loadOrCreate();
    QString id = co_await loading;
    m_deviceId = id;
    co_return id;
}

Task<QString> DeviceIdService::loadOrCreate()
{
    std::optional<QString> stored;
    try {
        Task<std::optional<QString>> reading = m_storage->read(QString::fromLatin1(kStorageKey));
        stored = co_await reading;
    } catch (const std::exception&) {
        stored.reset(); // an unreadable entry is replaced by a new id
    }
    // An empty stored value counts as absent and is overwritten below.
    if (stored && !stored->isEmpty()) {
        co_return *stored;
    }
    const std::optional<QString> machine = m_options.machineId();
    // Machine id "abc" at 1700000000000 ms gives "device_abc_1700000000000".
    const QString id = QStringLiteral("device_%1_%2")
                           .arg(machine ? *machine : QStringLiteral("fallback"))
                           .arg(m_options.nowMilliseconds());
    // Awaited before returning, so an id that could not be stored is not handed out.
    Task<void> writing = m_storage->write(QString::fromLatin1(kStorageKey), id);
    co_await writing;
    co_return id;
}

} // namespace velmora
