#include "core/env_config.h"

#ifndef VELMORA_SUPABASE_URL
#define VELMORA_SUPABASE_URL "https://your-project-ref.supabase.co"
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
    return !supabaseUrl().contains(QStringLiteral("your-project-ref"));
}

} // namespace velmora
