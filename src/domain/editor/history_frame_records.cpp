/*
 * Turns keyframe edits into history actions, each made of two JSON maps: the action data describes
 * the edit and the previous state describes what stood before it. Each builder fills its maps and
 * hands them to stamped, which adds the type and the text; the duplicate and delete builders also
 * pass both maps through addAnchors. Nothing is recorded or kept here: the caller puts the
 * returned action into the history.
 */
#include "domain/editor/history_frame_records.h"

#include "domain/animation/frame_tempo.h"
#include "domain/neighbours/video_anchors.h"

#include "core/json.h"
#include "core/platform_errors.h"

namespace velmora::frame_records {

namespace {

HistoryAction stamped(HistoryActionType type, Json data, Json previous, QString description)
{
    return HistoryAction::stampedNow(
        type, JsonMap(std::move(data)), JsonMap(std::move(previous)), std::move(description));
}

// Through text and back, so that nothing of the live keyframe is shared.
Json snapshotOf(const TimelineFrame& frame)
{
    return parseJson(dumpJson(frame.toJson()));
}

Json previousOf(const FrameCursor& cursor)
{
    return Json { { "totalFrames", cursor.totalFrames }, { "currentFrame", cursor.currentFrame } };
}

void addAnchors(Json& data, Json& previous, const FrameAnchorChange& anchors)
{
    // An unset side writes no key at all, while an empty list is still written as a list, so a
    // reader can tell "not moved" from "no anchors".
    if (anchors.after)
        data["videoAnchorsAfter"] = VideoReferenceNotifier::timestampsToJson(*anchors.after);
    if (anchors.before)
        previous["videoAnchorsBefore"] = VideoReferenceNotifier::timestampsToJson(*anchors.before);
}

} // namespace

// The text uses the index as given: index 2 reads "position 2", whereas the duration text below
// counts from one.
HistoryAction frameAdd(
    int64_t frameIndex, const std::optional<TimelineFrame>& frame, const FrameCursor& cursor)
{
    return stamped(HistoryActionType::frameAdd,
        Json { { "frameIndex", frameIndex },
            { "frameData", frame ? snapshotOf(*frame) : Json::object() } },
        previousOf(cursor), QStringLiteral("Add frame at position ") + QString::number(frameIndex));
}

HistoryAction frameDuplicate(int64_t sourceIndex, int64_t frameIndex, const TimelineFrame& frame,
    const FrameCursor& cursor, const FrameAnchorChange& anchors)
{
    // A duplicate is stored under the same type as a plain addition; "isDuplicate" and the source
    // keys tell the two apart.
    Json data { { "frameIndex", frameIndex }, { "sourceIndex", sourceIndex },
        { "sourceFrameNumber", frame.frameNumber() }, { "frameData", snapshotOf(frame) },
        { "isDuplicate", true } };
    Json previous = previousOf(cursor);
    addAnchors(data, previous, anchors);
    return stamped(HistoryActionType::frameAdd, std::move(data), std::move(previous),
        QStringLiteral("Duplicate frame ") + QString::number(sourceIndex)
            + QStringLiteral(" to position ") + QString::number(frameIndex));
}

HistoryAction frameDelete(int64_t frameIndex, const TimelineFrame& frame, const FrameCursor& cursor,
    const FrameDeletionDetails& details)
{
    // The removed keyframe goes into the action data; the previous state gets only the cursor and,
    // if they moved, the old anchors.
    Json data { { "frameIndex", frameIndex }, { "frameData", snapshotOf(frame) },
        { "cascadeImpact", details.cascadeImpact.json() },
        { "branchId", toJson(details.branchId) } };
    Json previous = previousOf(cursor);
    addAnchors(data, previous, details.anchors);
    return stamped(HistoryActionType::frameDelete, std::move(data), std::move(previous),
        QStringLiteral("Delete frame at position ") + QString::number(frameIndex));
}

HistoryAction frameDurationChange(
    const std::vector<FrameDurationEntry>& entries, const QString& branchId, TempoScope scope)
{
    // The first entry is read below for the text, which an empty list could not supply.
    if (entries.empty())
        throw ArgumentError(QStringLiteral("A duration change needs at least one entry"));
    Json list = Json::array();
    for (const FrameDurationEntry& entry : entries)
        list.push_back(entry.toJson());
    const QString seconds = FrameTempo::formatTempoSeconds(entries.front().to);
    const QString description = entries.size() == 1
        ? QStringLiteral("Frame ") + QString::number(entries.front().frameIndex + 1)
            + QStringLiteral(" arrives in ") + seconds + QStringLiteral(" s")
        : QString::number(entries.size()) + QStringLiteral(" frames arrive in ") + seconds
            + QStringLiteral(" s");
    // The previous state stays empty, so the old durations have to come from the entries
    // themselves.
    return stamped(HistoryActionType::frameDurationChange,
        Json { { "entries", std::move(list) }, { "scope", toJson(tempoScopeName(scope)) },
            { "branchId", toJson(branchId) } },
        Json::object(), description);
}

} // namespace velmora::frame_records
