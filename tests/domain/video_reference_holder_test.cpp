/*
 * Drives VideoReferenceNotifier, which edits the "videoReference" entry of the open play, against
 * the LiveDocumentNotifier of a provider container. The fixture tests open a small play, run edits
 * and read the outcome from the raw JSON, from the notifier's parsed view, or from both. Many
 * calls build a fresh notifier, so what carries over from one to the next lives in the document. A
 * recording history hook and a swapped analytics sink catch the side effects. The last test needs
 * no document, since it covers the conversion between anchors and a JSON list.
 */
#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/neighbours/video_anchors.h"

#include "core/analytics/analytics_service.h"

#include "core/json.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace velmora {
namespace {

VideoTimestamp anchor(int64_t ms, int64_t frame, std::optional<QString> branch = std::nullopt)
{
    // No branch means the main line. addTimestamp stores "main" as no branch, so anchor(1200, 2,
    // "main") ends up the same as anchor(1200, 2).
    return VideoTimestamp({ .videoPositionMs = ms, .frameIndex = frame, .branchId = branch });
}

// Has a trim start but no trim end, the pace on and one anchor, so an edit of one part that lost
// another would show up.
const char* const referenceJson = R"({"url": "https://youtu.be/abcdefghijk",
    "videoId": "abcdefghijk", "trimStartMs": 1000, "syncPace": true,
    "timestamps": [{"videoPositionMs": 500, "frameIndex": 0}]})";

class VideoReferenceHolderTest : public ::testing::Test {
protected:
    std::shared_ptr<LiveDocumentNotifier> doc()
    {
        // Repeated calls reach the same notifier, which is how a play set by open() is seen later
        // by document() and holder().
        return container.notifier(currentStrategyProvider);
    }
    VideoReferenceNotifier holder() { return VideoReferenceNotifier(doc()); }
    void open(Json map) { doc()->updateStrategy(std::move(map), true); }
    // Call this only after open(): with no play open there is nothing to dereference. It returns a
    // copy, so a value kept from it does not follow later edits.
    Json document() { return *doc()->document(); }

    state::ProviderContainer container;
};

TEST_F(VideoReferenceHolderTest, RestorePutsBackOrRemovesTheWholeReference)
{
    holder().restore(JsonMap(parseJson(referenceJson)));
    EXPECT_FALSE(doc()->document()) << "no play open: nothing written";

    open(parseJson(R"({"id": "s", "name": "Drill"})"));
    holder().restore(JsonMap(parseJson(referenceJson)));
    // restore writes the model's own JSON form, which need not match the literal key for key, so
    // the expected value takes the same trip through fromJson and toJson.
    EXPECT_TRUE(deepEquals(
        document()["videoReference"], VideoReference::fromJson(parseJson(referenceJson)).toJson()));
    ASSERT_TRUE(holder().reference());
    EXPECT_EQ(holder().reference()->trimStartMs(), 1000);
    EXPECT_EQ(document()["name"], "Drill") << "the rest of the play stays";

    // None, or a map that does not read as a reference, is written as null.
    for (const std::optional<JsonMap>& none :
        { std::optional<JsonMap>(), std::optional<JsonMap>(JsonMap(parseJson(R"({"url": 3})"))) }) {
        // Puts a readable reference in place first. Without it the second round would start from
        // the null left by the first and prove nothing.
        holder().restore(JsonMap(parseJson(referenceJson)));
        holder().restore(none);
        // Presence is asserted first because operator[] on a missing key would insert a null into
        // the temporary copy, and the null check would then pass by accident.
        ASSERT_TRUE(document().contains("videoReference"));
        EXPECT_TRUE(document()["videoReference"].is_null());
        EXPECT_FALSE(holder().timestampsIfVideo());
    }
}

