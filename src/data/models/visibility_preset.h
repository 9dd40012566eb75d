#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QHashFunctions> // std::hash<QString> for the maps keyed by id
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace velmora {

using VisibilityMap = OrderedMap<QString, bool>;

// A named set of object and branch visibilities that the user applies in one step.
class VisibilityPreset {
public:
    struct Fields {
        QString id {};
        QString name {};
        QString description {};
        VisibilityMap visibilityMap {}; // by object id
        QStringList tags {};
        DateTime createdAt {};
        VisibilityMap branchVisibilityMap {}; // by branch id

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<QString> description {};
        std::optional<VisibilityMap> visibilityMap {};
        std::optional<QStringList> tags {};
        std::optional<DateTime> createdAt {};
        std::optional<VisibilityMap> branchVisibilityMap {};
    };

    VisibilityPreset() = default;
    explicit VisibilityPreset(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& description() const { return m.description; }
    const VisibilityMap& visibilityMap() const { return m.visibilityMap; }
    const QStringList& tags() const { return m.tags; }
    const DateTime& createdAt() const { return m.createdAt; }
    const VisibilityMap& branchVisibilityMap() const { return m.branchVisibilityMap; }

    VisibilityPreset copyWith(const Changes& changes) const;

    // Every value of the two visibility maps must be a boolean on reading.
    Json toJson() const;
    static VisibilityPreset fromJson(const Json& json);

    friend bool operator==(const VisibilityPreset&, const VisibilityPreset&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

using VisibilityPresetMap = OrderedMap<QString, VisibilityPreset>;

struct VisibilityPresetMapConverter {
    static Json toJson(const VisibilityPresetMap& presets);
    static VisibilityPresetMap fromJson(const Json& json);
};

} // namespace velmora
