/*
 * Reads and edits the reference video stored under "videoReference" in the live document, and
 * shifts its anchors when keyframes are added or deleted. VideoReferenceNotifier keeps no copy of
 * the reference: each edit reads the current map, changes a copy and hands the whole copy to
 * updateStrategy. Pace and anchor edits then go to the history, if there is one, while the url,
 * clear, trim, bulk replace and restore paths write the document only. The free functions at the
 * end touch no document; they take an anchor list and return a new one.
 */
#include "domain/neighbours/video_anchors.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_history_hook.h"
#include "domain/neighbours/analytics.h"
#include "domain/timeline/branch_node.h"
#include "domain/video/youtube_link.h"

#include "core/json.h"
#include "core/state/provider_container.h"

#include <algorithm>

namespace velmora {

namespace {

// An anchor with no branch belongs to the main line, so both spellings compare equal wherever
// lines are matched.
QString lineOf(const VideoTimestamp& anchor)
{
    return anchor.branchId().value_or(BranchNode::mainId);
}

// Whether the anchor sits on the edited line at or after `index`.
bool follows(const VideoTimestamp& anchor, int64_t index, const QString& branchId,
    const OrderedMap<QString, int64_t>& forks)
{
    const QString line = lineOf(anchor);
    if (line == branchId)
        return true;
    // A line missing from forks does not follow the edit. With index 3, a line forking at 3 or 5
    // follows and one forking at 2 does not.
    const int64_t* fork = forks.find(line);
    return fork && *fork >= index;
}

} // namespace

VideoReferenceNotifier editorVideoReference(state::ProviderContainer& container)
{
    // The sandbox flag is read once here, so a notifier kept for longer does not see it change.
    return VideoReferenceNotifier(container.notifier(currentStrategyProvider),
        { .history = container.read(editorHistoryHookProvider),
            .sandbox = container.read(editorSandboxProvider) });
}

VideoReferenceNotifier::VideoReferenceNotifier(
    std::shared_ptr<LiveDocumentNotifier> document, VideoReferenceEditing editing)
    : m_document(std::move(document))
    , m_editing(std::move(editing))
{
}

// None means no readable video, which differs from an empty list: a video without anchors.
std::optional<std::vector<VideoTimestamp>> VideoReferenceNotifier::timestampsIfVideo() const
{
    const auto map = m_document ? m_document->documentMap() : nullptr;
    // A null value counts as no reference, because clear and write leave the key in place with
    // null.
    if (!map || !map->contains("videoReference") || (*map)["videoReference"].is_null())
        return std::nullopt;
    try {
        return VideoReference::fromJson((*map)["videoReference"]).timestamps();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<VideoReference> VideoReferenceNotifier::reference() const
{
    const auto map = m_document ? m_document->documentMap() : nullptr;
    if (!map || !map->contains("videoReference") || (*map)["videoReference"].is_null())
        return std::nullopt;
    try {
        return VideoReference::fromJson((*map)["videoReference"]);
    } catch (...) {
        return std::nullopt;
    }
}

bool VideoReferenceNotifier::setUrl(const QString& url)
{
    const auto id = youtubeVideoIdOf(url);
    if (!id || id->isEmpty())
        return false;
    const auto map = m_document ? m_document->documentMap() : nullptr;
    if (!map)
        return false;
    // The edit is made on a copy, so the map held by the document stays as it was until
    // updateStrategy receives the new one.
    Json copy = *map;
    copy["videoReference"] = VideoReference({ .url = url, .videoId = *id }).toJson();
    m_document->updateStrategy(copy);
    return true;
}

void VideoReferenceNotifier::clear()
{
    const auto map = m_document ? m_document->documentMap() : nullptr;
    if (!map)
        return;
    Json copy = *map;
    copy["videoReference"] = nullptr;
    m_document->updateStrategy(copy);
}

void VideoReferenceNotifier::replaceTimestamps(const std::vector<VideoTimestamp>& anchors)
{
    const auto map = m_document ? m_document->documentMap() : nullptr;
    if (!map || !map->contains("videoReference") || (*map)["videoReference"].is_null())
        return;
    try {
        // The stored reference is parsed again so that url, trim and pace stay while the anchors
        // alone change; a map that cannot be read is left untouched.
        const VideoReference reference = VideoReference::fromJson((*map)["videoReference"]);
        Json copy = *map;
        copy["videoReference"] = reference.copyWith({ .timestamps = anchors }).toJson();
        m_document->updateStrategy(copy);
    } catch (...) {
    }
}

void VideoReferenceNotifier::restore(const std::optional<JsonMap>& reference)
{
    // As every other change writes it back: the reference as read, null when there is none or
    // the map does not read as one.
    std::optional<VideoReference> read;
    if (reference) {
        try {
            read = VideoReference::fromJson(reference->json());
        } catch (...) {
        }
    }
    write(read);
}

void VideoReferenceNotifier::write(const std::optional<VideoReference>& reference)
{
    const auto map = m_document ? m_document->documentMap() : nullptr;
    if (!map)
        return;
    Json copy = *map;
    // Without a reference the key is kept and holds null, which reference() reads back as none.
    copy["videoReference"] = reference ? reference->toJson() : Json();
    m_document->updateStrategy(copy);
}

void VideoReferenceNotifier::changeRecorded(
    const VideoReference& before, const VideoReference& after, const QString& description)
{
    if (!m_editing.history)
        return;
    // Through text and back, so that the entry shares nothing with the document.
    const auto snapshot = [](const VideoReference& reference) {
        return JsonMap(parseJson(dumpJson(reference.toJson())));
    };
    // Both snapshots have the same type, so a swap would compile unnoticed: the state after the
    // edit goes first.
    m_editing.history->recordVideoReferenceChange(snapshot(after), snapshot(before), description);
}

void VideoReferenceNotifier::setTrim(CopyArg<int64_t> startMs, CopyArg<int64_t> endMs)
{
    const auto before = reference();
    if (!before)
        return;
    const VideoReference after
        = before->copyWith({ .trimStartMs = std::move(startMs), .trimEndMs = std::move(endMs) });
    // Setting bounds that are already there writes nothing, so watchers of the document are not
    // woken.
    if (after != *before)
        write(after);
}

void VideoReferenceNotifier::setSyncPace(bool syncPace)
{
    const auto before = reference();
    if (!before || before->syncPace() == syncPace)
        return;
    const VideoReference after = before->copyWith({ .syncPace = syncPace });
    // The document is written before the entry is recorded, and tracking comes last, so a throw
    // while recording leaves the new pace in place but untracked.
    write(after);
    changeRecorded(*before, after,
        syncPace ? QStringLiteral("Video sets the pace") : QStringLiteral("Own tempo"));
    trackUnlessSandbox(m_editing.sandbox,
        editorFeatureUsedEvent(analytics::EditorFeature::videoPace,
            syncPace ? analytics::FeatureDetail::on : analytics::FeatureDetail::off));
}

std::optional<VideoTimestamp> VideoReferenceNotifier::addTimestamp(const VideoTimestamp& anchor)
{
    const auto before = reference();
    if (!before)
        return std::nullopt;
    std::optional<VideoTimestamp> replaced;
    std::vector<VideoTimestamp> anchors;
    for (const VideoTimestamp& kept : before->timestamps()) {
        // If several stored anchors pin this keyframe, all are dropped and the last is returned.
        if (lineOf(kept) == lineOf(anchor) && kept.frameIndex() == anchor.frameIndex())
            replaced = kept;
        else
            anchors.push_back(kept);
    }
    anchors.push_back(anchor.branchId() == BranchNode::mainId
            ? anchor.copyWith({ .branchId = std::nullopt })
            : anchor);
    // Within a line by keyframe; "main" first, then the other lines by id.
    std::stable_sort(
        anchors.begin(), anchors.end(), [](const VideoTimestamp& a, const VideoTimestamp& b) {
            // Anchors b 1, main 4, a 2, main 1 come out as main 1, main 4, a 2, b 1.
            const QString la = lineOf(a);
            const QString lb = lineOf(b);
            if (la == lb)
                return a.frameIndex() < b.frameIndex();
            if ((la == BranchNode::mainId) != (lb == BranchNode::mainId))
                return la == BranchNode::mainId;
            return QString::compare(la, lb) < 0;
        });
    const VideoReference after = before->copyWith({ .timestamps = std::move(anchors) });
    write(after);
    changeRecorded(
        *before, after, QStringLiteral("Link frame ") + QString::number(anchor.frameIndex()));
    return replaced;
}

void VideoReferenceNotifier::removeTimestamp(int64_t index)
{
    const auto before = reference();
    // The index is a position in the anchor list, not a frame index.
    if (!before || index < 0 || index >= static_cast<int64_t>(before->timestamps().size()))
        return;
    std::vector<VideoTimestamp> anchors = before->timestamps();
    // Copied before the erase, because the history text below still needs its frame index.
    const VideoTimestamp removed = anchors[static_cast<std::size_t>(index)];
    anchors.erase(anchors.begin() + index);
    const VideoReference after = before->copyWith({ .timestamps = std::move(anchors) });
    write(after);
    changeRecorded(
        *before, after, QStringLiteral("Unlink frame ") + QString::number(removed.frameIndex()));
}

Json VideoReferenceNotifier::timestampsToJson(const std::vector<VideoTimestamp>& anchors)
{
    Json list = Json::array();
    for (const VideoTimestamp& anchor : anchors)
        list.push_back(anchor.toJson());
    return list;
}

std::optional<std::vector<VideoTimestamp>> VideoReferenceNotifier::timestampsFromJson(
    const Json& json)
{
    if (!json.is_array())
        return std::nullopt;
    std::vector<VideoTimestamp> anchors;
    for (const Json& entry : json) {
        if (!entry.is_object())
            continue;
        try {
            anchors.push_back(VideoTimestamp::fromJson(entry));
        } catch (...) {
        }
    }
    return anchors;
}

std::vector<VideoTimestamp> anchorsAfterDelete(const std::vector<VideoTimestamp>& anchors,
    int64_t index, const QString& branchId, const OrderedMap<QString, int64_t>& forks)
{
    std::vector<VideoTimestamp> out;
    for (const VideoTimestamp& anchor : anchors) {
        // Deleting keyframe 3 turns anchors at 2, 3 and 5 into 2 and 4. The anchor at 3 matches
        // neither comparison below and so is left out.
        if (!follows(anchor, index, branchId, forks)) {
            out.push_back(anchor);
        } else if (anchor.frameIndex() > index) {
            out.push_back(anchor.copyWith({ .frameIndex = anchor.frameIndex() - 1 }));
        } else if (anchor.frameIndex() < index) {
            out.push_back(anchor);
        }
    }
    return out;
}

std::vector<VideoTimestamp> anchorsAfterInsert(const std::vector<VideoTimestamp>& anchors,
    int64_t index, const QString& branchId, const OrderedMap<QString, int64_t>& forks)
{
    std::vector<VideoTimestamp> out;
    for (const VideoTimestamp& anchor : anchors) {
        // Inserting at 3 turns 2, 3 and 5 into 2, 4 and 6; the anchor at 3 moves because its
        // keyframe now sits at 4.
        if (follows(anchor, index, branchId, forks) && anchor.frameIndex() >= index)
            out.push_back(anchor.copyWith({ .frameIndex = anchor.frameIndex() + 1 }));
        else
            out.push_back(anchor);
    }
    return out;
}

std::vector<VideoTimestamp> anchorsWithoutBranches(
    const std::vector<VideoTimestamp>& anchors, const std::set<QString>& deleted)
{
    std::vector<VideoTimestamp> out;
    for (const VideoTimestamp& anchor : anchors) {
        // An anchor without a branch is checked as main, so it stays unless main itself is in
        // deleted.
        if (!deleted.contains(lineOf(anchor)))
            out.push_back(anchor);
    }
    return out;
}

} // namespace velmora
