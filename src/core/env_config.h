#pragma once

#include <QString>

namespace velmora {

// The backend settings: compiled in (SUPABASE_URL, SUPABASE_ANON_KEY build settings), each
// overridden by the environment variable of the same name when that is set and not empty.
struct EnvConfig {
    static QString supabaseUrl();
    static QString supabaseAnonKey();
    // False while the address still holds the placeholder "your-project-ref".
    static bool isSupabaseConfigured();
};

} // namespace velmora