TEST_F(VideoReferenceHolderTest, TheTrimKeepsABoundLeftOutAndDropsAClearedOne)
{
    holder().setTrim(5000, 9000);
    EXPECT_FALSE(doc()->document()) << "no play open: nothing written";
    open(parseJson(R"({"id": "s"})"));
    holder().setTrim(5000, 9000);
    EXPECT_FALSE(document().contains("videoReference") && !document()["videoReference"].is_null())
        << "no reference: none made";

    open(Json { { "id", "s" }, { "videoReference", parseJson(referenceJson) } });
    // A bound has three states: {} keeps the stored value, a number sets it and clear() removes
    // it. The steps build on each other: from 1000/none to 1000/9000, 2000/9000, none/9000 and at
    // last none/none.
    const struct {
        CopyArg<int64_t> start;
        CopyArg<int64_t> end;
        std::optional<int64_t> startAfter;
        std::optional<int64_t> endAfter;
    } steps[] = {
        { {}, 9000, 1000, 9000 },
        { 2000, {}, 2000, 9000 },
        { CopyArg<int64_t>::clear(), {}, std::nullopt, 9000 },
        { {}, CopyArg<int64_t>::clear(), std::nullopt, std::nullopt },
    };
    for (const auto& step : steps) {
        holder().setTrim(step.start, step.end);
        ASSERT_TRUE(holder().reference());
        EXPECT_EQ(holder().reference()->trimStartMs(), step.startAfter);
        EXPECT_EQ(holder().reference()->trimEndMs(), step.endAfter);
        EXPECT_EQ(holder().reference()->timestamps().size(), 1u) << "the anchors stay";
        EXPECT_TRUE(holder().reference()->syncPace());
    }
}

TEST_F(VideoReferenceHolderTest, ReplacingAnchorsKeepsTheRestOfTheReference)
{
    open(parseJson(R"({"id": "s"})"));
    holder().replaceTimestamps({ anchor(1, 1) });
    EXPECT_FALSE(document().contains("videoReference")) << "no reference: nothing to change";

    Json map = parseJson(R"({"id": "s"})");
    map["videoReference"] = parseJson(referenceJson);
    open(map);
    const std::vector<VideoTimestamp> anchors { anchor(0, 0), anchor(2500, 3, "b_1") };
    holder().replaceTimestamps(anchors);
    EXPECT_EQ(holder().timestampsIfVideo(), anchors);
    const auto reference = holder().reference();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->url(), QStringLiteral("https://youtu.be/abcdefghijk"));
    EXPECT_EQ(reference->trimStartMs(), 1000);
    EXPECT_TRUE(reference->syncPace());

    // An empty list still leaves a reference, so timestampsIfVideo gives an empty vector here,
    // unlike the empty optional it gives when there is no reference.
    holder().replaceTimestamps({});
    EXPECT_EQ(holder().timestampsIfVideo(), std::vector<VideoTimestamp>());

    // A reference that does not read is left as it is.
    map["videoReference"] = parseJson(R"({"url": 7})");
    open(map);
    holder().replaceTimestamps(anchors);
    // Compared as raw JSON, since the entry has no parsed form: the numeric url must survive the
    // refused edit unchanged.
    EXPECT_TRUE(deepEquals(document()["videoReference"], parseJson(R"({"url": 7})")));
    EXPECT_FALSE(holder().reference());
}

// Keeps the recorded actions in order and lets a test pretend that an undo is being replayed. The
// frame callbacks do nothing because no check here depends on them.
struct RecordingVideoHistory final : EditorHistoryHook {
    std::vector<HistoryAction> actions;
    bool replaying = false;
    void setCurrentFrameContext(int) override { }
    void recordAction(const HistoryAction& action) override { actions.push_back(action); }
    bool isReplaying() const override { return replaying; }
    void recordFrameSwitch(int, int) override { }
};

// Writes each anchor as frame@milliseconds, plus /branch off the main line, so frame 3 at 2500 ms
// on b_1 reads "3@2500/b_1". The list order is kept, so comparing the text also checks the
// sorting.
QString anchorsText(const std::optional<VideoReference>& reference)
{
    if (!reference)
        return QStringLiteral("none");
    QStringList out;
    for (const VideoTimestamp& a : reference->timestamps())
        out << QStringLiteral("%1@%2%3")
                   .arg(a.frameIndex())
                   .arg(a.videoPositionMs())
                   .arg(a.branchId() ? u'/' + *a.branchId() : QString());
    return out.join(u' ') + (reference->syncPace() ? QStringLiteral(" paced") : QString());
}

