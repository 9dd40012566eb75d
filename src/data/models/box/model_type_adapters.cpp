#include "data/models/box/model_type_adapters.h"

#include "data/models/box/box_json.h"
#include "data/models/box/internal/record_fields.h"
#include "data/models/field_configuration.h"
#include "data/models/history_action.h"
#include "data/models/object_state.h"
#include "data/models/position.h"
#include "data/models/strategy.h"
#include "data/models/strategy_group.h"
#include "data/models/strategy_object.h"
#include "data/models/strategy_template.h"
#include "data/models/timeline_branch.h"
#include "data/models/timeline_frame.h"
#include "data/models/trajectory.h"
#include "data/models/video_reference.h"
#include "data/models/visibility_preset.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/binary/binary_reader.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "box_store/registry/object_fields.h"
#include "core/color.h"
#include "core/numbers.h"
#include "core/platform_errors.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace velmora {

using box_store::BinaryReader;
using box_store::BinaryWriter;
using box_store::BoxMap;
using box_store::BoxObjectFields;
using box_store::BoxValue;
using box_store::TypeAdapter;

namespace {

using namespace box_form;

BoxValue boolMap(const VisibilityMap& items)
{
    BoxMap map;
    for (const auto& [key, item] : items)
        map.set(BoxValue(key), BoxValue(item));
    return BoxValue::map(std::move(map));
}

VisibilityMap toBoolMap(const BoxValue& value, int index)
{
    VisibilityMap items;
    for (const auto& [key, element] : toMap(value, index).entries()) {
        if (key.kind() != BoxValue::Kind::String || element.kind() != BoxValue::Kind::Bool)
            kindError(index, "a map of texts to booleans");
        items.set(key.toString(), element.toBool());
    }
    return items;
}

// ---- the record adapters ----

class PositionAdapter : public TypeAdapter<Position> {
public:
    PositionAdapter()
        : TypeAdapter(ModelTypeIds::position)
    {
    }
    QString name() const override { return QStringLiteral("PositionAdapter"); }
    Position readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return Position(f.number(0), f.number(1));
    }
    void writeObject(BinaryWriter& writer, const Position& v) const override
    {
        writeFields(writer, { { 0, v.x() }, { 1, v.y() } });
    }
};

class ObjectStateAdapter : public TypeAdapter<ObjectState> {
public:
    ObjectStateAdapter()
        : TypeAdapter(ModelTypeIds::objectState)
    {
    }
    QString name() const override { return QStringLiteral("ObjectStateAdapter"); }
    ObjectState readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        std::optional<Trajectory> trajectory;
        // The trajectory has no type id of its own; it is kept in its JSON map form.
        if (f.has(5))
            trajectory = TrajectoryConverter::fromJson(boxValueToJson(f[5]));
        return ObjectState({
            .position = f.object<Position>(0, "a position"),
            .rotation = f.numberOr(1, 0.0),
            .isVisible = f.boolOr(2, true),
            .scale = f.numberOr(3, 1.0),
            .customProperties = f.jsonMapOr(4),
            .trajectoryIn = std::move(trajectory),
        });
    }
    void writeObject(BinaryWriter& writer, const ObjectState& v) const override
    {
        writeFields(writer,
            { { 0, BoxValue::object(v.position()) }, { 1, v.rotation() }, { 2, v.isVisible() },
                { 3, v.scale() }, { 4, jsonMap(v.customProperties()) },
                { 5,
                    v.trajectoryIn() ? jsonToBoxValue(v.trajectoryIn()->toJson()) : BoxValue() } });
    }
};

