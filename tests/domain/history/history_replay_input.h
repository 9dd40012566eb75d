#pragma once

#include "domain/history/history_fixture.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::testing {

// Records the actions of a JSON list (single actions, and {"batch": [actions]}) on the small
// play, then undoes and redoes everything twice. Gives what went wrong, or nothing: undo and
// redo may fail only as UNDO_FAILED or REDO_FAILED, and always end. Shared by the fuzz target
// history_replay and the regression test over its corpus.
inline std::optional<std::string> replayHistoryInput(std::string_view text)
{
    Json json;
    try {
        json = parseJson(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!json.is_array())
        return std::nullopt;
    const auto actionOf = [](const Json& value) -> std::optional<HistoryAction> {
        try {
            return HistoryAction::fromJson(value);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const auto check = [](const Task<bool>& task, const char* code) -> std::optional<std::string> {
        if (!task.isReady())
            return "an undo or redo never ended";
        if (!task.hasError())
            return std::nullopt;
        try {
            task.result();
        } catch (const BusinessRuleException& e) {
            if (e.code() == QString::fromLatin1(code))
                return std::nullopt;
            return std::string("unexpected failure: ") + e.what();
        } catch (const std::exception& e) {
            return std::string("unexpected failure: ") + e.what();
        }
        return std::nullopt;
    };

    HistoryEditorFixture f;
    int entries = 0;
    for (const Json& entry : json) {
        if (++entries > 16)
            break;
        if (entry.is_object() && entry.contains("batch") && entry["batch"].is_array()) {
            const QString id = f.history.startBatch(QStringLiteral("fuzz"));
            for (const Json& element : entry["batch"])
                if (const auto action = actionOf(element))
                    f.history.addToBatch(id, *action);
            try {
                f.history.commitBatch(id, QStringLiteral("fuzz"));
            } catch (const BusinessRuleException&) {
                // An invalid batch action is refused as such.
            }
        } else if (const auto action = actionOf(entry)) {
            f.history.recordGlobalAction(*action);
        }
    }
    for (int round = 0; round < 2; ++round) {
        while (f.history.canUndo())
            if (auto fault = check(f.undo(), "UNDO_FAILED"))
                return fault;
        while (f.history.canRedo())
            if (auto fault = check(f.redo(), "REDO_FAILED"))
                return fault;
    }
    if (f.history.isReplaying())
        return "the replay flag stayed set";
    return std::nullopt;
}

} // namespace velmora::testing
