#pragma once

#include "core/async/task.h"
#include "data/services/update/update_feed.h"
#include "data/services/update/update_state.h"
#include "data/services/update/velopack_layout.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace velmora {

class UpdateDownloader;
class UpdateFeedClient;
class UpdateStateStore;

struct CheckUpToDate {
    friend bool operator==(const CheckUpToDate&, const CheckUpToDate&) = default;
};
struct CheckStaged {
    StagedUpdate staged;
    friend bool operator==(const CheckStaged&, const CheckStaged&) = default;
};
using UpdateCheckOutcome = std::variant<CheckUpToDate, CheckStaged>;

enum class UpdateReconciliation { applied, failed };
struct UpdateReconciled {
    UpdateReconciliation outcome = UpdateReconciliation::failed;
    PendingApply pendingApply;
    friend bool operator==(const UpdateReconciled&, const UpdateReconciled&) = default;
};

// The version written in a package's root ".nuspec" entry; none for anything else. Never throws.
std::optional<QString> packageVersionOf(const QString& path);
std::optional<QString> packageVersionOfBytes(const QByteArray& zipBytes);

// Self-update's orchestration: one check finds the newest release on the user's channel and
// stages it as a verified full package (rebuilt from deltas when that is smaller), the hand-off
// to the updater, and the reconciliation at the next start. UI thread; one per process.
class AppUpdateService {
public:
    struct Parts {
        std::shared_ptr<const VelopackLocator> locator;
        std::shared_ptr<UpdateFeedClient> feedClient;
        std::shared_ptr<UpdateDownloader> downloader;
        std::shared_ptr<UpdaterLauncher> launcher;
        std::shared_ptr<UpdateStateStore> stateStore;
        std::function<QString()> runningVersion;
        std::function<int64_t()> nowMs;
        std::function<qint64()> processId;
        // Where the running executable is; the resolved application path by default.
        std::function<std::optional<VelopackInstall>(const VelopackLocator&)> locate;
    };
    using Progress = std::function<void(double)>;

    static constexpr const char* kPackId = "Velmora";

    explicit AppUpdateService(Parts parts);
    virtual ~AppUpdateService() = default;

    // The operations are virtual so that the controller's tests can stand in for them.
    virtual std::optional<VelopackInstall> install();
    virtual bool trustConfigured() const;
    virtual Task<UpdateStateRecord> state();
    static QString channelFor(bool beta, VelopackHost host);
    virtual Task<UpdateCheckOutcome> checkAndStage(Progress onProgress);
    virtual Task<void> setBetaChannel(bool value);
    virtual Task<void> dismiss(QString version);
    virtual Task<void> dismissWhatsNew();
    virtual bool requiresUpdate(const UpdateStateRecord& record) const;

    // Hands the staged package to the updater; at most once per process.
    virtual Task<void> apply(bool restart, StagedUpdate staged);
    virtual Task<std::optional<UpdateReconciled>> reconcile();

    // The full package's file name of a version.
    static QString fullPackageName(const QString& version);

private:
    struct Built {
        QString path;
        QString digest;
        int64_t size = 0;
    };
    Task<std::optional<Built>> rebuildFromDeltas(const QString& running,
        const VelopackInstall& install, Progress onProgress, const VerifiedRelease& release,
        const UpdateAsset& target);

    Parts m_parts;
    bool m_located = false;
    std::optional<VelopackInstall> m_install;
    bool m_applying = false;
};

// The newest full package of the pack id above `running`; the first of equals wins.
std::optional<UpdateAsset> newestFullPackage(const UpdateFeed& feed, const QString& running);
// One delta per full release in (running, target], or none.
std::optional<std::vector<UpdateAsset>> deltaChain(
    const UpdateFeed& feed, const QString& running, const UpdateAsset& target);

} // namespace velmora
