#pragma once

#include "data/models/history_action.h"

#include "core/date_time.h"

#include <QString>

#include <vector>

namespace velmora {

// A committed batch: the actions of one gesture that one undo takes back together.
struct BatchOperation {
    QString id {};
    QString description {};
    std::vector<HistoryAction> actions {};
    DateTime timestamp {};
    bool isAtomic = true;

    // The one history action that carries the batch: id "batch_" + id, type frameAdd,
    // description "Batch: <description> (<n> actions)", the actions' maps under "batch_actions".
    HistoryAction toBatchAction() const;
    // Whether `action` is such a batch action (a frameAdd with "batch_operation" and a list).
    static bool isBatchAction(const HistoryAction& action);
};

} // namespace velmora
