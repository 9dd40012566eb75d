#pragma once

#include <QString>

#include <optional>

namespace velmora {

// What a support e-mail tells about this installation; made fresh for each request.
struct SupportDiagnostics {
    QString appVersion;
    // "linux" here, with the system's own version text.
    QString platform;
    std::optional<QString> osVersion;
    std::optional<QString> role;
    QString locale;
    bool signedIn = false;

    // "App: ...", "Platform: ... (os)", "Role: ..." when a role is chosen, "Locale: ...",
    // "Sync: signed in|signed out", joined by "\n" without a final line break.
    QString render() const;
};

// The platform name and the system's version text of this machine.
QString supportPlatformName();
QString supportOsVersion();

// Three empty lines for the user's words, `hint`, a line break and the rendered diagnostics.
QString buildSupportBody(const QString& hint, const SupportDiagnostics& diagnostics);
// "mailto:" the address "?subject=" ... "&body=" ...: every byte of the UTF-8 text but ASCII
// letters, digits and - _ . ! ~ * ' ( ) percent-encoded (a space is %20, a line break %0A).
QString buildSupportMailto(const QString& address, const QString& subject, const QString& body);

} // namespace velmora
