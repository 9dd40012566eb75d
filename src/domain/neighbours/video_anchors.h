#pragma once

#include "data/models/json_map.h"
#include "data/models/video_reference.h"

#include "core/copy_arg.h"
#include "core/ordered_map.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace velmora {

namespace state {
class ProviderContainer;
}

class EditorHistoryHook;
class LiveDocumentNotifier;

// The reference video's anchors as keyframe edits keep them in step, in the least form the
// timeline needs: read from and written to the live document's "videoReference".

// What the editor's changes of the reference video reach besides the document.
struct VideoReferenceEditing {
    // Where the pace switch and anchor edits are recorded; none: they are not.
    std::shared_ptr<EditorHistoryHook> history;
    // A practice sandbox keeps the pace switch out of the analytics.
    bool sandbox = false;
};

// The play's reference video and its anchors, read from and written into the live document.
class VideoReferenceNotifier {
public:
    explicit VideoReferenceNotifier(
        std::shared_ptr<LiveDocumentNotifier> document, VideoReferenceEditing editing = {});

    std::optional<std::vector<VideoTimestamp>> timestampsIfVideo() const;
    // The play's reference video, or none (also for one that cannot be read).
    std::optional<VideoReference> reference() const;
    // A fresh reference for a YouTube address (the text as given, its id, no trim, no anchors,
    // the play's own tempo) written into the document: false, changing nothing, for any text
    // that is not such an address.
    bool setUrl(const QString& url);
    // Removes the reference from the document.
    void clear();
    // The used part of the video: each bound kept when left out, removed when cleared; written
    // into the document without a history entry. Nothing without a reference.
    void setTrim(CopyArg<int64_t> startMs, CopyArg<int64_t> endMs);
    // Replaces every anchor (no history entry) and writes the reference into the document;
    // nothing without a reference.
    void replaceTimestamps(const std::vector<VideoTimestamp>& anchors);
    // Puts the reference back as it was (none removes it) and writes the document; no history.
    void restore(const std::optional<JsonMap>& reference);

    // The edits below record an undo step ("videoReferenceChange", the reference's maps before
    // and after) and do nothing without a reference. A failure to record reaches the caller,
    // after the document was written.
    // Whether the video sets the play's pace: "Video sets the pace" / "Own tempo"; nothing when
    // it already is so. Tracked as the "videoPace" feature, on or off.
    void setSyncPace(bool syncPace);
    // Pins a keyframe of a branch line ("main" stored as no branch) to a video time, replacing
    // the anchor that pinned the same keyframe, which is returned: "Link frame " + frame index.
    std::optional<VideoTimestamp> addTimestamp(const VideoTimestamp& anchor);
    // Removes the anchor at `index` of the list (nothing outside it): "Unlink frame " + its frame
    // index.
    void removeTimestamp(int64_t index);

    // The anchors as the history stores them: a list of their JSON maps.
    static Json timestampsToJson(const std::vector<VideoTimestamp>& anchors);
    // None unless `json` is a list; entries that are not readable anchor maps are skipped.
    static std::optional<std::vector<VideoTimestamp>> timestampsFromJson(const Json& json);

private:
    void write(const std::optional<VideoReference>& reference);
    void changeRecorded(
        const VideoReference& before, const VideoReference& after, const QString& description);

    std::shared_ptr<LiveDocumentNotifier> m_document;
    VideoReferenceEditing m_editing;
};

// The reference of the play open in the editor, its edits recorded in the editor's history and
// kept out of the analytics in a practice sandbox.
VideoReferenceNotifier editorVideoReference(state::ProviderContainer& container);

// After keyframe i of `branchId` was deleted: anchors of the branch (none reads as "main") or of
// a descendant forking at i or later drop when they point at i and move down one after i.
std::vector<VideoTimestamp> anchorsAfterDelete(const std::vector<VideoTimestamp>& anchors,
    int64_t index, const QString& branchId, const OrderedMap<QString, int64_t>& forks);
// After a keyframe was inserted at i: such anchors at i or later move up one.
std::vector<VideoTimestamp> anchorsAfterInsert(const std::vector<VideoTimestamp>& anchors,
    int64_t index, const QString& branchId, const OrderedMap<QString, int64_t>& forks);
// The anchors left once the branches of `deleted` are gone.
std::vector<VideoTimestamp> anchorsWithoutBranches(
    const std::vector<VideoTimestamp>& anchors, const std::set<QString>& deleted);

} // namespace velmora
