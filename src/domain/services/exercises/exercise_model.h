#pragma once

#include "data/models/enum_names.h"
#include "data/models/field_configuration.h"
#include "data/models/position.h"

#include "core/ordered_map.h"

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The values the exercise engine passes around: what is asked about which keyframe of a play,
// the right answer, the player's answer, the zone within which it counts and its score. All are
// immutable and compared by value. Distances are field metres: fractions times the field's
// length (x) and width (y).
namespace velmora::exercises {

// The index is relied on where picked exercises are sorted.
enum class ExerciseKind { nextPosition, nextPath, ballNext, branchCall };
// Sent as its index by the study screens: the order is fixed.
enum class ExerciseLevel { recognition, recall, production };
// A higher index is a worse outcome.
enum class ExerciseOutcome { right, close, off };

} // namespace velmora::exercises

template<> struct velmora::EnumInfo<velmora::exercises::ExerciseKind> {
    static constexpr const char* typeName = "ExerciseKind";
    static constexpr std::array<const char*, 4> names
        = { "nextPosition", "nextPath", "ballNext", "branchCall" };
};
template<> struct velmora::EnumInfo<velmora::exercises::ExerciseLevel> {
    static constexpr const char* typeName = "ExerciseLevel";
    static constexpr std::array<const char*, 3> names = { "recognition", "recall", "production" };
};
template<> struct velmora::EnumInfo<velmora::exercises::ExerciseOutcome> {
    static constexpr const char* typeName = "ExerciseOutcome";
    static constexpr std::array<const char*, 3> names = { "right", "close", "off" };
};

namespace velmora::exercises {

// Text forms "ExerciseKind.nextPosition" and alike come from enumText.
// The stable texts stored in review memories and result rows.
QString wireKey(ExerciseKind kind);
QString wireKey(ExerciseOutcome outcome);
std::optional<ExerciseKind> kindFromWireKey(const QString& key);
std::optional<ExerciseOutcome> outcomeFromWireKey(const QString& key);

// A rectangle in field fractions.
struct FieldRect {
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
    friend bool operator==(const FieldRect&, const FieldRect&) = default;
    std::size_t hash() const;
};

// The metres between two positions on the field.
double metresBetween(const Position& a, const Position& b, const FieldConfiguration& field);
// A length and width that are positive and finite: every distance of the engine needs them.
bool hasMeasurableField(const FieldConfiguration& field);
bool isFinitePosition(const Position& p);

struct ExerciseSubject {
    QString objectId;
    bool isBall = false;
    std::optional<QString> positionCode;
    std::optional<QString> jerseyNumber;
    bool isOwn = false;

    friend bool operator==(const ExerciseSubject&, const ExerciseSubject&) = default;
    std::size_t hash() const;
};

struct PositionTruth {
    Position position;
    friend bool operator==(const PositionTruth&, const PositionTruth&) = default;
};
// At least two points, in running order.
struct PathTruth {
    std::vector<Position> points;
    const Position& end() const { return points.back(); }
    friend bool operator==(const PathTruth&, const PathTruth&) = default;
};
struct ObjectTruth {
    QString objectId;
    friend bool operator==(const ObjectTruth&, const ObjectTruth&) = default;
};
struct BranchTruth {
    QString branchId;
    friend bool operator==(const BranchTruth&, const BranchTruth&) = default;
};
using ExerciseTruth = std::variant<PositionTruth, PathTruth, ObjectTruth, BranchTruth>;

struct TapAnswer {
    Position position;
    friend bool operator==(const TapAnswer&, const TapAnswer&) = default;
};
struct PathAnswer {
    std::vector<Position> points;
    friend bool operator==(const PathAnswer&, const PathAnswer&) = default;
};
struct PickAnswer {
    QString id;
    friend bool operator==(const PickAnswer&, const PickAnswer&) = default;
};
using ExerciseAnswer = std::variant<TapAnswer, PathAnswer, PickAnswer>;

// "PositionTruth", "TapAnswer" and alike.
QString typeName(const ExerciseTruth& truth);
QString typeName(const ExerciseAnswer& answer);
std::size_t hashOf(const ExerciseTruth& truth);

// The radius within which a spot answer is right.
struct ExerciseTolerance {
    double metres = 3.0;

