#pragma once

#include <QString>

namespace velmora {

// The backend settings: compiled in (SUPABASE_URL, SUPABASE_ANON_KEY, VELMORA_BREACH_RANGE_URL
// build settings), each overridden by the environment variable of the same name when that is
// set and not empty. The key is never shown or logged.
struct EnvConfig {
    static QString supabaseUrl();
    static QString supabaseAnonKey();
    // False while the address still holds the placeholder "your-project-ref", and for an
    // address that is not https: plain http is taken only for a loopback host (the local
    // stand-in), so that tokens never cross a network in the clear.
    static bool isSupabaseConfigured();
    // Where authentication e-mails return to.
    static QString authCallbackUrl() { return QStringLiteral("velmora://auth/callback"); }
    // The base address of the password-breach range service (the five hex digits are appended
    // after "range/"); empty when none is set. Held to the same https-or-loopback rule.
    static QString breachRangeUrl();
    // True for https addresses and for http ones to 127.0.0.0/8, ::1 or "localhost"; with
    // `secureScheme` "wss" and `plainScheme` "ws" for realtime addresses.
    static bool isSafeAddress(const QString& address, const char* secureScheme = "https",
        const char* plainScheme = "http");
};

} // namespace velmora