class StrategyObjectAdapter : public TypeAdapter<StrategyObject> {
public:
    StrategyObjectAdapter()
        : TypeAdapter(ModelTypeIds::strategyObject)
    {
    }
    QString name() const override { return QStringLiteral("StrategyObjectAdapter"); }
    StrategyObject readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return StrategyObject({
            .id = f.text(0),
            .name = f.text(1),
            .type = f.object<StrategyObjectType>(2, "an object kind"),
            .color = f.color(3),
            .properties = f.jsonMapOr(4),
            .createdAt = f.date(5),
            .modifiedAt = f.optionalDate(6),
            .isGloballyVisible = f.boolOr(7, true),
        });
    }
    void writeObject(BinaryWriter& writer, const StrategyObject& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, BoxValue::object(v.type()) },
                { 3, color(v.color()) }, { 4, jsonMap(v.properties()) }, { 5, date(v.createdAt()) },
                { 6, date(v.modifiedAt()) }, { 7, v.isGloballyVisible() } });
    }
};

class HistoryActionAdapter : public TypeAdapter<HistoryAction> {
public:
    HistoryActionAdapter()
        : TypeAdapter(ModelTypeIds::historyAction)
    {
    }
    QString name() const override { return QStringLiteral("HistoryActionAdapter"); }
    HistoryAction readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return HistoryAction({
            .id = f.text(0),
            .type = f.object<HistoryActionType>(1, "a history action kind"),
            .timestamp = f.date(2),
            .actionData = f.jsonMap(3),
            .previousState = f.jsonMap(4),
            .description = f.textOr(5, {}),
        });
    }
    void writeObject(BinaryWriter& writer, const HistoryAction& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, BoxValue::object(v.type()) }, { 2, date(v.timestamp()) },
                { 3, jsonMap(v.actionData()) }, { 4, jsonMap(v.previousState()) },
                { 5, v.description() } });
    }
};

class TimelineFrameAdapter : public TypeAdapter<TimelineFrame> {
public:
    TimelineFrameAdapter()
        : TypeAdapter(ModelTypeIds::timelineFrame)
    {
    }
    QString name() const override { return QStringLiteral("TimelineFrameAdapter"); }
    TimelineFrame readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        const char* actions = "a list of history actions";
        return TimelineFrame({
            .frameNumber = f.integer(0),
            .objectStates = toRecordMap<ObjectState>(f.required(1), 1, "a map of object states"),
            .undoStack
            = f.has(2) ? toRecords<HistoryAction>(f[2], 2, actions) : std::vector<HistoryAction>(),
            .redoStack
            = f.has(3) ? toRecords<HistoryAction>(f[3], 3, actions) : std::vector<HistoryAction>(),
            .createdAt = f.date(4),
            .modifiedAt = f.optionalDate(5),
            .duration = f.integerOr(6, TimelineFrame::defaultDuration),
            .branchId = f.optionalText(7),
            .magnetismLinks = f.jsonMapOr(8),
        });
    }
    void writeObject(BinaryWriter& writer, const TimelineFrame& v) const override
    {
        writeFields(writer,
            { { 0, v.frameNumber() }, { 1, recordMap(v.objectStates()) },
                { 2, records(v.undoStack()) }, { 3, records(v.redoStack()) },
                { 4, date(v.createdAt()) }, { 5, date(v.modifiedAt()) }, { 6, v.duration() },
                { 7, text(v.branchId()) }, { 8, jsonMap(v.magnetismLinks()) } });
    }
};

class FieldConfigurationAdapter : public TypeAdapter<FieldConfiguration> {
public:
    FieldConfigurationAdapter()
        : TypeAdapter(ModelTypeIds::fieldConfiguration)
    {
    }
    QString name() const override { return QStringLiteral("FieldConfigurationAdapter"); }
    FieldConfiguration readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return FieldConfiguration({
            .fieldType = f.object<FieldType>(0, "a field type"),
            .length = f.number(1),
            .width = f.number(2),
            .pixelsPerMeter = f.numberOr(9, 20.0),
            .fieldColor = f.colorOr(3, FieldConfiguration::defaultFieldColor),
            .markingColor = f.colorOr(4, FieldConfiguration::defaultMarkingColor),
            .canvasBackgroundColor = f.colorOr(8, FieldConfiguration::defaultCanvasBackgroundColor),
            .showGridLines = f.boolOr(5, true),
            .gridSpacing = f.numberOr(6, 5.0),
            .sportSpecificProperties = f.jsonMapOr(7),
        });
    }
    void writeObject(BinaryWriter& writer, const FieldConfiguration& v) const override
    {
        writeFields(writer,
            { { 0, BoxValue::object(v.fieldType()) }, { 1, v.length() }, { 2, v.width() },
                { 3, color(v.fieldColor()) }, { 4, color(v.markingColor()) },
                { 5, v.showGridLines() }, { 6, v.gridSpacing() },
                { 7, jsonMap(v.sportSpecificProperties()) },
                { 8, color(v.canvasBackgroundColor()) }, { 9, v.pixelsPerMeter() } });
    }
};