    // The larger of 3 m and 4 % of the field's length.
    static ExerciseTolerance forField(const FieldConfiguration& field);
    double closeMetres() const { return 2.0 * metres; }

    friend bool operator==(const ExerciseTolerance&, const ExerciseTolerance&) = default;
};

// The answer zone of one question; `ofMove` (exercise_reach.h) sizes it for a move.
struct ExerciseReach {
    ExerciseTolerance tolerance;
    double fingerM = 0.0;
    double minMoveM = 0.0;
    std::optional<FieldRect> area; // the zoom square; none: the whole board
    bool crowded = false; // asked by recognition only, never as a drawn run

    // Questions that are not about a move: the field's tolerance, no finger, no area.
    static ExerciseReach fixed(const FieldConfiguration& field);
    // The zoom square cut to the board, or the board itself.
    FieldRect areaWithin(const FieldRect& board) const;

    friend bool operator==(const ExerciseReach&, const ExerciseReach&) = default;
    std::size_t hash() const;
};

// One question about one keyframe of one play, before it is put to a player.
struct ExerciseSeed {
    QString itemKey;
    ExerciseKind kind = ExerciseKind::nextPosition;
    int64_t frame = 0; // the question keyframe in the studied line
    ExerciseSubject subject;
    ExerciseTruth truth;
    ExerciseReach reach;
    int64_t span = 1; // keyframes from question to answer
    QStringList options; // receivers (ballNext) or branch ids (branchCall)
    OrderedMap<QString, Position> optionSpots; // ballNext: each option at the answer keyframe

    // "itemKey|wire key|frame|objectId".
    QString id() const;

    friend bool operator==(const ExerciseSeed&, const ExerciseSeed&) = default;
    std::size_t hash() const;
};

struct Exercise {
    ExerciseSeed seed;
    ExerciseLevel level = ExerciseLevel::recall;
    std::vector<Position> choices; // recognition: the truth and its distractors, shuffled

    friend bool operator==(const Exercise&, const Exercise&) = default;
    std::size_t hash() const;
};

struct ExerciseResult {
    ExerciseOutcome outcome = ExerciseOutcome::off;
    std::optional<double> errorM;
    std::optional<double> headingErrorDeg;
    std::optional<double> deviationM;

    friend bool operator==(const ExerciseResult&, const ExerciseResult&) = default;
};

// The caller's random source: the engine draws only through it, so a seeded source repeats a
// sitting exactly.
class ExerciseRandom {
public:
    virtual ~ExerciseRandom() = default;
    // Uniform in [0, bound); bound is at least 1.
    virtual int64_t nextInt(int64_t bound) = 0;
};

// A seeded source for sittings that must repeat (tests, benchmarks, replays).
class SeededExerciseRandom final : public ExerciseRandom {
public:
    explicit SeededExerciseRandom(uint64_t seed);
    int64_t nextInt(int64_t bound) override;

private:
    uint64_t m_state;
};

// Fisher-Yates from the end: each place takes one draw below the places still open.
template<typename T> void shuffleWith(std::vector<T>& items, ExerciseRandom& random)
{
    auto length = static_cast<int64_t>(items.size());
    while (length > 1) {
        const int64_t pos = random.nextInt(length);
        length -= 1;
        std::swap(items[static_cast<std::size_t>(length)], items[static_cast<std::size_t>(pos)]);
    }
}

// Uniform in [0, 1) from a draw below 2^26 and one below 2^27.
double nextUnitDouble(ExerciseRandom& random);

} // namespace velmora::exercises
