#pragma once

#include "data/models/enum_names.h"
#include "data/models/field_configuration.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/object_state.h"
#include "data/models/shared_value.h"
#include "data/models/strategy_object.h"
#include "data/models/timeline_frame.h"

#include "core/copy_arg.h"
#include "core/date_time.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// Classifications registered with the box store; no template field holds them (a template's
// category is the free text of its metadata).
enum class TemplateCategory { scrum, lineout, attacking, defending, general };
enum class TemplateDifficulty { beginner, intermediate, advanced, expert };

template<> struct EnumInfo<TemplateCategory> {
    static constexpr const char* typeName = "TemplateCategory";
    static constexpr std::array<const char*, 5> names
        = { "scrum", "lineout", "attacking", "defending", "general" };
};

template<> struct EnumInfo<TemplateDifficulty> {
    static constexpr const char* typeName = "TemplateDifficulty";
    static constexpr std::array<const char*, 4> names
        = { "beginner", "intermediate", "advanced", "expert" };
};

// The classification facts of a template. It has no copyWith: a changed block is built whole.
class TemplateMetadata {
public:
    struct Fields {
        QString category = QStringLiteral("General");
        QStringList tags {};
        QString description {};
        int64_t usageCount = 0;
        std::optional<DateTime> lastUsed {};
        double averageRating = 5.0;
        int64_t ratingCount = 0;
        JsonMap additionalInfo {};
    };

    TemplateMetadata() = default;
    explicit TemplateMetadata(Fields fields)
        : m(std::move(fields))
    {
    }

    // "General", the description and tags, no use and a 5.0 rating from no ratings.
    static TemplateMetadata createDefault(QString description, QStringList tags);

    const QString& category() const { return m.category; }
    const QStringList& tags() const { return m.tags; }
    const QString& description() const { return m.description; }
    int64_t usageCount() const { return m.usageCount; }
    const std::optional<DateTime>& lastUsed() const { return m.lastUsed; }
    double averageRating() const { return m.averageRating; }
    int64_t ratingCount() const { return m.ratingCount; }
    const JsonMap& additionalInfo() const { return m.additionalInfo; }

    // Every field has a default, so reading fails only on a value of the wrong kind.
    Json toJson() const;
    static TemplateMetadata fromJson(const Json& json);

    friend bool operator==(const TemplateMetadata& a, const TemplateMetadata& b);
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A reusable starting layout for a play: field, objects with their initial states, optional
// keyframes and classification facts.
class Template {
public:
    static constexpr std::size_t maxObjects = 100;

    struct Fields {
        QString id {};
        QString name {};
        FieldConfiguration fieldConfiguration {};
        Shared<StrategyObjectMap> objects {};
        Shared<ObjectStateMap> initialStates {};
        TemplateMetadata metadata {};
        DateTime createdAt {};
        std::optional<DateTime> modifiedAt {};
        int64_t version = 1;
        Shared<std::vector<TimelineFrame>> frames {};
        std::optional<QString> thumbnailPath {};
        std::optional<QString> groupId {};
        QString description {};
        QString activityId = QStringLiteral("rugby");
        std::optional<QString> checksum {};
        std::optional<QString> lastModifiedByDevice {};
        std::optional<DateTime> deletedAt {};
        std::optional<QString> ownerUserId {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        std::optional<FieldConfiguration> fieldConfiguration {};
        std::optional<StrategyObjectMap> objects {};
        std::optional<ObjectStateMap> initialStates {};
        std::optional<TemplateMetadata> metadata {};
        std::optional<DateTime> createdAt {};
        CopyArg<DateTime> modifiedAt {};
        std::optional<int64_t> version {};
        std::optional<std::vector<TimelineFrame>> frames {};
        CopyArg<QString> thumbnailPath {};
        CopyArg<QString> groupId {};
        std::optional<QString> description {};
        std::optional<QString> activityId {};
        CopyArg<QString> checksum {};
        CopyArg<QString> lastModifiedByDevice {};
        CopyArg<DateTime> deletedAt {};
        CopyArg<QString> ownerUserId {};
    };

    Template() = default;
    explicit Template(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const FieldConfiguration& fieldConfiguration() const { return m.fieldConfiguration; }
    const StrategyObjectMap& objects() const { return *m.objects; }
    const ObjectStateMap& initialStates() const { return *m.initialStates; }
    const TemplateMetadata& metadata() const { return m.metadata; }
    const DateTime& createdAt() const { return m.createdAt; }
    const std::optional<DateTime>& modifiedAt() const { return m.modifiedAt; }
    int64_t version() const { return m.version; }
    const std::vector<TimelineFrame>& frames() const { return *m.frames; }
    const std::optional<QString>& thumbnailPath() const { return m.thumbnailPath; }
    const std::optional<QString>& groupId() const { return m.groupId; }
    const QString& description() const { return m.description; }
    const QString& activityId() const { return m.activityId; }
    const std::optional<QString>& checksum() const { return m.checksum; }
    const std::optional<QString>& lastModifiedByDevice() const { return m.lastModifiedByDevice; }
    const std::optional<DateTime>& deletedAt() const { return m.deletedAt; }
    const std::optional<QString>& ownerUserId() const { return m.ownerUserId; }

    // A non-empty name, at most 100 objects, a field with positive length, width and grid
    // spacing, and an initial state for every object. Frames are not checked.
    bool isValid() const;

    Template copyWith(Changes changes) const;

    // All 18 keys in field order, null for absent optional values.
    Json toJson() const;
    static Template fromJson(const Json& json);

    friend bool operator==(const Template&, const Template&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
