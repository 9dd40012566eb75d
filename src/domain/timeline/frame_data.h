#pragma once

#include "domain/magnetism/magnetism_link.h"

#include "data/models/object_state.h"
#include "data/models/shared_value.h"
#include "data/models/timeline_frame.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace velmora {

// One keyframe as the editor holds it. An immutable value behind a shared handle: a copy costs a
// reference, and `isSameAs` tells the very same keyframe from an equal one (callers cache derived
// forms by identity). The id is drawn afresh whenever a play loads and is never stored.
class FrameData {
public:
    static constexpr int64_t defaultDuration = 1000;

    struct Fields {
        QString id {};
        int64_t frameNumber = 0; // position in the resolved list of the branch that shows it
        Shared<ObjectStateMap> objectStates {};
        Shared<MagnetismLinkMap> magnetismLinks {};
        int64_t duration = defaultDuration; // ms to the next keyframe
        std::optional<QString> branchId {}; // none reads as "main"
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<int64_t> frameNumber {};
        std::optional<Shared<ObjectStateMap>> objectStates {};
        std::optional<Shared<MagnetismLinkMap>> magnetismLinks {};
        std::optional<int64_t> duration {};
        CopyArg<QString> branchId {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
    };

    // An empty keyframe 0 with an empty id, created at the epoch.
    FrameData();
    explicit FrameData(Fields fields);

    // A new id, no states, no links, 1000 ms, created now.
    static FrameData createEmpty(int64_t frameNumber, std::optional<QString> branchId);
    // A new id, the previous keyframe's states rolled forward (incoming paths dropped), its links,
    // duration and branch; created now.
    static FrameData fromPrevious(const FrameData& previous, int64_t frameNumber);

    const QString& id() const { return m->id; }
    int64_t frameNumber() const { return m->frameNumber; }
    const ObjectStateMap& objectStates() const { return *m->objectStates; }
    const Shared<ObjectStateMap>& sharedObjectStates() const { return m->objectStates; }
    const MagnetismLinkMap& magnetismLinks() const { return *m->magnetismLinks; }
    const Shared<MagnetismLinkMap>& sharedMagnetismLinks() const { return m->magnetismLinks; }
    int64_t duration() const { return m->duration; }
    const std::optional<QString>& branchId() const { return m->branchId; }
    const DateTime& createdAt() const { return m->createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m->modifiedAt; }

    FrameData copyWith(const Changes& changes) const;

    // The stored keyframe: empty undo and redo stacks, links in their keyframe map form.
    TimelineFrame toTimelineFrame() const;
    // A keyframe read from the document: a new id, the given (already decoded) links.
    static FrameData fromTimelineFrame(const TimelineFrame& frame, MagnetismLinkMap links);

    // The very same value (not merely equal).
    bool isSameAs(const FrameData& other) const { return m == other.m; }

    friend bool operator==(const FrameData& a, const FrameData& b);
    std::size_t hash() const;
    QString toString() const;

private:
    std::shared_ptr<const Fields> m;
};

// An unmodifiable list of keyframes behind a shared handle (the resolved keyframes of a branch):
// copies cost a reference, `isSameAs` compares identity.
class FrameList {
public:
    FrameList();
    explicit FrameList(std::vector<FrameData> frames);

    int size() const { return static_cast<int>(m_frames->size()); }
    bool empty() const { return m_frames->empty(); }
    const FrameData& operator[](int index) const { return (*m_frames)[static_cast<size_t>(index)]; }
    // Nothing when out of range.
    std::optional<FrameData> at(int index) const;
    std::vector<FrameData>::const_iterator begin() const { return m_frames->begin(); }
    std::vector<FrameData>::const_iterator end() const { return m_frames->end(); }
    const std::vector<FrameData>& vector() const { return *m_frames; }

    bool isSameAs(const FrameList& other) const { return m_frames == other.m_frames; }
    friend bool operator==(const FrameList& a, const FrameList& b)
    {
        return a.m_frames == b.m_frames || *a.m_frames == *b.m_frames;
    }

private:
    std::shared_ptr<const std::vector<FrameData>> m_frames;
};

} // namespace velmora
