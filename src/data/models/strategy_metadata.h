#pragma once

#include "data/models/json_fwd.h"
#include "data/models/json_map.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

class Strategy;

// The library's summary entry of one play (or template): what lists show, filter and sort by.
class StrategyMetadata {
public:
    struct Fields {
        QString id {};
        QString name {};
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        JsonMap metadata {};
        int64_t objectCount = 0;
        int64_t frameCount = 0; // all branches together
        int64_t visibilityPresetsCount = 0;
        bool hasVideoReference = false;
        QString activityId = QStringLiteral("rugby");
        std::optional<QString> groupId {};
        std::optional<DateTime> deletedAt {};
        std::optional<QString> ownerUserId {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<JsonMap> metadata {};
        std::optional<int64_t> objectCount {};
        std::optional<int64_t> frameCount {};
        std::optional<int64_t> visibilityPresetsCount {};
        std::optional<bool> hasVideoReference {};
        std::optional<QString> activityId {};
        CopyArg<QString> groupId {};
        CopyArg<DateTime> deletedAt {};
        CopyArg<QString> ownerUserId {};
    };

    StrategyMetadata() = default;
    explicit StrategyMetadata(Fields fields)
        : m(std::move(fields))
    {
    }

    // The entry of a play: its identity, times, metadata, sport, folder and owner, and the
    // counts of its objects, keyframes and presets.
    static StrategyMetadata fromStrategy(const Strategy& strategy);

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    const JsonMap& metadata() const { return m.metadata; }
    int64_t objectCount() const { return m.objectCount; }
    int64_t frameCount() const { return m.frameCount; }
    int64_t visibilityPresetsCount() const { return m.visibilityPresetsCount; }
    bool hasVideoReference() const { return m.hasVideoReference; }
    const QString& activityId() const { return m.activityId; }
    const std::optional<QString>& groupId() const { return m.groupId; }
    const std::optional<DateTime>& deletedAt() const { return m.deletedAt; }
    const std::optional<QString>& ownerUserId() const { return m.ownerUserId; }

    StrategyMetadata copyWith(const Changes& changes) const;

    Json toJson() const;
    static StrategyMetadata fromJson(const Json& json);

    friend bool operator==(const StrategyMetadata&, const StrategyMetadata&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
