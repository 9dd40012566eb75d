/*
 * Builds, copies, compares and serialises the link between a ball and a player. One preset table
 * gives the strength, priority, mark and offset of a kind, and the named factories reach it
 * through ofType. Two JSON forms are written, a full one and a smaller one for keyframes, and a
 * single reader takes both. Keyframe maps are compared field by field, because the pair-only
 * equality would miss a changed offset.
 */
#include "domain/magnetism/magnetism_link.h"

#include "data/models/internal/hashing.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <cmath>

namespace velmora {

namespace {

struct Preset {
    double strength;
    int64_t priority;
    const char* mark; // the "properties" flag, or null
    LinkOffset offset;
};

Preset presetOf(MagnetismLinkType type)
{
    switch (type) {
    case MagnetismLinkType::possession:
        return { 1.0, 100, "possession", { 0.04, 0.0 } };
    case MagnetismLinkType::support:
        return { 0.8, 50, "support", { 0.02, 0.02 } };
    case MagnetismLinkType::tracking:
        return { 0.5, 10, "tracking", { 0.05, 0.05 } };
    case MagnetismLinkType::custom:
        break;
    }
    // Custom leaves the switch to land here, as would a value outside the enum, so some preset is
    // returned in either case.
    return { 0.8, 25, nullptr, { 0.04, 0.0 } };
}

// An explicit null counts as absent, so both get the caller's default. The pointer refers into
// `json` and is usable only while that object lives.
const Json* member(const Json& json, const char* key)
{
    auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

// The fallback covers an absent value and a non-finite number. A present value still goes through
// readDouble, so one of the wrong kind is not quietly replaced here.
double finiteOr(const Json* value, const char* what, double fallback)
{
    if (!value)
        return fallback;
    const double v = readDouble(*value, what);
    return std::isfinite(v) ? v : fallback;
}

} // namespace

MagnetismLink MagnetismLink::ofType(MagnetismLinkType type, QString ballId, QString playerId,
    LinkOffset offset, std::optional<int64_t> priority, std::optional<double> customStrength)
{
    const Preset preset = presetOf(type);
    Json marks = Json::object();
    if (preset.mark)
        marks[preset.mark] = true;
    double strength = preset.strength;
    // The other kinds ignore `customStrength`: support asked for with 0.3 still gets 0.8.
    if (type == MagnetismLinkType::custom && customStrength)
        strength = *customStrength;
    // Only a missing priority takes the preset's; an explicit 0 is kept.
    return MagnetismLink({ .ballId = std::move(ballId),
        .playerId = std::move(playerId),
        .linkType = type,
        .linkOffset = offset,
        .linkStrength = strength,
        .priority = priority.value_or(preset.priority),
        .isActive = true,
        .createdAt = DateTime::now(),
        .properties = JsonMap(std::move(marks)) });
}

MagnetismLink MagnetismLink::possession(
    QString ballId, QString playerId, LinkOffset offset, int64_t priority)
{
    return ofType(
        MagnetismLinkType::possession, std::move(ballId), std::move(playerId), offset, priority);
}

MagnetismLink MagnetismLink::support(
    QString ballId, QString playerId, LinkOffset offset, int64_t priority)
{
    return ofType(
        MagnetismLinkType::support, std::move(ballId), std::move(playerId), offset, priority);
}

MagnetismLink MagnetismLink::tracking(
    QString ballId, QString playerId, LinkOffset offset, int64_t priority)
{
    return ofType(
        MagnetismLinkType::tracking, std::move(ballId), std::move(playerId), offset, priority);
}

int64_t MagnetismLink::defaultPriority(MagnetismLinkType type)
{
    return presetOf(type).priority;
}

LinkOffset MagnetismLink::defaultOffset(MagnetismLinkType type)
{
    return presetOf(type).offset;
}

MagnetismLink MagnetismLink::copyWith(const Changes& changes) const
{
    Fields next = m;
    if (changes.playerId)
        next.playerId = *changes.playerId;
    // A new kind does not bring its preset along: a possession link changed to tracking keeps
    // strength 1.0 and priority 100 unless those are changed too, and its marks stay as they were.
    if (changes.linkType)
        next.linkType = *changes.linkType;
    if (changes.linkOffset)
        next.linkOffset = *changes.linkOffset;
    if (changes.linkStrength)
        next.linkStrength = *changes.linkStrength;
    if (changes.priority)
        next.priority = *changes.priority;
    if (changes.isActive)
        next.isActive = *changes.isActive;
    return MagnetismLink(std::move(next));
}

Json MagnetismLink::toJson() const
{
    Json out = Json::object();
    // The qualification is needed because inside this class the member toJson hides the free
    // function of the same name.
    out["ballId"] = velmora::toJson(m.ballId);
    out["playerId"] = velmora::toJson(m.playerId);
    out["linkType"] = static_cast<int64_t>(m.linkType);
    out["offsetX"] = m.linkOffset.dx;
    out["offsetY"] = m.linkOffset.dy;
    out["strength"] = m.linkStrength;
    out["priority"] = m.priority;
    out["isActive"] = m.isActive;
    out["createdAt"] = velmora::toJson(m.createdAt.toIso8601());
    out["properties"] = m.properties.json();
    return out;
}

// A link read back from this form is stamped with the time of reading and has empty properties.
// isIdenticalTo ignores both, so a round trip does not look like a change.
Json MagnetismLink::toKeyframeJson() const
{
    Json out = Json::object();
    out["ballId"] = velmora::toJson(m.ballId);
    out["playerId"] = velmora::toJson(m.playerId);
    out["linkType"] = static_cast<int64_t>(m.linkType);
    Json offset = Json::object();
    offset["dx"] = m.linkOffset.dx;
    offset["dy"] = m.linkOffset.dy;
    out["linkOffset"] = std::move(offset);
    out["linkStrength"] = m.linkStrength;
    out["priority"] = m.priority;
    out["isActive"] = m.isActive;
    return out;
}

MagnetismLink MagnetismLink::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("MagnetismLink: expected a map"));
    Fields f;
    const Json* ball = member(json, "ballId");
    const Json* player = member(json, "playerId");
    if (!ball || !player)
        throw FormatError(QStringLiteral("MagnetismLink: ballId and playerId are required"));
    f.ballId = readString(*ball, "ballId");
    f.playerId = readString(*player, "playerId");
    if (const Json* type = member(json, "linkType")) {
        // The kind may be a name or an index: "tracking" and 2 give the same link. An unknown
        // name, a non-finite number or a value of another JSON type such as true ends up as index
        // 0, possession.
        int64_t index = 0;
        if (type->is_string())
            index = static_cast<int64_t>(
                enumFromName<MagnetismLinkType>(readString(*type, "linkType"))
                    .value_or(MagnetismLinkType::possession));
        else if (type->is_number() && std::isfinite(type->get<double>()))
            index = readInt(*type, "linkType");
        f.linkType
            = enumFromIndex<MagnetismLinkType>(index).value_or(MagnetismLinkType::possession);
    }
    // The nested offset wins outright: when it is present, offsetX and offsetY are not looked at,
    // even if dx or dy is missing and reads as 0.
    if (const Json* offset = member(json, "linkOffset")) {
        if (!offset->is_object())
            throw FormatError(QStringLiteral("MagnetismLink: linkOffset must be a map"));
        f.linkOffset = { finiteOr(member(*offset, "dx"), "dx", 0.0),
            finiteOr(member(*offset, "dy"), "dy", 0.0) };
    } else {
        f.linkOffset = { finiteOr(member(json, "offsetX"), "offsetX", 0.0),
            finiteOr(member(json, "offsetY"), "offsetY", 0.0) };
    }
    const Json* strength = member(json, "linkStrength");
    // linkStrength is preferred, and strength is used when it is absent or null. A non-finite
    // linkStrength gives 1.0 without trying strength.
    f.linkStrength = finiteOr(strength ? strength : member(json, "strength"), "strength", 1.0);
    if (const Json* priority = member(json, "priority")) {
        const double p = readDouble(*priority, "priority");
        // The fraction is cut off, so 49.9 reads as 49. The bound stays below the int64 maximum of
        // about 9.22e18, past which the cast would be undefined; such values become 0.
        f.priority = std::isfinite(p) && std::fabs(p) < 9.0e18 ? static_cast<int64_t>(p) : 0;
    }
    if (const Json* active = member(json, "isActive"))
        f.isActive = readBool(*active, "isActive");
    // Set first, so that a time text that does not parse also falls back to now.
    f.createdAt = DateTime::now();
    if (const Json* created = member(json, "createdAt"))
        f.createdAt = DateTime::tryParse(readString(*created, "createdAt")).value_or(f.createdAt);
    // Properties of another kind are ignored, unlike a malformed linkOffset, which is rejected.
    if (const Json* properties = member(json, "properties"); properties && properties->is_object())
        f.properties = JsonMap(*properties);
    return MagnetismLink(std::move(f));
}

