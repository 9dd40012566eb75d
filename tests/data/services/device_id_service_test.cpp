/*
 * Tests how a device gets a lasting id and a description of itself. An id is read from secure
 * storage or, failing that, built from the machine id and the current milliseconds, written back
 * and then kept in memory. Storage, clock and machine data are injected, so tasks finish by
 * draining microtasks and the results are exact. A second service on the same storage plays the
 * part of a restarted program.
 */
#include "data/services/device_id_service.h"

#include "core/async_test_support.h"
#include "core/platform_errors.h"
#include "data/services/startup_test_support.h"

#include <QTemporaryDir>

namespace velmora::testing {
namespace {

class DeviceIdServiceTest : public VirtualTimeTest {
protected:
    // Shared by the services of one test, so what one of them stores the next one finds.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();

    // The clock stands still by default, which makes the time part of a new id predictable.
    DeviceIdService service(std::optional<QString> machine, int64_t now = 1'700'000'000'123)
    {
        return DeviceIdService(storage,
            { .machineId = [machine] { return machine; },
                .nowMilliseconds = [now] { return now; } });
    }
    // Needs no waiting: once the microtasks are drained the task must be finished, or the test
    // fails here.
    QString idOf(DeviceIdService& s)
    {
        Task<QString> id = s.getDeviceId();
        drainMicrotasks();
        EXPECT_TRUE(id.isReady());
        return id.result();
    }
};

TEST_F(DeviceIdServiceTest, NewIdsNameTheMachineAndTheTime)
{
    struct Case {
        std::optional<QString> machine;
        const char* id;
    };
    // An empty machine id is still an id and leaves two underscores in a row; only an absent one
    // is replaced by the word fallback.
    const Case cases[] = {
        { QStringLiteral("4c1f0e"), "device_4c1f0e_1700000000123" },
        { QString(), "device__1700000000123" },
        { std::nullopt, "device_fallback_1700000000123" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Without this the second case would find the id stored by the first.
        storage->entries.clear();
        DeviceIdService s = service(c.machine);
        EXPECT_EQ(idOf(s), c.id);
        EXPECT_EQ(storage->entries[QStringLiteral("velmora_device_id")], c.id);
        // With another machine and time a newly made id would read device_other_5, so an unchanged
        // result proves that it came from storage.
        DeviceIdService restarted = service(QStringLiteral("other"), 5);
        EXPECT_EQ(idOf(restarted), c.id) << "the stored id survives a restart";
    }
}

// The stored text is not checked against the device_ pattern or limited to ASCII. Rejecting an odd
// one would give a known device a new identity.
TEST_F(DeviceIdServiceTest, AStoredIdIsKeptWhateverItsForm)
{
    storage->entries[QStringLiteral("velmora_device_id")] = QStringLiteral("legacy id ✓");
    DeviceIdService s = service(QStringLiteral("m"));
    EXPECT_EQ(idOf(s), "legacy id ✓");
    // The counter covers the first lookup; if it stays the same, the second one did not touch
    // storage.
    const int calls = storage->calls;
    EXPECT_EQ(idOf(s), "legacy id ✓");
    EXPECT_EQ(storage->calls, calls) << "answered from memory";
}

// The two failures are treated differently: a failed read leads to a new id, but an id that could
// not be written is not handed out, as it would not survive a restart.
TEST_F(DeviceIdServiceTest, UnreadableStoreGetsANewIdAndAFailedWriteFailsTheCall)
{
    storage->failReads = true;
    DeviceIdService s = service(QStringLiteral("m"));
    EXPECT_EQ(idOf(s), "device_m_1700000000123");

    // Removes whatever the first part stored, so the next service has to create and write an id.
    storage->entries.clear();
    storage->failReads = false;
    storage->failWrites = true;
    // A new service is needed, because the first already has its id in memory.
    DeviceIdService failing = service(QStringLiteral("m"));
    Task<QString> id = failing.getDeviceId();
    drainMicrotasks();
    ASSERT_TRUE(id.hasError());
    storage->failWrites = false;
    EXPECT_EQ(idOf(failing), "device_m_1700000000123") << "nothing kept: the next call retries";
}

TEST_F(DeviceIdServiceTest, OverlappingFirstCallsShareOneId)
{
    // Advances with every reading, so two separate creations would give device_m_1 and device_m_2.
    int64_t clock = 1;
    DeviceIdService s(storage,
        { .machineId = [] { return QStringLiteral("m"); },
            .nowMilliseconds = [&] { return clock++; } });
    // Both calls start before the microtasks run, so the second arrives while the first is still
    // unfinished.
    Task<QString> first = s.getDeviceId();
    Task<QString> second = s.getDeviceId();
    drainMicrotasks();
    ASSERT_TRUE(first.isReady() && second.isReady());
    EXPECT_EQ(first.result(), "device_m_1");
    EXPECT_EQ(second.result(), first.result());
    EXPECT_EQ(storage->entries[QStringLiteral("velmora_device_id")], first.result());
}

TEST_F(DeviceIdServiceTest, MachineIdFileIsTrimmedAndAMissingOneIsUnreadable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("machine-id"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123abcd\n");
    // Closing flushes the buffered bytes, so the reader sees the whole line.
    file.close();
    EXPECT_EQ(DeviceIdService::readMachineId(path), QStringLiteral("0123abcd"));
    // A missing file gives nullopt rather than an empty string, which is what selects the fallback
    // form of the id.
    EXPECT_EQ(DeviceIdService::readMachineId(dir.filePath(QStringLiteral("absent"))), std::nullopt);
}

TEST_F(DeviceIdServiceTest, DeviceInfoIsBuiltOnceAndAFailedReadCachesNothing)
{
    // Counts calls of the description source, the failing one included.
    int described = 0;
    bool fail = true;
    DeviceIdService s(storage,
        { .machineId = [] { return QStringLiteral("m"); },
            .nowMilliseconds = [] { return int64_t(7); },
            .machineDescription =
                [&] {
                    ++described;
                    if (fail)
                        throw StateError(QStringLiteral("no description"));
                    return DeviceIdService::MachineDescription { QStringLiteral("desk"),
                        QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("6.1.0") };
                } });
    Task<DeviceInfo> failing = s.getDeviceInfo();
    drainMicrotasks();
    ASSERT_TRUE(failing.isReady());
    EXPECT_TRUE(failing.hasError());
    (void)failing.error();

    // The same service is asked again, so a remembered failure would show up here.
    fail = false;
    Task<DeviceInfo> info = s.getDeviceInfo();
    drainMicrotasks();
    ASSERT_TRUE(info.isReady());
    EXPECT_EQ(info.result(),
        (DeviceInfo { .deviceId = QStringLiteral("device_m_7"),
            .deviceName = QStringLiteral("desk"),
            .deviceType = QStringLiteral("windows"),
            .deviceModel = QStringLiteral("Debian GNU/Linux 12"),
            .osVersion = QStringLiteral("6.1.0") }));
    const int calls = storage->calls;
    EXPECT_EQ(idOf(s), "device_m_7");
    Task<DeviceInfo> again = s.getDeviceInfo();
    drainMicrotasks();
    EXPECT_EQ(again.result(), info.result());
    EXPECT_EQ(storage->calls, calls) << "the cached description answers without the store";
    // One failed call and one successful one; the third request was met from the cache.
    EXPECT_EQ(described, 2);
}

TEST(DeviceIdVersions, TheKernelsFirstThreeNumbers)
{
    // A fourth number and any suffix are cut off, fewer than three numbers are kept as they are,
    // and text without a number comes back unchanged.
    const struct {
        const char* kernel;
        const char* version;
    } cases[] = { { "6.1.0-13-amd64", "6.1.0" }, { "5.15.133.1-microsoft-standard", "5.15.133" },
        { "6.8", "6.8" }, { "unknown", "unknown" } };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceIdService::firstThreeVersionNumbers(QString::fromLatin1(c.kernel)),
            QString::fromLatin1(c.version));
}

} // namespace
} // namespace velmora::testing
