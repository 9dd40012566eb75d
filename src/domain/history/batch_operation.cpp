/*
 * Packs a group of history actions into a single action that a history stack can hold as one
 * entry, and recognises such an action later. The type frameAdd alone does not mark a batch, so
 * the data carries its own flag and list, and both are tested on the way back.
 */
#include "domain/history/batch_operation.h"

#include "data/models/enum_names.h"

#include "core/json.h"

namespace velmora {

// A batch whose id is batch_1000 becomes the action batch_batch_1000. The previous state holds
// just the ids, in the same order as the full entries.
HistoryAction BatchOperation::toBatchAction() const
{
    Json list = Json::array();
    Json ids = Json::array();
    for (const HistoryAction& action : actions) {
        list.push_back(Json { { "id", toJson(action.id()) },
            { "type", toJson(enumText(action.type())) },
            { "description", toJson(action.description()) },
            { "actionData", action.actionData().json() },
            { "previousState", action.previousState().json() } });
        ids.push_back(toJson(action.id()));
    }
    Json data { { "batch_id", toJson(id) }, { "description", toJson(description) },
        { "action_count", static_cast<int64_t>(actions.size()) }, { "is_atomic", isAtomic },
        { "batch_actions", std::move(list) }, { "batch_operation", true } };
    Json previous { { "batch_operation", true }, { "action_ids", std::move(ids) } };
    return HistoryAction(QStringLiteral("batch_") + id, HistoryActionType::frameAdd, timestamp,
        JsonMap(std::move(data)), JsonMap(std::move(previous)),
        QStringLiteral("Batch: %1 (%2 actions)").arg(description).arg(actions.size()));
}

bool BatchOperation::isBatchAction(const HistoryAction& action)
{
    if (action.type() != HistoryActionType::frameAdd)
        return false;
    const Json& data = action.actionData().json();
    const auto flag = data.find("batch_operation");
    const auto list = data.find("batch_actions");
    // The type is checked before the value is read, so a flag that is no boolean gives false.
    return flag != data.end() && flag->is_boolean() && flag->get<bool>() && list != data.end()
        && list->is_array();
}

} // namespace velmora