class TimelineBranchAdapter : public TypeAdapter<TimelineBranch> {
public:
    TimelineBranchAdapter()
        : TypeAdapter(ModelTypeIds::timelineBranch)
    {
    }
    QString name() const override { return QStringLiteral("TimelineBranchAdapter"); }
    TimelineBranch readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return TimelineBranch({
            .id = f.text(0),
            .name = f.text(1),
            .parentBranchId = f.optionalText(2),
            .branchPoint = f.integer(3),
            .frameIndices = f.integersOr(4),
            .color = f.optionalColor(5),
            .createdAt = f.date(6),
            .isActive = f.boolOr(7, true),
            .isVisible = f.boolOr(8, true),
        });
    }
    void writeObject(BinaryWriter& writer, const TimelineBranch& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, text(v.parentBranchId()) },
                { 3, v.branchPoint() }, { 4, BoxValue::intList(v.frameIndices()) },
                { 5, color(v.color()) }, { 6, date(v.createdAt()) }, { 7, v.isActive() },
                { 8, v.isVisible() } });
    }
};

class VisibilityPresetAdapter : public TypeAdapter<VisibilityPreset> {
public:
    VisibilityPresetAdapter()
        : TypeAdapter(ModelTypeIds::visibilityPreset)
    {
    }
    QString name() const override { return QStringLiteral("VisibilityPresetAdapter"); }
    VisibilityPreset readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return VisibilityPreset({
            .id = f.text(0),
            .name = f.text(1),
            .description = f.textOr(2, {}),
            .visibilityMap = toBoolMap(f.required(3), 3),
            .tags = f.textsOr(4),
            .createdAt = f.date(5),
            .branchVisibilityMap = f.has(6) ? toBoolMap(f[6], 6) : VisibilityMap(),
        });
    }
    void writeObject(BinaryWriter& writer, const VisibilityPreset& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, v.description() },
                { 3, boolMap(v.visibilityMap()) }, { 4, BoxValue::stringList(v.tags()) },
                { 5, date(v.createdAt()) }, { 6, boolMap(v.branchVisibilityMap()) } });
    }
};

class VideoTimestampAdapter : public TypeAdapter<VideoTimestamp> {
public:
    VideoTimestampAdapter()
        : TypeAdapter(ModelTypeIds::videoTimestamp)
    {
    }
    QString name() const override { return QStringLiteral("VideoTimestampAdapter"); }
    VideoTimestamp readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return VideoTimestamp({
            .videoPositionMs = f.integer(0),
            .frameIndex = f.integer(1),
            .label = f.optionalText(2),
            .branchId = f.optionalText(3),
        });
    }
    void writeObject(BinaryWriter& writer, const VideoTimestamp& v) const override
    {
        writeFields(writer,
            { { 0, v.videoPositionMs() }, { 1, v.frameIndex() }, { 2, text(v.label()) },
                { 3, text(v.branchId()) } });
    }
};

class VideoReferenceAdapter : public TypeAdapter<VideoReference> {
public:
    VideoReferenceAdapter()
        : TypeAdapter(ModelTypeIds::videoReference)
    {
    }
    QString name() const override { return QStringLiteral("VideoReferenceAdapter"); }
    VideoReference readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return VideoReference({
            .url = f.text(0),
            .videoId = f.text(1),
            .trimStartMs = f.optionalInteger(2),
            .trimEndMs = f.optionalInteger(3),
            .timestamps = f.has(4) ? toRecords<VideoTimestamp>(f[4], 4, "a list of anchors")
                                   : std::vector<VideoTimestamp>(),
            .syncPace = f.boolOr(5, false),
        });
    }
    void writeObject(BinaryWriter& writer, const VideoReference& v) const override
    {
        writeFields(writer,
            { { 0, v.url() }, { 1, v.videoId() }, { 2, integer(v.trimStartMs()) },
                { 3, integer(v.trimEndMs()) }, { 4, records(v.timestamps()) },
                { 5, v.syncPace() } });
    }
};

