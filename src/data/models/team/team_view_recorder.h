#pragma once

#include "data/models/team/team_view_models.h"

#include "core/async/task.h"

#include <QString>

#include <optional>

namespace velmora {

// What view trackers and the study session use to record viewings; none of the calls fails.
class TeamViewRecorder {
public:
    virtual ~TeamViewRecorder() = default;
    // True when the row was written, false when the view waits in the queue instead.
    virtual Task<bool> recordViewStart(TeamStrategyView view) = 0;
    virtual Task<bool> recordViewFinish(TeamStrategyView view) = 0;
    // True on success; a failure keeps nothing.
    virtual Task<bool> markNeedsClarification(QString viewId, std::optional<QString> question) = 0;
};

} // namespace velmora
