#pragma once
// A controller that shows a given update state, for screen tests and screenshots: its operations
// are those of the real controller, the first state is the one given.
#include "core/state/provider_container.h"
#include "data/providers/update/app_update_controller.h"
#include "data/providers/update/update_providers.h"
#include "data/services/update/app_update_service.h"

#include <memory>
#include <vector>

namespace velmora::testing {

class ShownUpdateController final : public AppUpdateController {
public:
    explicit ShownUpdateController(AppUpdateState shown)
        : m_shown(std::move(shown))
    {
    }
    AppUpdateState build() override { return m_shown; }
    void show(AppUpdateState next) { setState(std::move(next)); }

private:
    AppUpdateState m_shown;
};

inline AppUpdateService::Parts recordingParts()
{
    AppUpdateService::Parts parts;
    parts.runningVersion = [] { return QStringLiteral("1.0.0"); };
    return parts;
}

// A service that records what the screens ask of it and never touches the network.
class RecordingUpdateService final : public AppUpdateService {
public:
    RecordingUpdateService()
        : AppUpdateService(recordingParts())
    {
    }
    std::optional<VelopackInstall> install() override { return VelopackInstall { {}, true }; }
    bool trustConfigured() const override { return true; }
    Task<UpdateStateRecord> state() override { co_return record; }
    Task<UpdateCheckOutcome> checkAndStage(Progress) override
    {
        ++checks;
        co_return CheckUpToDate {};
    }
    Task<void> setBetaChannel(bool value) override
    {
        record.betaChannel = value;
        co_return;
    }
    Task<void> dismiss(QString version) override
    {
        record.dismissedVersion = version;
        co_return;
    }
    Task<void> dismissWhatsNew() override
    {
        ++whatsNewDismissals;
        record.whatsNew.reset();
        co_return;
    }
    Task<void> apply(bool restart, StagedUpdate) override
    {
        applies.push_back(restart);
        co_return;
    }
    Task<std::optional<UpdateReconciled>> reconcile() override { co_return std::nullopt; }

    UpdateStateRecord record;
    int checks = 0;
    int whatsNewDismissals = 0;
    std::vector<bool> applies;
};

inline std::vector<state::Override> shownUpdateOverrides(
    AppUpdateState shown, std::shared_ptr<RecordingUpdateService> service)
{
    std::vector<state::Override> overrides;
    overrides.push_back(appUpdateServiceProvider.overrideWithValue(service));
    overrides.push_back(appUpdateControllerProvider.overrideWith(
        [shown] { return std::make_shared<ShownUpdateController>(shown); }));
    return overrides;
}

inline AppUpdateStatus updateStatus(AppUpdateStatus::Kind kind, double progress = 0,
    const char* stagedVersion = nullptr,
    UpdateUnsupportedReason reason = UpdateUnsupportedReason::notInstalled)
{
    AppUpdateStatus status = AppUpdateStatus::of(kind);
    status.progress = progress;
    status.reason = reason;
    if (stagedVersion)
        status.staged = StagedUpdate { QString::fromLatin1(stagedVersion),
            QStringLiteral("/p/V.nupkg"), QString(64, u'a'), 1, std::nullopt };
    return status;
}

} // namespace velmora::testing