class StrategyAdapter : public TypeAdapter<Strategy> {
public:
    StrategyAdapter()
        : TypeAdapter(ModelTypeIds::strategy)
    {
    }
    QString name() const override { return QStringLiteral("StrategyAdapter"); }
    Strategy readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return Strategy({
            .id = f.text(0),
            .name = f.text(1),
            .fieldConfiguration = f.object<FieldConfiguration>(2, "a field configuration"),
            .objects = toRecordMap<StrategyObject>(f.required(3), 3, "a map of objects"),
            .frames = toRecords<TimelineFrame>(f.required(4), 4, "a list of frames"),
            .createdAt = f.date(5),
            .modifiedAt = f.optionalDate(6),
            .description = f.textOr(7, {}),
            .tags = f.textsOr(8),
            .metadata = f.jsonMapOr(9),
            .version = f.integerOr(10, 1),
            .branches = f.has(11) ? toRecordMap<TimelineBranch>(f[11], 11, "a map of branches")
                                  : TimelineBranchMap(),
            .visibilityPresets = f.has(12)
                ? toRecordMap<VisibilityPreset>(f[12], 12, "a map of presets")
                : VisibilityPresetMap(),
            .activePresetId = f.optionalText(13),
            .activityId = f.textOr(14, QStringLiteral("rugby")),
            .checksum = f.optionalText(15),
            .lastModifiedByDevice = f.optionalText(16),
            .deletedAt = f.optionalDate(17),
            .groupId = f.optionalText(18),
            .videoReference = f.optionalObject<VideoReference>(19, "a video reference"),
            .ownerUserId = f.optionalText(20),
        });
    }
    void writeObject(BinaryWriter& writer, const Strategy& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, BoxValue::object(v.fieldConfiguration()) },
                { 3, recordMap(v.objects()) }, { 4, records(v.frames()) },
                { 5, date(v.createdAt()) }, { 6, date(v.modifiedAt()) }, { 7, v.description() },
                { 8, BoxValue::stringList(v.tags()) }, { 9, jsonMap(v.metadata()) },
                { 10, v.version() }, { 11, recordMap(v.branches()) },
                { 12, recordMap(v.visibilityPresets()) }, { 13, text(v.activePresetId()) },
                { 14, v.activityId() }, { 15, text(v.checksum()) },
                { 16, text(v.lastModifiedByDevice()) }, { 17, date(v.deletedAt()) },
                { 18, text(v.groupId()) },
                { 19, v.videoReference() ? BoxValue::object(*v.videoReference()) : BoxValue() },
                { 20, text(v.ownerUserId()) } });
    }
};

class TemplateMetadataAdapter : public TypeAdapter<TemplateMetadata> {
public:
    TemplateMetadataAdapter()
        : TypeAdapter(ModelTypeIds::templateMetadata)
    {
    }
    QString name() const override { return QStringLiteral("TemplateMetadataAdapter"); }
    TemplateMetadata readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return TemplateMetadata({
            .category = f.textOr(0, QStringLiteral("General")),
            .tags = f.textsOr(1),
            .description = f.textOr(2, {}),
            .usageCount = f.integerOr(3, 0),
            .lastUsed = f.optionalDate(4),
            .averageRating = f.numberOr(5, 5.0),
            .ratingCount = f.integerOr(6, 0),
            .additionalInfo = f.jsonMapOr(7),
        });
    }
    void writeObject(BinaryWriter& writer, const TemplateMetadata& v) const override
    {
        writeFields(writer,
            { { 0, v.category() }, { 1, BoxValue::stringList(v.tags()) }, { 2, v.description() },
                { 3, v.usageCount() }, { 4, date(v.lastUsed()) }, { 5, v.averageRating() },
                { 6, v.ratingCount() }, { 7, jsonMap(v.additionalInfo()) } });
    }
};

