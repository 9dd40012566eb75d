// Actions read from arbitrary JSON (single actions and batch lists, with frame, branch and link
// maps of any shape) recorded on a small play, then undone and redone: nothing may crash, and
// undo and redo fail only as UNDO_FAILED or REDO_FAILED.

#include "domain/history/history_fixture.h"

#include "core/errors/business_exceptions.h"
#include "core/json.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace velmora;

namespace {

void expectOnly(const Task<bool>& task, const char* code)
{
    if (!task.isReady()) {
        std::fprintf(stderr, "an undo or redo never ended\n");
        std::abort();
    }
    if (!task.hasError())
        return;
    try {
        task.result();
    } catch (const BusinessRuleException& e) {
        if (e.code() == QString::fromLatin1(code))
            return;
        std::fprintf(stderr, "unexpected failure: %s\n", e.what());
        std::abort();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected failure: %s\n", e.what());
        std::abort();
    }
}

std::optional<HistoryAction> actionOf(const Json& json)
{
    try {
        return HistoryAction::fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Json json;
    try {
        json = parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    if (!json.is_array())
        return 0;
    testing::HistoryEditorFixture f;
    int recorded = 0;
    for (const Json& entry : json) {
        if (++recorded > 16)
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
            expectOnly(f.undo(), "UNDO_FAILED");
        while (f.history.canRedo())
            expectOnly(f.redo(), "REDO_FAILED");
    }
    return 0;
}