// Numbers are compared exactly, without a tolerance, so the smallest offset drag counts as a
// change.
bool MagnetismLink::isIdenticalTo(const MagnetismLink& other) const
{
    const Fields& a = m;
    const Fields& b = other.m;
    return a.ballId == b.ballId && a.playerId == b.playerId && a.linkType == b.linkType
        && a.linkOffset == b.linkOffset && a.linkStrength == b.linkStrength
        && a.priority == b.priority && a.isActive == b.isActive;
}

// Keys are unique, so equal sizes plus finding each ball of `a` in `b` proves the same set of
// balls. Insertion order plays no part.
bool linksIdentical(const MagnetismLinkMap& a, const MagnetismLinkMap& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [ballId, link] : a) {
        const MagnetismLink* other = b.find(ballId);
        if (!other || !link.isIdenticalTo(*other))
            return false;
    }
    return true;
}

// Covers just the two ids that `==` compares. Adding another field would let equal links hash
// differently and break hashed lookups.
std::size_t MagnetismLink::hash() const
{
    return models_internal::hashRecord("MagnetismLink", m.ballId, m.playerId);
}

QString MagnetismLink::toString() const
{
    return QStringLiteral("MagnetismLink(") + m.ballId + QStringLiteral(" -> ") + m.playerId
        + QStringLiteral(", ") + enumName(m.linkType) + u')';
}

} // namespace velmora
