#include "data/models/history_action.h"

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/platform_errors.h"

namespace velmora {

using namespace models_internal;

namespace {

Json offsetJson(const HistoryAction::LinkOffset& offset)
{
    return ObjectWriter(2).add("dx", offset.dx).add("dy", offset.dy).take();
}

HistoryAction stamped(HistoryActionType type, ObjectWriter& actionData, ObjectWriter& previousState,
    QString description)
{
    return HistoryAction::stampedNow(
        type, JsonMap(actionData.take()), JsonMap(previousState.take()), std::move(description));
}

void addLink(ObjectWriter& out, const QString& ballId, const QString& playerId,
    const HistoryAction::Link& link)
{
    out.add("ballId", jsonText(ballId))
        .add("playerId", jsonText(playerId))
        .add("linkType", link.linkType)
        .add("offsetX", link.offsetX)
        .add("offsetY", link.offsetY)
        .add("strength", link.strength);
}

QString onFrame(const std::optional<int64_t>& frameNumber)
{
    return frameNumber ? QStringLiteral(" on frame ") + QString::number(*frameNumber) : QString();
}

} // namespace

HistoryAction HistoryAction::stampedNow(
    HistoryActionType type, JsonMap actionData, JsonMap previousState, QString description)
{
    // Id and timestamp read the clock separately, as the history has always done.
    const QString id = QString::number(DateTime::now().millisecondsSinceEpoch());
    return HistoryAction(id, type, DateTime::now(), std::move(actionData), std::move(previousState),
        std::move(description));
}

HistoryAction::HistoryAction(QString id, HistoryActionType type, DateTime timestamp,
    JsonMap actionData, JsonMap previousState, QString description)
    : m { .id = std::move(id),
        .type = type,
        .timestamp = timestamp,
        .actionData = std::move(actionData),
        .previousState = std::move(previousState),
        .description = std::move(description) }
{
}

HistoryAction HistoryAction::objectMove(const ObjectMoveArgs& a)
{
    ObjectWriter data(8);
    ObjectWriter previous(8);
    data.add("objectId", jsonText(a.objectId)).add("toPosition", a.toPosition.toJson());
    previous.add("objectId", jsonText(a.objectId)).add("fromPosition", a.fromPosition.toJson());
    if (a.toCustomProperties && !a.toCustomProperties->isEmpty())
        data.add("toCustomProperties", a.toCustomProperties->json());
    if (a.fromCustomProperties && !a.fromCustomProperties->isEmpty())
        previous.add("fromCustomProperties", a.fromCustomProperties->json());
    if (a.frameNumber)
        data.add("frameNumber", *a.frameNumber);
    if (a.branchId)
        data.add("branchId", jsonText(*a.branchId));
    if (a.newLinkOffset)
        data.add("newLinkOffset", offsetJson(*a.newLinkOffset));
    if (a.oldLinkOffset)
        previous.add("oldLinkOffset", offsetJson(*a.oldLinkOffset));
    if (a.frameNumber)
        previous.add("frameNumber", *a.frameNumber);
    if (a.branchId)
        previous.add("branchId", jsonText(*a.branchId));
    if (a.toRotation)
        data.add("toRotation", *a.toRotation);
    if (a.fromRotation)
        previous.add("fromRotation", *a.fromRotation);
    if (a.toTrajectoryIn)
        data.add("toTrajectoryIn", a.toTrajectoryIn->toJson());
    if (a.fromTrajectoryIn)
        previous.add("fromTrajectoryIn", a.fromTrajectoryIn->toJson());
    return stamped(HistoryActionType::objectMove, data, previous,
        QStringLiteral("Moved object ") + a.objectId + onFrame(a.frameNumber));
}

HistoryAction HistoryAction::objectDelete(
    const StrategyObject& object, const ObjectState& lastState)
{
    ObjectWriter data(1);
    ObjectWriter previous(2);
    data.add("objectId", jsonText(object.id()));
    previous.add("object", object.toJson()).add("lastState", lastState.toJson());
    return stamped(HistoryActionType::objectDelete, data, previous,
        QStringLiteral("Deleted ") + object.name());
}

HistoryAction HistoryAction::objectModify(const QString& objectId, const JsonMap& oldProperties,
    const JsonMap& newProperties, const QString& description)
{
    ObjectWriter data(2);
    ObjectWriter previous(2);
    data.add("objectId", jsonText(objectId)).add("properties", newProperties.json());
    previous.add("objectId", jsonText(objectId)).add("properties", oldProperties.json());
    return stamped(HistoryActionType::objectModify, data, previous, description);
}

HistoryAction HistoryAction::magnetismPass(const MagnetismPassArgs& a)
{
    ObjectWriter data(7);
    ObjectWriter previous(7);
    data.add("ballId", jsonText(a.ballId))
        .add("toPlayerId", jsonText(a.toPlayerId))
        .add("linkType", a.linkType)
        .add("toOffsetX", a.toOffsetX)
        .add("toOffsetY", a.toOffsetY)
        .add("toStrength", a.toStrength)
        .add("finalBallPosition", a.finalBallPosition.toJson());
    previous.add("ballId", jsonText(a.ballId))
        .add("fromPlayerId", jsonText(a.fromPlayerId))
        .add("linkType", a.linkType)
        .add("fromOffsetX", a.fromOffsetX)
        .add("fromOffsetY", a.fromOffsetY)
        .add("fromStrength", a.fromStrength)
        .add("originalBallPosition", a.originalBallPosition.toJson());
    return stamped(HistoryActionType::magnetismPass, data, previous,
        QStringLiteral("Pass ball ") + a.ballId + QStringLiteral(" from ") + a.fromPlayerId
            + QStringLiteral(" to ") + a.toPlayerId);
}

HistoryAction HistoryAction::magnetismLinkCreate(
    const QString& ballId, const QString& playerId, const Link& link)
{
    ObjectWriter data(6);
    ObjectWriter previous(0);
    addLink(data, ballId, playerId, link);
    return stamped(HistoryActionType::magnetismLinkCreate, data, previous,
        QStringLiteral("Created magnetism link: Ball ") + ballId + QStringLiteral(" -> Player ")
            + playerId);
}

HistoryAction HistoryAction::magnetismLinkModify(
    const QString& ballId, const QString& playerId, const Link& newLink, const Link& previousLink)
{
    ObjectWriter data(6);
    ObjectWriter previous(6);
    addLink(data, ballId, playerId, newLink);
    addLink(previous, ballId, playerId, previousLink);
    return stamped(HistoryActionType::magnetismLinkModify, data, previous,
        QStringLiteral("Modified magnetism link: Ball ") + ballId);
}

HistoryAction HistoryAction::magnetismLinkRemove(const MagnetismLinkRemoveArgs& a)
{
    ObjectWriter data(3);
    ObjectWriter previous(7);
    data.add("ballId", jsonText(a.ballId));
    if (a.ballRotation)
        data.add("ballRotation", *a.ballRotation);
    if (a.trajectoryIn)
        data.add("trajectoryIn", a.trajectoryIn->toJson());
    addLink(previous, a.ballId, a.playerId, a.link);
    if (a.ballRotation)
        previous.add("ballRotation", *a.ballRotation);
    return stamped(HistoryActionType::magnetismLinkRemove, data, previous,
        QStringLiteral("Removed magnetism link: Ball ") + a.ballId);
}

HistoryAction HistoryAction::trajectoryClear(const TrajectoryClearArgs& a)
{
    ObjectWriter data(3);
    ObjectWriter previous(4);
    data.add("objectId", jsonText(a.objectId));
    previous.add("objectId", jsonText(a.objectId))
        .add("previousTrajectory", TrajectoryConverter::toJson(a.previousTrajectory));
    if (a.frameNumber) {
        data.add("frameNumber", *a.frameNumber);
        previous.add("frameNumber", *a.frameNumber);
    }
    data.add("branchId", jsonText(a.branchId));
    previous.add("branchId", jsonText(a.branchId));
    return stamped(HistoryActionType::trajectoryClear, data, previous,
        QStringLiteral("Straightened trajectory for ") + a.objectId + onFrame(a.frameNumber));
}

Json HistoryAction::toJson() const
{
    return ObjectWriter(6)
        .add("id", jsonText(m.id))
        .add("type", jsonText(enumName(m.type)))
        .add("timestamp", jsonDateTime(m.timestamp))
        .add("actionData", m.actionData.json())
        .add("previousState", m.previousState.json())
        .add("description", jsonText(m.description))
        .take();
}

HistoryAction HistoryAction::fromJson(const Json& json)
{
    expectRecordObject(json, "HistoryAction");
    Fields f;
    f.id = requiredString(json, "id");
    const Json* type = member(json, "type");
    if (!type || type->is_null())
        throw ArgumentError(QStringLiteral("A history action type is required; supported: ")
                + enumNameList<HistoryActionType>(),
            QStringLiteral("type"));
    const QString typeName
        = type->is_string() ? readString(*type, "type") : QString::fromStdString(dumpJson(*type));
    const std::optional<HistoryActionType> known
        = type->is_string() ? enumFromName<HistoryActionType>(typeName) : std::nullopt;
    if (!known)
        throw ArgumentError(QStringLiteral("Unsupported history action type \"%1\"; supported: %2")
                                .arg(typeName, enumNameList<HistoryActionType>()),
            QStringLiteral("type"));
    f.type = *known;
    f.timestamp = requiredDateTime(json, "timestamp");
    f.actionData = JsonMap(expectObject(required(json, "actionData"), "actionData"));
    f.previousState = JsonMap(expectObject(required(json, "previousState"), "previousState"));
    f.description = stringOr(json, "description", QString());
    return HistoryAction(std::move(f));
}

std::size_t HistoryAction::hash() const
{
    return hashRecord(
        "HistoryAction", m.id, m.type, m.timestamp, m.actionData, m.previousState, m.description);
}

QString HistoryAction::toString() const
{
    return TextForm("HistoryAction")
        .field("id", m.id)
        .field("type", m.type)
        .field("timestamp", m.timestamp)
        .field("actionData", m.actionData)
        .field("previousState", m.previousState)
        .field("description", m.description)
        .text();
}

} // namespace velmora
