#pragma once

#include "data/models/json_fwd.h"

#include "core/copy_arg.h"
#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QHashFunctions> // std::hash<QString> for the maps keyed by id
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// One alternative line of the timeline, forking from a keyframe of its parent branch. The root
// branch is "main".
class TimelineBranch {
public:
    struct Fields {
        QString id {};
        QString name {};
        std::optional<QString> parentBranchId {}; // absent for the root
        int64_t branchPoint = 0; // index in the parent's keyframe sequence
        std::vector<int64_t> frameIndices {};
        std::optional<int64_t> color {}; // 0xAARRGGBB
        DateTime createdAt {};
        bool isActive = true;
        bool isVisible = true;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        CopyArg<QString> parentBranchId {};
        std::optional<int64_t> branchPoint {};
        std::optional<std::vector<int64_t>> frameIndices {};
        CopyArg<int64_t> color {};
        std::optional<DateTime> createdAt {};
        std::optional<bool> isActive {};
        std::optional<bool> isVisible {};
    };

    TimelineBranch() = default;
    explicit TimelineBranch(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const std::optional<QString>& parentBranchId() const { return m.parentBranchId; }
    int64_t branchPoint() const { return m.branchPoint; }
    const std::vector<int64_t>& frameIndices() const { return m.frameIndices; }
    const std::optional<int64_t>& color() const { return m.color; }
    const DateTime& createdAt() const { return m.createdAt; }
    bool isActive() const { return m.isActive; }
    bool isVisible() const { return m.isVisible; }

    TimelineBranch copyWith(const Changes& changes) const;

    Json toJson() const;
    static TimelineBranch fromJson(const Json& json);

    friend bool operator==(const TimelineBranch&, const TimelineBranch&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

using TimelineBranchMap = OrderedMap<QString, TimelineBranch>;

// Branches by id to a JSON object under the same keys and back; keys are not checked against
// the branches' ids.
struct TimelineBranchMapConverter {
    static Json toJson(const TimelineBranchMap& branches);
    static TimelineBranchMap fromJson(const Json& json);
};

} // namespace velmora
