#pragma once

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {
class EmbeddedVideoBackend;
namespace i18n {
class LocaleSettings;
}
} // namespace velmora

namespace velmora::app {

// What the executable brings to the start-up: work before the application object exists and the
// embedded video player's back end (none: the player shows its error face).
struct StartupOptions {
    std::function<void()> beforeApplication;
    std::function<std::unique_ptr<EmbeddedVideoBackend>()> videoBackend;
};

// The arguments without the program path.
QStringList commandLineArguments(int argc, char** argv);

// The installer hook among the arguments: the first that begins with "--veloapp-".
std::optional<QString> installerHook(const QStringList& arguments);

// Runs an installer hook ("--veloapp-uninstall" also removes the URL-scheme registration);
// the process then ends with code 0.
int runInstallerHook(const QString& hook);

// What the application installs over the providers' defaults: the live document's save
// pipeline (the default keeps edits in memory only).
std::vector<state::Override> applicationOverrides();

// The guarded zone's handler: the global error handler takes the error. It is no crash report:
// only what ends the process outside the zone is one (see installTerminationReport).
void handleGuardedError(std::exception_ptr error);

// From now on, what ends the process outside the guarded zone (std::terminate) is recorded as a
// fatal crash report while collection is on, before the process aborts.
void installTerminationReport();
// From now on, the toolkit's messages go to standard error, and its errors (critical and fatal)
// are recorded as crash reports with their text while collection is on.
void installToolkitMessageReport();

// The whole start-up sequence inside the guarded zone; the process's exit code.
int runApplication(int argc, char** argv, StartupOptions options = {});

// Sets the interface language to the device's; dates and numbers follow once it is set. Started,
// not awaited: a failure goes to the unhandled-error handler and start-up goes on in English.
void followDeviceLanguage(i18n::LocaleSettings& settings);

// The close handler: the save guard's terminating save, then the staged update, waited for at
// most 2 s.
Task<void> closeApplication(std::function<Task<void>()> applyStagedUpdate);

} // namespace velmora::app
