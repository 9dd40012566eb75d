/*
 * Checks small helpers used around startup: number comparison, recognition of storage-full errors,
 * UTC timestamps, the version string and the configured addresses. The last two depend on state
 * shared by the whole process, namely static version fields and environment variables. Their tests
 * therefore put that state back at the end, so that later tests do not depend on the order in
 * which they run.
 */
#include "core/app_version.h"
#include "core/date_time.h"
#include "core/env_config.h"
#include "core/utils/math_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velmora {

namespace {

TEST(MathUtils, NearlyEqual)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double a, b;
        bool expected;
    };
    // These rows place the default tolerance between about 0.001 and 0.0011. NaN is equal to
    // nothing, itself included.
    const Case cases[] = {
        { 1.0, 1.001, true },
        { 1.0, 1.0011, false },
        { nan, nan, false },
        { 1.0, nan, false },
        { -2.0, -2.0, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathUtils::nearlyEqual(c.a, c.b), c.expected) << c.a << " " << c.b;
    // An explicit tolerance replaces the default: the difference of 0.4 is within 0.5.
    EXPECT_TRUE(MathUtils::nearlyEqual(1.0, 1.4, 0.5));
}

TEST(StorageQuotaError, RecognisesEveryMarkInAnyCase)
{
    for (const char* text : { "FileSystemException: Not enough space on the disk",
             "NOT ENOUGH SPACE", "QuotaExceededError", "write failed: No space left on device",
             "OS Error, errno = 28", "Disk full", "QUOTA_EXCEEDED", "you exceeded the quota" }) {
        EXPECT_TRUE(isStorageQuotaError(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(isStorageQuotaError(QStringLiteral("Permission denied")));
    EXPECT_TRUE(isStorageQuotaError(std::runtime_error("no space left on device")));
    // A null exception pointer is accepted and simply is not a quota error.
    EXPECT_FALSE(isStorageQuotaError(std::exception_ptr()));
}

TEST(DateTimeExtensions, UtcIso8601NamesTheSameInstant)
{
    // Without a zone the text is read as local time. Comparing the microseconds since the epoch
    // therefore works in whatever time zone the test runs.
    const DateTime local = DateTime::parse(QStringLiteral("2025-06-01T12:00:00.250"));
    const QString text = DateTimeExtensions::toUtcIso8601(local);
    EXPECT_TRUE(text.endsWith(QLatin1Char('Z')));
    EXPECT_EQ(DateTime::parse(text).microsecondsSinceEpoch, local.microsecondsSinceEpoch);
    // A single microsecond must survive, which takes all six decimals.
    EXPECT_EQ(DateTimeExtensions::toUtcIso8601(
                  DateTime::parse(QStringLiteral("2025-06-01T12:00:00.000001Z"))),
        QStringLiteral("2025-06-01T12:00:00.000001Z"));
}

TEST(AppVersion, FallbacksBeforeTheRead)
{
    AppVersion::reset();
    EXPECT_EQ(AppVersion::full(), QStringLiteral("0.0.0+0"));
    // An empty build number falls back to 0 even when the version itself is known.
    AppVersion::set(QStringLiteral("1.4.0"), QString());
    EXPECT_EQ(AppVersion::full(), QStringLiteral("1.4.0+0"));
    // The variable has to be set before init() reads it. Only the suffix is checked afterwards,
    // which leaves the version part open.
    qputenv("VELMORA_BUILD_NUMBER", "42");
    AppVersion::init();
    EXPECT_TRUE(AppVersion::full().endsWith(QStringLiteral("+42")));
    qunsetenv("VELMORA_BUILD_NUMBER");
    AppVersion::reset();
}

TEST(EnvConfig, PlaceholderAddressIsNotConfigured)
{
    const QByteArray saved = qgetenv("SUPABASE_URL");
    // No reload follows a change of the variable, so the address has to be read from the
    // environment again on every call.
    qputenv("SUPABASE_URL", "https://your-project-ref.supabase.co");
    EXPECT_FALSE(EnvConfig::isSupabaseConfigured());
    qputenv("SUPABASE_URL", "http://127.0.0.1:54321");
    EXPECT_TRUE(EnvConfig::isSupabaseConfigured());
    EXPECT_EQ(EnvConfig::supabaseUrl(), QStringLiteral("http://127.0.0.1:54321"));
    // Plain http only to a loopback host; anything else counts as unconfigured.
    const struct {
        const char* url;
        bool configured;
    } addresses[] = {
        { "https://abc.example.co", true },
        { "http://localhost:54321", true },
        { "http://[::1]:54321", true },
        { "http://127.1.2.3", true },
        { "http://192.168.1.10:54321", false },
        { "http://127.0.0.1.evil.example", false },
        { "ftp://127.0.0.1", false },
        { "not an address", false },
    };
    for (const auto& address : addresses) {
        qputenv("SUPABASE_URL", address.url);
        EXPECT_EQ(EnvConfig::isSupabaseConfigured(), address.configured) << address.url;
    }
    // The two schemes are the encrypted one and the plain one; the plain one passes only with a
    // loopback host.
    EXPECT_TRUE(EnvConfig::isSafeAddress(QStringLiteral("ws://127.0.0.1:1/realtime"), "wss", "ws"));
    EXPECT_FALSE(EnvConfig::isSafeAddress(QStringLiteral("ws://10.0.0.1/realtime"), "wss", "ws"));
    const QByteArray savedBreach = qgetenv("VELMORA_BREACH_RANGE_URL");
    qputenv("VELMORA_BREACH_RANGE_URL", "http://10.1.1.1/breach/");
    // A refused address reads as empty, just as if none had been set.
    EXPECT_TRUE(EnvConfig::breachRangeUrl().isEmpty());
    qputenv("VELMORA_BREACH_RANGE_URL", "http://127.0.0.1:9/breach/");
    EXPECT_EQ(EnvConfig::breachRangeUrl(), QStringLiteral("http://127.0.0.1:9/breach/"));
    // qgetenv returns an empty array for an unset variable, so an empty saved value is restored by
    // removing the variable.
    if (savedBreach.isEmpty())
        qunsetenv("VELMORA_BREACH_RANGE_URL");
    else
        qputenv("VELMORA_BREACH_RANGE_URL", savedBreach);
    if (saved.isEmpty())
        qunsetenv("SUPABASE_URL");
    else
        qputenv("SUPABASE_URL", saved);
}

} // namespace

} // namespace velmora
