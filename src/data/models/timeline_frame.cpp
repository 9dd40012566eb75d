/*
 * Implements a keyframe as an immutable value: an edit goes through copyWith, which changes a copy
 * of the fields and wraps it in a new object. toJson and fromJson use the same nine keys, and the
 * list converter applies them to whole sequences. Equality, hash and text form work on the same
 * fields, so a new field has to be added to each of these places.
 */
#include "data/models/timeline_frame.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

namespace velmora {

using namespace models_internal;

namespace {

// A missing or null stack reads as empty, so a frame stored without undo or redo entries still
// loads.
std::vector<HistoryAction> readStack(const Json& json, const char* key)
{
    const Json* value = presentMember(json, key);
    if (!value)
        return {};
    return readRecordList<HistoryAction>(*value, key);
}

} // namespace

TimelineFrame TimelineFrame::createEmpty()
{
    // branchId is set explicitly because a default Fields has none; the members not named here
    // keep their defaults.
    return TimelineFrame({ .createdAt = DateTime::now(), .branchId = QStringLiteral("main") });
}

TimelineFrame TimelineFrame::copyWith(Changes c) const
{
    Fields f = m;
    change(f.frameNumber, c.frameNumber);
    change(f.objectStates, c.objectStates);
    // The stacks can be moved because c is taken by value. The test is for presence, so passing an
    // empty vector clears the stack, while passing nothing keeps it.
    if (c.undoStack)
        f.undoStack = std::move(*c.undoStack);
    if (c.redoStack)
        f.redoStack = std::move(*c.redoStack);
    change(f.createdAt, c.createdAt);
    change(f.modifiedAt, c.modifiedAt);
    change(f.duration, c.duration);
    change(f.branchId, c.branchId);
    change(f.magnetismLinks, c.magnetismLinks);
    return TimelineFrame(std::move(f));
}

Json TimelineFrame::toJson() const
{
    return ObjectWriter(9)
        .add("frameNumber", m.frameNumber)
        .add("objectStates", ObjectStateMapConverter::toJson(*m.objectStates))
        .add("undoStack", writeRecordList(m.undoStack))
        .add("redoStack", writeRecordList(m.redoStack))
        .add("createdAt", jsonDateTime(m.createdAt))
        .add("modifiedAt", jsonOptionalDateTime(m.modifiedAt))
        .add("duration", m.duration)
        .add("branchId", jsonOptionalText(m.branchId))
        .add("magnetismLinks", m.magnetismLinks.json())
        .take();
}

TimelineFrame TimelineFrame::fromJson(const Json& json)
{
    expectRecordObject(json, "TimelineFrame");
    // frameNumber, objectStates and createdAt must be present; the other members have a fallback.
    Fields f;
    f.frameNumber = requiredInt(json, "frameNumber");
    f.objectStates = ObjectStateMapConverter::fromJson(required(json, "objectStates"));
    f.undoStack = readStack(json, "undoStack");
    f.redoStack = readStack(json, "redoStack");
    f.createdAt = requiredDateTime(json, "createdAt");
    f.modifiedAt = optionalDateTime(json, "modifiedAt");
    // A record without "duration" reads as 1000 ms, the same value a new Fields starts with.
    f.duration = intOr(json, "duration", defaultDuration);
    f.branchId = readOptionalString(json, "branchId");
    f.magnetismLinks = mapOr(json, "magnetismLinks");
    return TimelineFrame(std::move(f));
}

std::size_t TimelineFrame::hash() const
{
    // Takes in the fields that operator== compares, so equal frames hash alike.
    return hashRecord("TimelineFrame", m.frameNumber, m.objectStates, m.undoStack, m.redoStack,
        m.createdAt, m.modifiedAt, m.duration, m.branchId, m.magnetismLinks);
}

QString TimelineFrame::toString() const
{
    return TextForm("TimelineFrame")
        .field("frameNumber", m.frameNumber)
        .field("objectStates", m.objectStates)
        .field("undoStack", m.undoStack)
        .field("redoStack", m.redoStack)
        .field("createdAt", m.createdAt)
        .field("modifiedAt", m.modifiedAt)
        .field("duration", m.duration)
        .field("branchId", m.branchId)
        .field("magnetismLinks", m.magnetismLinks)
        .text();
}

Json TimelineFrameListConverter::toJson(const std::vector<TimelineFrame>& frames)
{
    return writeRecordList(frames);
}

std::vector<TimelineFrame> TimelineFrameListConverter::fromJson(const Json& json)
{
    return readRecordList<TimelineFrame>(json, "frames");
}

} // namespace velmora