TEST_F(VideoReferenceHolderTest, PaceAndAnchorEditsAreRecordedWithTheReferenceBeforeAndAfter)
{
    struct Case {
        const char* name;
        std::function<void(VideoReferenceNotifier&)> edit;
        QString anchors; // after the edit; the play starts with "0@500 3@2500/b_1"
        const char* description; // null: nothing recorded, the document untouched
        std::optional<int64_t> replaced = std::nullopt; // the video time of the replaced anchor
    };
    // Shared by the edits below, which capture it by reference: it holds the anchor that
    // addTimestamp replaced, or nothing when the new one was only added.
    std::optional<VideoTimestamp> returned;
    // An anchor is matched by frame and line together: frame 0 on main replaces 0@500 and returns
    // it, while frame 3 on main leaves 3@2500/b_1 alone. The line also outranks the time in the
    // sorting, so 1@100/b_0 comes after 0@500 although its video time is earlier.
    const Case cases[] = {
        { "the video sets the pace", [](auto& v) { v.setSyncPace(true); },
            QStringLiteral("0@500 3@2500/b_1 paced"), "Video sets the pace" },
        { "own tempo already", [](auto& v) { v.setSyncPace(false); },
            QStringLiteral("0@500 3@2500/b_1"), nullptr },
        { "a main keyframe is stored without its branch and sorted in",
            [&](auto& v) { returned = v.addTimestamp(anchor(1200, 2, "main")); },
            QStringLiteral("0@500 2@1200 3@2500/b_1"), "Link frame 2" },
        { "the same keyframe of the same line is replaced",
            [&](auto& v) { returned = v.addTimestamp(anchor(900, 0)); },
            QStringLiteral("0@900 3@2500/b_1"), "Link frame 0", 500 },
        { "another line's keyframe of that number is not",
            [&](auto& v) { returned = v.addTimestamp(anchor(900, 3)); },
            QStringLiteral("0@500 3@900 3@2500/b_1"), "Link frame 3" },
        { "other lines after main, by id",
            [&](auto& v) { returned = v.addTimestamp(anchor(100, 1, "b_0")); },
            QStringLiteral("0@500 1@100/b_0 3@2500/b_1"), "Link frame 1" },
        { "unlinking names the keyframe", [](auto& v) { v.removeTimestamp(1); },
            QStringLiteral("0@500"), "Unlink frame 3" },
        { "an index past the list", [](auto& v) { v.removeTimestamp(2); },
            QStringLiteral("0@500 3@2500/b_1"), nullptr },
        { "a negative index", [](auto& v) { v.removeTimestamp(-1); },
            QStringLiteral("0@500 3@2500/b_1"), nullptr },
    };
    // Each case gets a new play, history and notifier, so the cases can be reordered, and the
    // check for exactly one action counts only its own edit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json map = parseJson(R"({"id": "s"})");
        map["videoReference"] = parseJson(R"({"url": "https://youtu.be/abcdefghijk",
            "videoId": "abcdefghijk", "timestamps": [{"videoPositionMs": 500, "frameIndex": 0},
            {"videoPositionMs": 2500, "frameIndex": 3, "branchId": "b_1"}]})");
        open(map);
        const Json before = document()["videoReference"];
        const int edits = doc()->editCount();
        auto history = std::make_shared<RecordingVideoHistory>();
        VideoReferenceNotifier video(doc(), { .history = history });
        // The removing and pace edits never assign this, so without the reset they could report an
        // anchor replaced in an earlier case.
        returned.reset();
        c.edit(video);

        EXPECT_EQ(anchorsText(video.reference()), c.anchors);
        // Equal text alone can't tell an untouched document from one rewritten with the same
        // values, so the edit count must stand still too.
        if (!c.description) {
            EXPECT_TRUE(history->actions.empty());
            EXPECT_EQ(doc()->editCount(), edits);
            continue;
        }
        ASSERT_EQ(history->actions.size(), 1u);
        const HistoryAction& entry = history->actions[0];
        EXPECT_EQ(entry.type(), HistoryActionType::videoReferenceChange);
        EXPECT_EQ(entry.description(), QString::fromLatin1(c.description));
        EXPECT_TRUE(deepEquals(entry.actionData().json()["after"], document()["videoReference"]));
        // The play's JSON leaves out fields such as syncPace, so the raw "before" is normalised
        // through the model before it is compared with the recorded one.
        EXPECT_TRUE(deepEquals(
            entry.previousState().json()["before"], VideoReference::fromJson(before).toJson()));
        EXPECT_EQ(returned ? std::optional(returned->videoPositionMs()) : std::nullopt, c.replaced);
    }
}