class TemplateAdapter : public TypeAdapter<Template> {
public:
    TemplateAdapter()
        : TypeAdapter(ModelTypeIds::strategyTemplate)
    {
    }
    QString name() const override { return QStringLiteral("TemplateAdapter"); }
    Template readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return Template({
            .id = f.text(0),
            .name = f.text(1),
            .fieldConfiguration = f.object<FieldConfiguration>(2, "a field configuration"),
            .objects = toRecordMap<StrategyObject>(f.required(3), 3, "a map of objects"),
            .initialStates = toRecordMap<ObjectState>(f.required(4), 4, "a map of states"),
            .metadata = f.object<TemplateMetadata>(5, "template metadata"),
            .createdAt = f.date(6),
            .modifiedAt = f.optionalDate(7),
            .version = f.integerOr(8, 1),
            .frames = f.has(9) ? toRecords<TimelineFrame>(f[9], 9, "a list of frames")
                               : std::vector<TimelineFrame>(),
            .thumbnailPath = f.optionalText(10),
            .groupId = f.optionalText(11),
            .description = f.textOr(12, {}),
            .activityId = f.textOr(13, QStringLiteral("rugby")),
            .checksum = f.optionalText(14),
            .lastModifiedByDevice = f.optionalText(15),
            .deletedAt = f.optionalDate(16),
            .ownerUserId = f.optionalText(17),
        });
    }
    void writeObject(BinaryWriter& writer, const Template& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, BoxValue::object(v.fieldConfiguration()) },
                { 3, recordMap(v.objects()) }, { 4, recordMap(v.initialStates()) },
                { 5, BoxValue::object(v.metadata()) }, { 6, date(v.createdAt()) },
                { 7, date(v.modifiedAt()) }, { 8, v.version() }, { 9, records(v.frames()) },
                { 10, text(v.thumbnailPath()) }, { 11, text(v.groupId()) }, { 12, v.description() },
                { 13, v.activityId() }, { 14, text(v.checksum()) },
                { 15, text(v.lastModifiedByDevice()) }, { 16, date(v.deletedAt()) },
                { 17, text(v.ownerUserId()) } });
    }
};

// Both kinds of folder share one layout; index 5 is never written and ignored on reading.
template<typename G> class GroupAdapter : public TypeAdapter<G> {
public:
    GroupAdapter(int typeId, QString name)
        : TypeAdapter<G>(typeId)
        , m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    G readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        return G({
            .id = f.text(0),
            .name = f.text(1),
            .description = f.textOr(2, {}),
            .color = f.optionalColor(3),
            .childGroupIds = f.textsOr(4),
            .parentGroupId = f.optionalText(6),
            .createdAt = f.date(7),
            .modifiedAt = f.optionalDate(8),
            .sortOrder = f.integerOr(9, 0),
            .isExpanded = f.boolOr(10, true),
            .version = f.integerOr(11, 1),
            .checksum = f.optionalText(12),
            .lastModifiedByDevice = f.optionalText(13),
            .userRole = f.textOr(14, QStringLiteral("coach")),
            .ownerUserId = f.optionalText(15),
        });
    }
    void writeObject(BinaryWriter& writer, const G& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.name() }, { 2, v.description() }, { 3, color(v.color()) },
                { 4, BoxValue::stringList(v.childGroupIds()) }, { 6, text(v.parentGroupId()) },
                { 7, date(v.createdAt()) }, { 8, date(v.modifiedAt()) }, { 9, v.sortOrder() },
                { 10, v.isExpanded() }, { 11, v.version() }, { 12, text(v.checksum()) },
                { 13, text(v.lastModifiedByDevice()) }, { 14, v.userRole() },
                { 15, text(v.ownerUserId()) } });
    }

private:
    QString m_name;
};

