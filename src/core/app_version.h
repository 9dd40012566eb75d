#pragma once

#include <QString>

namespace velmora {

// The application's version and build number, read once at start-up. Until then, and for a
// field that was not read, the version is "0.0.0" and the build number "0". UI thread.
class AppVersion {
public:
    // Reads the package information: the version compiled in and the build number from the
    // setting VELMORA_BUILD_NUMBER (an environment variable).
    static void init();
    // Sets both fields directly (an empty text counts as absent); for tests.
    static void set(QString version, QString buildNumber);
    static void reset();

    static QString version();
    static QString buildNumber();
    // "<version>+<build number>".
    static QString full();
};

} // namespace velmora
