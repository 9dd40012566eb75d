/*
 * Takes backend settings from the environment or, failing that, from the values compiled in, and
 * judges addresses by scheme and host. Nothing is cached, so a changed environment variable shows
 * at the next call.
 */
#include "core/env_config.h"

#include <QStringList>
#include <QUrl>

#ifndef VELMORA_SUPABASE_URL
// isSupabaseConfigured() looks for "your-project-ref" to recognise this fallback, which would
// otherwise pass as a valid https address; change the two together.
#define VELMORA_SUPABASE_URL "https://your-project-ref.supabase.co"
#endif
#ifndef VELMORA_BREACH_RANGE_URL
#define VELMORA_BREACH_RANGE_URL ""
#endif
#ifndef VELMORA_SUPABASE_ANON_KEY
#define VELMORA_SUPABASE_ANON_KEY ""
#endif

namespace velmora {

namespace {
QString setting(const char* name, const char* compiled)
{
    const QString fromEnvironment = qEnvironmentVariable(name);
    return fromEnvironment.isEmpty() ? QString::fromUtf8(compiled) : fromEnvironment;
}
} // namespace

QString EnvConfig::supabaseUrl()
{
    return setting("SUPABASE_URL", VELMORA_SUPABASE_URL);
}

QString EnvConfig::supabaseAnonKey()
{
    return setting("SUPABASE_ANON_KEY", VELMORA_SUPABASE_ANON_KEY);
}

bool EnvConfig::isSupabaseConfigured()
{
    const QString url = supabaseUrl();
    return !url.contains(QStringLiteral("your-project-ref")) && isSafeAddress(url);
}

QString EnvConfig::breachRangeUrl()
{
    const QString url = setting("VELMORA_BREACH_RANGE_URL", VELMORA_BREACH_RANGE_URL);
    return isSafeAddress(url) ? url : QString();
}

// Both scheme arguments must be lower case, because the address's own scheme is lowered before it
// is compared. The secure scheme is accepted with any non-empty host; the plain one goes on to the
// loopback tests.
bool EnvConfig::isSafeAddress(
    const QString& address, const char* secureScheme, const char* plainScheme)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(secureScheme)) {
        return true;
    }
    if (scheme != QLatin1String(plainScheme)) {
        return false;
    }
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost")) {
        return true;
    }
    // QUrl::host() gives an IPv6 host without its brackets.
    if (host == QLatin1String("::1")) {
        return true;
    }
    // 127.0.0.0/8, written as four decimal parts.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts[0] != QLatin1String("127")) {
        return false;
    }
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // The length limit also turns away a padded part such as "0001", which converts to 1 and
        // would pass the range test.
        if (!ok || value < 0 || value > 255 || part.size() > 3) {
            return false;
        }
    }
    return true;
}

} // namespace velmora
