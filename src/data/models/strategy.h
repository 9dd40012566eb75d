#pragma once

#include "data/models/field_configuration.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/shared_value.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_branch.h"
#include "data/models/timeline_frame.h"
#include "data/models/video_reference.h"
#include "data/models/visibility_preset.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// The root record of a play: its field, objects, keyframes of every branch, branches,
// visibility presets, reference video and the bookkeeping of library, trash, folders and sync.
// An immutable value; copies share the large collections.
class Strategy {
public:
    static constexpr std::size_t maxFrames = 100;
    static constexpr std::size_t maxObjects = 100;

    struct Fields {
        QString id {};
        QString name {};
        FieldConfiguration fieldConfiguration {};
        Shared<StrategyObjectMap> objects {};
        Shared<std::vector<TimelineFrame>> frames {};
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        QString description {};
        QStringList tags {};
        JsonMap metadata {};
        int64_t version = 1;
        Shared<TimelineBranchMap> branches {};
        Shared<VisibilityPresetMap> visibilityPresets {};
        std::optional<QString> activePresetId {};
        QString activityId = QStringLiteral("rugby");
        std::optional<QString> checksum {};
        std::optional<QString> lastModifiedByDevice {};
        std::optional<DateTime> deletedAt {};
        std::optional<QString> groupId {};
        std::optional<VideoReference> videoReference {};
        std::optional<QString> ownerUserId {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<FieldConfiguration> fieldConfiguration {};
        std::optional<StrategyObjectMap> objects {};
        std::optional<std::vector<TimelineFrame>> frames {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<QString> description {};
        std::optional<QStringList> tags {};
        std::optional<JsonMap> metadata {};
        std::optional<int64_t> version {};
        std::optional<TimelineBranchMap> branches {};
        std::optional<VisibilityPresetMap> visibilityPresets {};
        CopyArg<QString> activePresetId {};
        std::optional<QString> activityId {};
        CopyArg<QString> checksum {};
        CopyArg<QString> lastModifiedByDevice {};
        CopyArg<DateTime> deletedAt {};
        CopyArg<QString> groupId {};
        CopyArg<VideoReference> videoReference {};
        CopyArg<QString> ownerUserId {};
    };

    Strategy() = default;
    explicit Strategy(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const FieldConfiguration& fieldConfiguration() const { return m.fieldConfiguration; }
    const StrategyObjectMap& objects() const { return *m.objects; }
    const std::vector<TimelineFrame>& frames() const { return *m.frames; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    const QString& description() const { return m.description; }
    const QStringList& tags() const { return m.tags; }
    const JsonMap& metadata() const { return m.metadata; }
    int64_t version() const { return m.version; }
    const TimelineBranchMap& branches() const { return *m.branches; }
    const VisibilityPresetMap& visibilityPresets() const { return *m.visibilityPresets; }
    const std::optional<QString>& activePresetId() const { return m.activePresetId; }
    const QString& activityId() const { return m.activityId; }
    const std::optional<QString>& checksum() const { return m.checksum; }
    const std::optional<QString>& lastModifiedByDevice() const { return m.lastModifiedByDevice; }
    const std::optional<DateTime>& deletedAt() const { return m.deletedAt; }
    const std::optional<QString>& groupId() const { return m.groupId; }
    const std::optional<VideoReference>& videoReference() const { return m.videoReference; }
    const std::optional<QString>& ownerUserId() const { return m.ownerUserId; }

    // A non-empty name, 1 to 100 keyframes, at most 100 objects and a field whose length, width
    // and grid spacing are positive.
    bool isValid() const;
    // "main" unless the main branch is recorded and hidden; then the first visible branch id in
    // UTF-16 order, or "main" when none is visible.
    QString visibleBranchId() const;
    // The object and branch visibilities of the preset applied and activePresetId set; the
    // record unchanged when there is no such preset.
    Strategy applyPreset(const QString& presetId) const;

    Strategy copyWith(Changes changes) const;

    // All 21 keys in field order, null for absent optional values.
    Json toJson() const;
    // Throws (FormatError, ArgumentError or RangeError) on a malformed map; no partial record.
    static Strategy fromJson(const Json& json);
    // The record, or nothing when the map holds no readable play. Never throws.
    static std::optional<Strategy> tryFromJson(const Json& json);

    friend bool operator==(const Strategy&, const Strategy&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
