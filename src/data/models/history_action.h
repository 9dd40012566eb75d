#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"
#include "data/models/position.h"
#include "data/models/trajectory.h"

#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

class ObjectState;
class StrategyObject;

// The kinds of undoable edits, in stored order.
enum class HistoryActionType {
    objectMove,
    objectCreate,
    objectDelete,
    objectModify,
    frameAdd,
    frameDelete,
    frameReorder,
    magnetismLinkCreate,
    magnetismLinkRemove,
    magnetismLinkModify,
    magnetismPass,
    branchCreate,
    branchDelete,
    branchSwitch,
    frameSwitch,
    trajectoryClear,
    frameDurationChange,
    videoReferenceChange,
};

template<> struct EnumInfo<HistoryActionType> {
    static constexpr const char* typeName = "HistoryActionType";
    static constexpr std::array<const char*, 18> names
        = { "objectMove", "objectCreate", "objectDelete", "objectModify", "frameAdd", "frameDelete",
              "frameReorder", "magnetismLinkCreate", "magnetismLinkRemove", "magnetismLinkModify",
              "magnetismPass", "branchCreate", "branchDelete", "branchSwitch", "frameSwitch",
              "trajectoryClear", "frameDurationChange", "videoReferenceChange" };
};

// One undoable editing step: what was done (actionData, what redo applies), what undo restores
// (previousState), its kind, when it happened and a short English description.
class HistoryAction {
public:
    struct Fields {
        QString id {};
        HistoryActionType type = HistoryActionType::objectMove;
        DateTime timestamp {};
        JsonMap actionData {};
        JsonMap previousState {};
        QString description {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    // The ball-to-player offset of a link (ball position minus player position).
    struct LinkOffset {
        double dx = 0.0;
        double dy = 0.0;
    };
    // A ball-to-player link as the magnetism factories record it; linkType is the index of the
    // link kind (possession, support, tracking, custom).
    struct Link {
        int64_t linkType = 0;
        double offsetX = 0.0;
        double offsetY = 0.0;
        double strength = 0.0;
    };

    struct ObjectMoveArgs {
        QString objectId {};
        Position fromPosition {};
        Position toPosition {};
        std::optional<double> fromRotation {};
        std::optional<double> toRotation {};
        std::optional<Trajectory> fromTrajectoryIn {};
        std::optional<Trajectory> toTrajectoryIn {};
        std::optional<JsonMap> fromCustomProperties {};
        std::optional<JsonMap> toCustomProperties {};
        std::optional<int64_t> frameNumber {};
        std::optional<QString> branchId {};
        std::optional<LinkOffset> oldLinkOffset {};
        std::optional<LinkOffset> newLinkOffset {};
    };
    struct MagnetismPassArgs {
        QString ballId {};
        QString fromPlayerId {};
        QString toPlayerId {};
        int64_t linkType = 0;
        double fromOffsetX = 0.0;
        double fromOffsetY = 0.0;
        double fromStrength = 0.0;
        double toOffsetX = 0.0;
        double toOffsetY = 0.0;
        double toStrength = 0.0;
        Position originalBallPosition {};
        Position finalBallPosition {};
    };
    struct MagnetismLinkRemoveArgs {
        QString ballId {};
        QString playerId {};
        Link link {};
        std::optional<double> ballRotation {};
        std::optional<Trajectory> trajectoryIn {};
    };
    struct TrajectoryClearArgs {
        QString objectId {};
        QString branchId {};
        std::optional<int64_t> frameNumber {};
        std::optional<Trajectory> previousTrajectory {};
    };

    HistoryAction() = default;
    explicit HistoryAction(Fields fields)
        : m(std::move(fields))
    {
    }
    HistoryAction(QString id, HistoryActionType type, DateTime timestamp, JsonMap actionData,
        JsonMap previousState, QString description = {});

    // The named factories: id = the current epoch milliseconds as decimal digits, timestamp =
    // the current local time, maps keyed as the undo history reads them.
    static HistoryAction objectMove(const ObjectMoveArgs& args);
    static HistoryAction objectDelete(const StrategyObject& object, const ObjectState& lastState);
    static HistoryAction objectModify(const QString& objectId, const JsonMap& oldProperties,
        const JsonMap& newProperties, const QString& description);
    static HistoryAction magnetismPass(const MagnetismPassArgs& args);
    static HistoryAction magnetismLinkCreate(
        const QString& ballId, const QString& playerId, const Link& link);
    // Used for a link whose player stays the same.
    static HistoryAction magnetismLinkModify(const QString& ballId, const QString& playerId,
        const Link& newLink, const Link& previousLink);
    static HistoryAction magnetismLinkRemove(const MagnetismLinkRemoveArgs& args);
    static HistoryAction trajectoryClear(const TrajectoryClearArgs& args);
    // Any other action, with the maps as the caller built them.
    static HistoryAction stampedNow(
        HistoryActionType type, JsonMap actionData, JsonMap previousState, QString description);

    const QString& id() const { return m.id; }
    HistoryActionType type() const { return m.type; }
    const DateTime& timestamp() const { return m.timestamp; }
    const JsonMap& actionData() const { return m.actionData; }
    const JsonMap& previousState() const { return m.previousState; }
    const QString& description() const { return m.description; }

    // An unknown or missing "type" throws ArgumentError listing the supported names; other
    // missing or mistyped keys throw FormatError.
    Json toJson() const;
    static HistoryAction fromJson(const Json& json);

    friend bool operator==(const HistoryAction&, const HistoryAction&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