TEST_F(VideoReferenceHolderTest, EditsWithoutAReferenceOrDuringUndoRecordNothing)
{
    open(parseJson(R"({"id": "s"})"));
    auto history = std::make_shared<RecordingVideoHistory>();
    VideoReferenceNotifier video(doc(), { .history = history });
    // None of the three edits may create a reference as a side effect; addTimestamp also returns
    // nothing, as no anchor was replaced.
    video.setSyncPace(true);
    EXPECT_FALSE(video.addTimestamp(anchor(1, 1)));
    video.removeTimestamp(0);
    EXPECT_FALSE(document().contains("videoReference"));
    EXPECT_TRUE(history->actions.empty());

    // setUrl makes the reference that the anchor edit below needs; without one that edit would do
    // nothing and the replay check would be empty.
    ASSERT_TRUE(video.setUrl(QStringLiteral("https://youtu.be/abcdefghijk")));
    EXPECT_TRUE(history->actions.empty()) << "a new address is not an undo step";
    // While a step is replayed, edits must still reach the document but add no step of their own,
    // or undoing would grow the history.
    history->replaying = true;
    video.addTimestamp(anchor(1, 1));
    EXPECT_EQ(anchorsText(video.reference()), QStringLiteral("1@1")) << "the edit itself applies";
    EXPECT_TRUE(history->actions.empty());
}

TEST_F(VideoReferenceHolderTest, ThePaceSwitchIsTrackedOutsideASandbox)
{
    std::vector<AnalyticsEvent> events;
    // The sink is global and its lambda refers to the local events vector, so the previous sink
    // must be put back before this test returns. Keep ASSERT checks out of the lines between,
    // because they would return early.
    const AnalyticsSink previous
        = setAnalyticsSink([&](const AnalyticsEvent& e) { events.push_back(e); });
    Json map = parseJson(R"({"id": "s"})");
    map["videoReference"] = parseJson(R"({"url": "https://youtu.be/abcdefghijk",
        "videoId": "abcdefghijk"})");
    open(map);
    // The pace starts off, as the play names none. The calls give: on (tracked), on again (no
    // change), off in the sandbox (applied, untracked), on (tracked), off (tracked). Had the
    // sandbox call not changed the document, the next "on" would be no change and its event would
    // be missing.
    VideoReferenceNotifier(doc()).setSyncPace(true);
    VideoReferenceNotifier(doc()).setSyncPace(true); // no change
    VideoReferenceNotifier(doc(), { .history = nullptr, .sandbox = true }).setSyncPace(false);
    VideoReferenceNotifier(doc()).setSyncPace(true);
    VideoReferenceNotifier(doc()).setSyncPace(false);
    setAnalyticsSink(previous);
    std::vector<std::string> tracked;
    for (const AnalyticsEvent& e : events)
        tracked.push_back(e.name.toStdString() + ' ' + dumpJson(*e.properties));
    EXPECT_EQ(tracked,
        (std::vector<std::string> { R"(editor_feature_used {"feature":"video_pace","detail":"on"})",
            R"(editor_feature_used {"feature":"video_pace","detail":"on"})",
            R"(editor_feature_used {"feature":"video_pace","detail":"off"})" }))
        << "once per change, none in the sandbox";
    EXPECT_FALSE(VideoReferenceNotifier(doc()).reference()->syncPace());
}

TEST(VideoReferenceAnchorsJson, RoundTripAndUnreadableEntries)
{
    const std::vector<VideoTimestamp> anchors { anchor(0, 0), anchor(2500, 3, "b_1") };
    const Json list = VideoReferenceNotifier::timestampsToJson(anchors);
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(VideoReferenceNotifier::timestampsFromJson(list), anchors);
    // No anchors must become [] and not null, because null reads back as "not a list".
    EXPECT_EQ(VideoReferenceNotifier::timestampsToJson({}), Json::array());

    struct Case {
        const char* json;
        std::optional<std::size_t> count; // none: not a list
    };
    // Something other than a list gives no result at all, while a list survives its bad entries:
    // in the last case the number, the string and the object without a position are dropped,
    // leaving one anchor.
    const Case cases[] = {
        { "null", std::nullopt },
        { R"({"videoPositionMs": 1, "frameIndex": 0})", std::nullopt },
        { "[]", 0 },
        { R"([1, "x", {"frameIndex": 2}, {"videoPositionMs": 1, "frameIndex": 2}])", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = VideoReferenceNotifier::timestampsFromJson(parseJson(c.json));
        // Stops on a mismatch, so the count is dereferenced below only when it exists.
        ASSERT_EQ(read.has_value(), c.count.has_value());
        if (read) {
            EXPECT_EQ(read->size(), *c.count);
        }
    }
}

} // namespace
} // namespace velmora
