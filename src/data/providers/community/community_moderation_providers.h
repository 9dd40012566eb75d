#pragma once

#include "data/models/community/community_moderation_models.h"

#include "core/async/task.h"
#include "core/state/future_provider.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <optional>
#include <variant>

namespace velmora {

// The signed-in user's community handle (without "@"): none while signed out or without a
// profile. Follows the user and that user's profile; disposed when unwatched.
extern const state::FutureProvider<std::optional<QString>> myHandleProvider;

// A report being filed: idle (data), loading while it is sent, or the error of the last send.
using ReportSubmitState = state::AsyncValue<std::monostate>;

// Files reports for the report sheet. A submitted report has the user's list of reports load
// again. UI thread.
class ReportSubmitter : public state::Notifier<ReportSubmitState> {
public:
    ReportSubmitState build() override { return ReportSubmitState::data({}); }
    // The backend's outcome, a refusal included; a failed call becomes the error state and
    // reaches the caller.
    Task<ReportOutcome> submit(ReportCategory category, QString comment, ReportTarget target);
};

// Kept.
extern const state::NotifierProvider<ReportSubmitter> reportSubmitterProvider;

} // namespace velmora
