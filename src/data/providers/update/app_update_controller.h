#pragma once

#include "core/async/task.h"
#include "core/state/provider.h"
#include "data/services/update/update_state.h"

#include <memory>
#include <optional>

namespace velmora {

enum class UpdateUnsupportedReason { notInstalled, notWritable, unconfigured };

// What self-update shows: one kind with its data (progress while downloading, the staged
// package when ready, the reason when unsupported).
struct AppUpdateStatus {
    enum class Kind { idle, checking, downloading, ready, applying, failed, upToDate, unsupported };
    Kind kind = Kind::idle;
    double progress = 0;
    std::optional<StagedUpdate> staged;
    UpdateUnsupportedReason reason = UpdateUnsupportedReason::notInstalled;

    static AppUpdateStatus of(Kind kind)
    {
        AppUpdateStatus status;
        status.kind = kind;
        return status;
    }
    friend bool operator==(const AppUpdateStatus&, const AppUpdateStatus&) = default;
};

struct AppUpdateState {
    AppUpdateStatus status;
    UpdateStateRecord record;
    friend bool operator==(const AppUpdateState&, const AppUpdateState&) = default;
};

// The one state holder of self-update: when to check (a silent check after launch, at most once
// per process and not within 4 hours of the last one; or the user's), one check at a time, the
// restore after a restart, the hand-off on restart or on quit, dismissals and the channel. Kept
// for the process; UI thread.
class AppUpdateController : public state::Notifier<AppUpdateState> {
public:
    static constexpr int64_t kCheckSpacingMs = 14'400'000;

    AppUpdateController();
    AppUpdateState build() override;

    Task<void> checkSilently();
    Task<void> checkNow();
    Task<void> restartToUpdate();
    Task<void> applyOnQuit();
    Task<void> dismiss();
    Task<void> dismissWhatsNew();
    Task<void> setBetaChannel(bool value);

    // Completes once the start-up restore has ended (at once when unsupported).
    Task<void> restored() const;

private:
    Task<void> restore();
    Task<void> runCheck();
    Task<void> reload();
    void armForNetwork();
    void setStatus(AppUpdateStatus status);

    struct Flags;
    std::shared_ptr<Flags> m_flags;
};

extern const state::NotifierProvider<AppUpdateController> appUpdateControllerProvider;

// The notice of the home screens.
struct UpdateNotice {
    enum class Kind { ready, whatsNew };
    Kind kind = Kind::ready;
    std::optional<StagedUpdate> staged;
    std::optional<WhatsNew> whatsNew;
    friend bool operator==(const UpdateNotice&, const UpdateNotice&) = default;
};
// Auto-disposed.
extern const state::Provider<std::optional<UpdateNotice>> updateNoticeProvider;
// Whether the running version is below the minimum supported one (watches the record only).
bool forceUpdateRequired(state::Ref& ref);

} // namespace velmora