// The model's own colour form: the 32-bit ARGB value in 4 little-endian bytes. It reads colours
// stored under its id; while the engine's colour adapter is registered first, that one writes.
class ArgbColorAdapter : public TypeAdapter<Color> {
public:
    ArgbColorAdapter()
        : TypeAdapter(ModelTypeIds::color)
    {
    }
    QString name() const override { return QStringLiteral("ColorAdapter"); }
    Color readObject(BinaryReader& reader) const override
    {
        return Color::fromArgb(static_cast<int64_t>(reader.readUint32()));
    }
    void writeObject(BinaryWriter& writer, const Color& v) const override
    {
        writer.writeUint32(v.toArgb() & 0xFFFFFFFFLL);
    }
};

} // namespace

void ModelTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void ModelTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    using box_form::AdapterRow;
    std::vector<AdapterRow> table = {
        { ModelTypeIds::color, [] { return std::make_shared<ArgbColorAdapter>(); }, true },
        { ModelTypeIds::position, [] { return std::make_shared<PositionAdapter>(); } },
        { ModelTypeIds::objectState, [] { return std::make_shared<ObjectStateAdapter>(); } },
        { ModelTypeIds::strategyObject, [] { return std::make_shared<StrategyObjectAdapter>(); } },
        { ModelTypeIds::strategyObjectType,
            named<NamedEnumAdapter<StrategyObjectType>>(
                ModelTypeIds::strategyObjectType, "StrategyObjectTypeAdapter") },
        { ModelTypeIds::historyAction, [] { return std::make_shared<HistoryActionAdapter>(); } },
        { ModelTypeIds::historyActionType,
            named<NamedEnumAdapter<HistoryActionType>>(
                ModelTypeIds::historyActionType, "HistoryActionTypeAdapter") },
        { ModelTypeIds::timelineFrame, [] { return std::make_shared<TimelineFrameAdapter>(); } },
        { ModelTypeIds::fieldConfiguration,
            [] { return std::make_shared<FieldConfigurationAdapter>(); } },
        { ModelTypeIds::fieldType,
            named<NamedEnumAdapter<FieldType>>(ModelTypeIds::fieldType, "FieldTypeAdapter") },
        { ModelTypeIds::strategy, [] { return std::make_shared<StrategyAdapter>(); } },
        { ModelTypeIds::templateMetadata,
            [] { return std::make_shared<TemplateMetadataAdapter>(); } },
        { ModelTypeIds::strategyTemplate, [] { return std::make_shared<TemplateAdapter>(); } },
        { ModelTypeIds::templateCategory,
            named<NamedEnumAdapter<TemplateCategory>>(
                ModelTypeIds::templateCategory, "TemplateCategoryAdapter") },
        { ModelTypeIds::templateDifficulty,
            named<NamedEnumAdapter<TemplateDifficulty>>(
                ModelTypeIds::templateDifficulty, "TemplateDifficultyAdapter") },
        { ModelTypeIds::timelineBranch, [] { return std::make_shared<TimelineBranchAdapter>(); } },
        { ModelTypeIds::visibilityPreset,
            [] { return std::make_shared<VisibilityPresetAdapter>(); } },
        { ModelTypeIds::templateGroup,
            named<GroupAdapter<TemplateGroup>>(
                ModelTypeIds::templateGroup, "TemplateGroupAdapter") },
        { ModelTypeIds::strategyGroup,
            named<GroupAdapter<StrategyGroup>>(
                ModelTypeIds::strategyGroup, "StrategyGroupAdapter") },
    };
    // Other subsystems' records share this registration; their rows come between the
    // folders and the video reference.
    for (auto rows : { box_form::shareAdapterRows(), box_form::communityAdapterRows() })
        table.insert(table.end(), rows.begin(), rows.end());
    table.push_back(
        { ModelTypeIds::videoTimestamp, [] { return std::make_shared<VideoTimestampAdapter>(); } });
    table.push_back(
        { ModelTypeIds::videoReference, [] { return std::make_shared<VideoReferenceAdapter>(); } });
    box_form::registerMissing(registry, table);
}

} // namespace velmora
