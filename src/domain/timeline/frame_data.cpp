/*
 * Makes, converts and compares keyframe values held behind shared handles to const data. An edit
 * copies the fields, changes the copy and wraps it in a new handle, so holders of the old one see
 * no change. The factories draw a new id, while copyWith keeps the id unless given another.
 * Default-built values share one static instance per type, so even an empty one has something to
 * point at.
 */
#include "domain/timeline/frame_data.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/text_form.h"

#include "core/ids.h"
#include "core/json.h"

namespace velmora {

using models_internal::hashRecord;
using models_internal::TextForm;

namespace {

// Created on first use and shared from then on, so two default keyframes are the very same value
// for isSameAs.
const std::shared_ptr<const FrameData::Fields>& emptyFields()
{
    static const auto instance = std::make_shared<const FrameData::Fields>();
    return instance;
}

} // namespace

FrameData::FrameData()
    : m(emptyFields())
{
}

FrameData::FrameData(Fields fields)
    : m(std::make_shared<const Fields>(std::move(fields)))
{
}

FrameData FrameData::createEmpty(int64_t frameNumber, std::optional<QString> branchId)
{
    return FrameData({ .id = randomUuidV4(),
        .frameNumber = frameNumber,
        .branchId = std::move(branchId),
        .createdAt = DateTime::now() });
}

// Only the object states are transformed; the links are handed on through their shared handle. The
// number is the caller's, not previous + 1, and modifiedAt starts out empty.
FrameData FrameData::fromPrevious(const FrameData& previous, int64_t frameNumber)
{
    return FrameData({ .id = randomUuidV4(),
        .frameNumber = frameNumber,
        .objectStates = ObjectStateRollForward::rolledForward(previous.objectStates()),
        .magnetismLinks = previous.sharedMagnetismLinks(),
        .duration = previous.duration(),
        .branchId = previous.branchId(),
        .createdAt = DateTime::now() });
}

FrameData FrameData::copyWith(const Changes& changes) const
{
    Fields next = *m;
    if (changes.id)
        next.id = *changes.id;
    if (changes.frameNumber)
        next.frameNumber = *changes.frameNumber;
    if (changes.objectStates)
        next.objectStates = *changes.objectStates;
    if (changes.magnetismLinks)
        next.magnetismLinks = *changes.magnetismLinks;
    if (changes.duration)
        next.duration = *changes.duration;
    // branchId and modifiedAt may themselves be empty, so a plain optional could not tell "keep"
    // from "clear"; CopyArg carries that difference.
    next.branchId = changes.branchId.apply(next.branchId);
    if (changes.createdAt)
        next.createdAt = *changes.createdAt;
    next.modifiedAt = changes.modifiedAt.apply(next.modifiedAt);
    // This is a new handle even when no change was given, so isSameAs tells the result from its
    // source.
    return FrameData(std::move(next));
}

TimelineFrame FrameData::toTimelineFrame() const
{
    Json links = Json::object();
    for (const auto& [ballId, link] : magnetismLinks())
        links[ballId.toStdString()] = link.toKeyframeJson();
    return TimelineFrame({ .frameNumber = m->frameNumber,
        .objectStates = m->objectStates,
        .createdAt = m->createdAt,
        .modifiedAt = m->modifiedAt,
        .duration = m->duration,
        .branchId = m->branchId,
        .magnetismLinks = JsonMap(std::move(links)) });
}

// The id is new on each read, so a keyframe taken through toTimelineFrame and back compares
// unequal to the one it came from.
FrameData FrameData::fromTimelineFrame(const TimelineFrame& frame, MagnetismLinkMap links)
{
    return FrameData({ .id = randomUuidV4(),
        .frameNumber = frame.frameNumber(),
        .objectStates = frame.objectStates(),
        .magnetismLinks = std::move(links),
        .duration = frame.duration(),
        .branchId = frame.branchId(),
        .createdAt = frame.createdAt(),
        .modifiedAt = frame.modifiedAt() });
}

bool operator==(const FrameData& a, const FrameData& b)
{
    // A copy shares its source's handle, which settles that case without walking the state and
    // link maps.
    if (a.m == b.m)
        return true;
    const auto& x = *a.m;
    const auto& y = *b.m;
    return x.id == y.id && x.frameNumber == y.frameNumber && x.objectStates == y.objectStates
        && linksIdentical(*x.magnetismLinks, *y.magnetismLinks) && x.duration == y.duration
        && x.branchId == y.branchId && x.createdAt == y.createdAt && x.modifiedAt == y.modifiedAt;
}

std::size_t FrameData::hash() const
{
    return hashRecord("FrameData", m->id, m->frameNumber, m->objectStates, m->magnetismLinks,
        m->duration, m->branchId, m->createdAt, m->modifiedAt);
}

QString FrameData::toString() const
{
    return TextForm("FrameData")
        .field("id", m->id)
        .field("frameNumber", m->frameNumber)
        .field("objectStates", m->objectStates)
        .field("magnetismLinks", m->magnetismLinks)
        .field("duration", m->duration)
        .field("branchId", m->branchId)
        .field("createdAt", m->createdAt)
        .field("modifiedAt", m->modifiedAt)
        .text();
}

namespace {

const std::shared_ptr<const std::vector<FrameData>>& emptyList()
{
    static const auto instance = std::make_shared<const std::vector<FrameData>>();
    return instance;
}

} // namespace

FrameList::FrameList()
    : m_frames(emptyList())
{
}

FrameList::FrameList(std::vector<FrameData> frames)
    : m_frames(std::make_shared<const std::vector<FrameData>>(std::move(frames)))
{
}

// In a list of 6, index 5 gives the last keyframe, while -1 and 6 give nothing; operator[] does no
// such check.
std::optional<FrameData> FrameList::at(int index) const
{
    if (index < 0 || index >= size())
        return std::nullopt;
    return (*m_frames)[static_cast<size_t>(index)];
}

} // namespace velmora
