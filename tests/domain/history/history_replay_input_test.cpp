/*
 * Feeds JSON texts to testing::replayHistoryInput and passes when it reports no fault. The texts
 * come from two sources, the JSON seed files under tests/fuzz/history_replay and a table of
 * hand-written actions. Both go through the same call, which returns an optional-like fault whose
 * text is printed beside the offending input.
 */
#include "domain/history/history_replay_input.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include <QDir>
#include <QFile>

namespace velmora {
namespace {

// The fuzz target's seeds and the shapes that reach the failure paths: maps of the wrong kind,
// numbers where texts belong, nested and broken batches, keyframe and branch snapshots that do
// not read.
TEST(HistoryReplayInputTest, CorpusAndMalformedActionsFailOnlyAsUndoOrRedo)
{
    const QDir corpus(test::sourcePath(QStringLiteral("tests/fuzz/history_replay")));
    const QStringList seeds = corpus.entryList({ QStringLiteral("*.json") }, QDir::Files);
    // An absent or empty directory would give an empty list, and the loop below would then pass
    // without replaying anything. This check turns that into a failure.
    ASSERT_FALSE(seeds.isEmpty());
    for (const QString& name : seeds) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The view handed to the replay points into this array, so the array has to stay alive
        // until the call returns.
        const QByteArray text = file.readAll();
        // Passing the size explicitly hands over the whole file, even if a seed contains a zero
        // byte in the middle.
        const auto fault = testing::replayHistoryInput(std::string_view(text.data(), text.size()));
        EXPECT_FALSE(fault) << name.toStdString() << ": " << fault.value_or("");
    }
    // Each text is a top-level array whose entries are either single actions or objects holding a
    // "batch" list. They are valid JSON, so the damage lies in the fields: frame numbers such as
    // 1e300, -5 or 99, a map where entries should be a list, an empty batch, or a batch nested
    // inside another one.
    const char* const cases[] = {
        R"([{"id":"1","type":"objectMove","timestamp":"2024-01-01T10:00:00.000","actionData":{"objectId":"ball_1","toPosition":7,"frameNumber":"x"},"previousState":{"fromPosition":{"x":"a"},"frameNumber":1e300}}])",
        R"([{"id":"2","type":"magnetismLinkCreate","timestamp":"2024-01-01T10:00:00.000","actionData":{"ballId":"ball_1","playerId":5,"linkType":-3,"wasDragLink":"yes","dragFromPosition":[1]},"previousState":{"ballRotation":"r"}}])",
        R"([{"id":"3","type":"frameAdd","timestamp":"2024-01-01T10:00:00.000","actionData":{"batch_operation":true,"batch_actions":[1,{"type":"HistoryActionType.magnetismPass","actionData":{"ballId":"ball_1","toPlayerId":"player_b","finalBallPosition":3}},{"type":"HistoryActionType.frameAdd","actionData":{"batch_operation":true,"batch_actions":[{"type":"HistoryActionType.objectDelete","previousState":{"object":{"id":"q"}}}]}}]},"previousState":{}}])",
        R"([{"id":"4","type":"objectDelete","timestamp":"2024-01-01T10:00:00.000","actionData":{"objectId":"ball_1"},"previousState":{"object":{"id":"ball_1","name":"B","type":"ball"},"frameStates":[{"frameNumber":99,"state":{}},{"branchId":7},3]}}])",
        R"([{"batch":[{"id":"","type":"objectMove","timestamp":"2024-01-01T10:00:00.000","actionData":{},"previousState":{}}]},{"batch":[]}])",
        R"([{"id":"5","type":"magnetismLinkRemove","timestamp":"2024-01-01T10:00:00.000","actionData":{"ballId":"ball_1","trajectoryIn":5},"previousState":{"playerId":"player_a","originalBallPosition":"here"}},{"id":"6","type":"objectMove","timestamp":"2024-01-01T10:00:00.500","actionData":{"objectId":"ball_1","toPosition":{"x":0.1,"y":0.1}},"previousState":{"fromPosition":{}}}])",
        R"([{"id":"7","type":"frameAdd","timestamp":"2024-01-01T10:00:00.000","actionData":{"frameIndex":-5,"frameData":{"frameNumber":"x","objectStates":[1],"magnetismLinks":7},"isDuplicate":true,"sourceFrameNumber":1e300},"previousState":{"currentFrame":"a"}},{"id":"8","type":"frameDelete","timestamp":"2024-01-01T10:00:00.000","actionData":{"frameIndex":99,"frameData":{"duration":-1},"branchId":5},"previousState":{"videoAnchorsBefore":{"x":1}}}])",
        R"([{"id":"9","type":"branchDelete","timestamp":"2024-01-01T10:00:00.000","actionData":{"branchId":"main"},"previousState":{"branch":{"id":"main","branchPoint":-3},"branchFrames":"none","childBranches":[5,{"id":"main"}],"childBranchFrames":[],"wasActiveBranch":true}},{"id":"10","type":"branchCreate","timestamp":"2024-01-01T10:00:00.000","actionData":{"branchId":"main","branchPoint":1e9},"previousState":{"previousActiveBranchId":"nowhere"}},{"id":"11","type":"frameDurationChange","timestamp":"2024-01-01T10:00:00.000","actionData":{"entries":{"frameIndex":0},"branchId":"gone"},"previousState":{}}])",
    };
    for (const char* text : cases) {
        // The literal converts to a view that ends at its terminating zero. A new case therefore
        // must not contain an embedded zero byte, or its tail would go untested.
        const auto fault = testing::replayHistoryInput(text);
        EXPECT_FALSE(fault) << text << ": " << fault.value_or("");
    }
}

} // namespace
} // namespace velmora
