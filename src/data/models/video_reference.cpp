/*
 * Implements a reference to a video with an optional trimmed range, and the timestamps that tie
 * positions in it to frames of a branch. A VideoReference owns its timestamps and reads and writes
 * them as a nested list through VideoTimestamp's own JSON methods. Times are held in milliseconds;
 * whole seconds are derived on request and never stored. Both types are changed through copyWith,
 * which returns a new value.
 */
#include "data/models/video_reference.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/numbers.h"

namespace velmora {

using namespace models_internal;

namespace {

// Divides as double so that the fraction survives until the rounding; integer division would cut
// it off first. For example, 1499 gives 1, 1500 gives 2 and -1500 gives -2. An absent time stays
// absent and does not become 0.
std::optional<int64_t> wholeSeconds(const std::optional<int64_t>& ms)
{
    if (!ms)
        return std::nullopt;
    return static_cast<int64_t>(roundHalfAwayFromZero(static_cast<double>(*ms) / 1000.0));
}

} // namespace

// Only the frame index and the branch can be changed; the video position and the label are carried
// over.
VideoTimestamp VideoTimestamp::copyWith(const Changes& c) const
{
    // Built field by field: copying the whole struct trips a false maybe-uninitialized warning
    // of GCC 12 at -O3.
    return VideoTimestamp({ .videoPositionMs = m.videoPositionMs,
        .frameIndex = c.frameIndex.value_or(m.frameIndex),
        .label = m.label,
        .branchId = c.branchId.apply(m.branchId) });
}

Json VideoTimestamp::toJson() const
{
    return ObjectWriter(4)
        .add("videoPositionMs", m.videoPositionMs)
        .add("frameIndex", m.frameIndex)
        .add("label", jsonOptionalText(m.label))
        .add("branchId", jsonOptionalText(m.branchId))
        .take();
}

VideoTimestamp VideoTimestamp::fromJson(const Json& json)
{
    expectRecordObject(json, "VideoTimestamp");
    Fields f;
    // The position and the frame index must be present, since a timestamp links the two. Label and
    // branch may be missing and then stay absent.
    f.videoPositionMs = requiredInt(json, "videoPositionMs");
    f.frameIndex = requiredInt(json, "frameIndex");
    f.label = readOptionalString(json, "label");
    f.branchId = readOptionalString(json, "branchId");
    return VideoTimestamp(std::move(f));
}

std::size_t VideoTimestamp::hash() const
{
    // Covers all four stored fields; a field added to the type belongs here and in toString as
    // well.
    return hashRecord("VideoTimestamp", m.videoPositionMs, m.frameIndex, m.label, m.branchId);
}

QString VideoTimestamp::toString() const
{
    return TextForm("VideoTimestamp")
        .field("videoPositionMs", m.videoPositionMs)
        .field("frameIndex", m.frameIndex)
        .field("label", m.label)
        .field("branchId", m.branchId)
        .text();
}

std::optional<int64_t> VideoReference::startSeconds() const
{
    return wholeSeconds(m.trimStartMs);
}

// Each bound is rounded on its own, so a range of 1600 to 2400 ms gives 2 for both start and end.
std::optional<int64_t> VideoReference::endSeconds() const
{
    return wholeSeconds(m.trimEndMs);
}

VideoReference VideoReference::copyWith(const Changes& c) const
{
    // The url and videoId come over from m and cannot be changed here. The new trim bounds are
    // taken as given, without comparing start and end.
    Fields f = m;
    change(f.trimStartMs, c.trimStartMs);
    change(f.trimEndMs, c.trimEndMs);
    change(f.timestamps, c.timestamps);
    change(f.syncPace, c.syncPace);
    return VideoReference(std::move(f));
}

Json VideoReference::toJson() const
{
    return ObjectWriter(6)
        .add("url", jsonText(m.url))
        .add("videoId", jsonText(m.videoId))
        .add("trimStartMs", jsonOptionalInt(m.trimStartMs))
        .add("trimEndMs", jsonOptionalInt(m.trimEndMs))
        .add("timestamps", writeRecordList(m.timestamps))
        .add("syncPace", m.syncPace)
        .take();
}

VideoReference VideoReference::fromJson(const Json& json)
{
    expectRecordObject(json, "VideoReference");
    Fields f;
    // Both are read as stored; neither is derived from the other or compared with it.
    f.url = requiredString(json, "url");
    f.videoId = requiredString(json, "videoId");
    f.trimStartMs = readOptionalInt(json, "trimStartMs");
    f.trimEndMs = readOptionalInt(json, "trimEndMs");
    // A missing or null list leaves the field at its default, but a list that is present must be
    // readable as a whole.
    if (const Json* list = presentMember(json, "timestamps"))
        f.timestamps = readRecordList<VideoTimestamp>(*list, "timestamps");
    // A record without "syncPace" reads as false.
    f.syncPace = boolOr(json, "syncPace", false);
    return VideoReference(std::move(f));
}

std::size_t VideoReference::hash() const
{
    // The timestamps take part too, so changing one of them can change the hash of the whole
    // reference.
    return hashRecord(
        "VideoReference", m.url, m.videoId, m.trimStartMs, m.trimEndMs, m.timestamps, m.syncPace);
}

QString VideoReference::toString() const
{
    return TextForm("VideoReference")
        .field("url", m.url)
        .field("videoId", m.videoId)
        .field("trimStartMs", m.trimStartMs)
        .field("trimEndMs", m.trimEndMs)
        .field("timestamps", m.timestamps)
        .field("syncPace", m.syncPace)
        .text();
}

} // namespace velmora
