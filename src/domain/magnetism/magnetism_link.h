#pragma once

#include "data/models/enum_names.h"
#include "data/models/json_fwd.h"
#include "data/models/json_map.h"

#include "core/date_time.h"
#include "core/ordered_map.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// The kinds of ball-player link, in stored order (maps carry the index).
enum class MagnetismLinkType { possession, support, tracking, custom };

template<> struct EnumInfo<MagnetismLinkType> {
    static constexpr const char* typeName = "MagnetismLinkType";
    static constexpr std::array<const char*, 4> names
        = { "possession", "support", "tracking", "custom" };
};

// Where a linked ball sits relative to its player: ball position minus player position, in
// field-normalised units.
struct LinkOffset {
    double dx = 0.0;
    double dy = 0.0;
    friend bool operator==(const LinkOffset&, const LinkOffset&) = default;
};

// One ball tied to one player. Immutable value. Equality (and the hash) look at the ball and the
// player only: a link with another offset, strength or kind is "the same link".
class MagnetismLink {
public:
    struct Fields {
        QString ballId {};
        QString playerId {};
        MagnetismLinkType linkType = MagnetismLinkType::possession;
        LinkOffset linkOffset {};
        double linkStrength = 1.0; // 0..1
        int64_t priority = 0; // higher first among one player's links
        bool isActive = true;
        DateTime createdAt {};
        JsonMap properties {};
    };
    struct Changes {
        std::optional<QString> playerId {};
        std::optional<MagnetismLinkType> linkType {};
        std::optional<LinkOffset> linkOffset {};
        std::optional<double> linkStrength {};
        std::optional<int64_t> priority {};
        std::optional<bool> isActive {};
    };

    MagnetismLink() = default;
    explicit MagnetismLink(Fields fields)
        : m(std::move(fields))
    {
    }

    // The presets: active, stamped now, strength and marks of their kind.
    static MagnetismLink possession(
        QString ballId, QString playerId, LinkOffset offset, int64_t priority = 100);
    static MagnetismLink support(
        QString ballId, QString playerId, LinkOffset offset, int64_t priority = 50);
    static MagnetismLink tracking(
        QString ballId, QString playerId, LinkOffset offset, int64_t priority = 10);
    // Any kind: the preset for the first three; custom takes `customStrength` (else 0.8) and
    // has no marks. A missing priority is the kind's default.
    static MagnetismLink ofType(MagnetismLinkType type, QString ballId, QString playerId,
        LinkOffset offset, std::optional<int64_t> priority = std::nullopt,
        std::optional<double> customStrength = std::nullopt);

    // The kind's priority when none is given, and its offset when a position is missing.
    static int64_t defaultPriority(MagnetismLinkType type);
    static LinkOffset defaultOffset(MagnetismLinkType type);

    const QString& ballId() const { return m.ballId; }
    const QString& playerId() const { return m.playerId; }
    MagnetismLinkType linkType() const { return m.linkType; }
    const LinkOffset& linkOffset() const { return m.linkOffset; }
    double linkStrength() const { return m.linkStrength; }
    int64_t priority() const { return m.priority; }
    bool isActive() const { return m.isActive; }
    const DateTime& createdAt() const { return m.createdAt; }
    const JsonMap& properties() const { return m.properties; }

    // Ball id, creation time and marks are always kept.
    MagnetismLink copyWith(const Changes& changes) const;

    // "ballId", "playerId", "linkType" (index), "offsetX", "offsetY", "strength", "priority",
    // "isActive", "createdAt", "properties".
    Json toJson() const;
    // The form inside a stored keyframe: "ballId", "playerId", "linkType", "linkOffset"
    // {"dx", "dy"}, "linkStrength", "priority", "isActive" (no time, no marks).
    Json toKeyframeJson() const;
    // Reads either form. Missing fields take the defaults of a possession link; "ballId" and
    // "playerId" are required texts, an unknown kind index reads as possession, a missing time
    // as now. Throws FormatError on a value of the wrong kind.
    static MagnetismLink fromJson(const Json& json);

    friend bool operator==(const MagnetismLink& a, const MagnetismLink& b)
    {
        return a.m.ballId == b.m.ballId && a.m.playerId == b.m.playerId;
    }
    // Alike in every field a keyframe stores (not the time, not the marks), where `==` looks at
    // the pair only: a changed offset or kind of the same pair is a change to store.
    bool isIdenticalTo(const MagnetismLink& other) const;
    std::size_t hash() const;
    // "MagnetismLink(b1 -> p1, possession)".
    QString toString() const;

private:
    Fields m;
};

// The links of one keyframe by ball id (at most one link per ball), in insertion order.
using MagnetismLinkMap = OrderedMap<QString, MagnetismLink>;

// The same balls, each with an identical link (see `MagnetismLink::isIdenticalTo`).
bool linksIdentical(const MagnetismLinkMap& a, const MagnetismLinkMap& b);

} // namespace velmora
