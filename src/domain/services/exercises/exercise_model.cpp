/*
 * Backs the value types of the exercise engine with stable text keys, hashes, field distances and
 * a seeded random source. The key and type-name tables are read by enum value or variant index, so
 * their order has to follow the declarations in the header. Hashes build on one another: a seed
 * mixes in those of its truth and reach, and an exercise hashes its seed with its level and
 * choices. The random source is a plain counter state, so the sequence of draws decides what a
 * sitting repeats.
 */
#include "domain/services/exercises/exercise_model.h"

#include "data/models/internal/hashing.h"

#include <cmath>

namespace velmora::exercises {

using models_internal::hashOf;
using models_internal::hashRecord;
using models_internal::mix;

namespace {

// Indexed by the enum value, so the order must match ExerciseKind. The texts are stored, so
// changing one would leave saved rows that no longer read back through kindFromWireKey.
constexpr std::array<const char*, 4> kindKeys
    = { "next_position", "next_path", "ball_next", "branch_call" };
constexpr std::array<const char*, 3> outcomeKeys = { "right", "close", "off" };

// The inverse of wireKey: the index of the matching text becomes the enum value, which holds while
// the enum counts up from 0 without gaps. E cannot be deduced from the arguments, so callers name
// it. The match is case-sensitive, and an unknown key gives none.
template<typename E, std::size_t N>
std::optional<E> fromKey(const std::array<const char*, N>& keys, const QString& key)
{
    for (std::size_t i = 0; i < N; ++i)
        if (key == QLatin1String(keys[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

std::size_t hashPosition(const Position& p)
{
    return p.hash();
}

} // namespace

QString wireKey(ExerciseKind kind)
{
    return QString::fromLatin1(kindKeys[static_cast<std::size_t>(kind)]);
}

QString wireKey(ExerciseOutcome outcome)
{
    return QString::fromLatin1(outcomeKeys[static_cast<std::size_t>(outcome)]);
}

std::optional<ExerciseKind> kindFromWireKey(const QString& key)
{
    return fromKey<ExerciseKind>(kindKeys, key);
}

std::optional<ExerciseOutcome> outcomeFromWireKey(const QString& key)
{
    return fromKey<ExerciseOutcome>(outcomeKeys, key);
}

std::size_t FieldRect::hash() const
{
    return hashRecord("FieldRect", left, top, right, bottom);
}

double metresBetween(const Position& a, const Position& b, const FieldConfiguration& field)
{
    // Each axis is scaled before the root, because equal fractions of length and width are
    // different distances. On a 100 x 50 m field a step of (0.03, 0.08) is 3 m by 4 m, so 5 m.
    const double dx = (a.x() - b.x()) * field.length();
    const double dy = (a.y() - b.y()) * field.width();
    return std::sqrt(dx * dx + dy * dy);
}

bool hasMeasurableField(const FieldConfiguration& field)
{
    return std::isfinite(field.length()) && std::isfinite(field.width()) && field.length() > 0.0
        && field.width() > 0.0;
}

bool isFinitePosition(const Position& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

std::size_t ExerciseSubject::hash() const
{
    return hashRecord("ExerciseSubject", objectId, isBall, positionCode, jerseyNumber, isOwn);
}

QString typeName(const ExerciseTruth& truth)
{
    // In the order of the variant's alternatives: a new alternative needs its name at the same
    // place here.
    static const std::array<const char*, 4> names
        = { "PositionTruth", "PathTruth", "ObjectTruth", "BranchTruth" };
    return QString::fromLatin1(names[truth.index()]);
}

QString typeName(const ExerciseAnswer& answer)
{
    static const std::array<const char*, 3> names = { "TapAnswer", "PathAnswer", "PickAnswer" };
    return QString::fromLatin1(names[answer.index()]);
}

std::size_t hashOf(const ExerciseTruth& truth)
{
    // One overload for each alternative, so a new truth type does not compile until it is given a
    // hash. The leading type name keeps an object and a branch with the same id apart.
    struct Visitor {
        std::size_t operator()(const PositionTruth& t) const
        {
            return hashRecord("PositionTruth", t.position);
        }
        std::size_t operator()(const PathTruth& t) const
        {
            return hashRecord("PathTruth", t.points);
        }
        std::size_t operator()(const ObjectTruth& t) const
        {
            return hashRecord("ObjectTruth", t.objectId);
        }
        std::size_t operator()(const BranchTruth& t) const
        {
            return hashRecord("BranchTruth", t.branchId);
        }
    };
    return std::visit(Visitor {}, truth);
}

ExerciseTolerance ExerciseTolerance::forField(const FieldConfiguration& field)
{
    // The 4 % share takes over above 75 m of length: a 60 m field keeps 3 m, a 105 m field gets
    // 4.2 m.
    return { std::max(3.0, 0.04 * field.length()) };
}

ExerciseReach ExerciseReach::fixed(const FieldConfiguration& field)
{
    return { ExerciseTolerance::forField(field), 0.0, 0.0, std::nullopt, false };
}

FieldRect ExerciseReach::areaWithin(const FieldRect& board) const
{
    if (!area)
        return board;
    return { std::max(area->left, board.left), std::max(area->top, board.top),
        std::min(area->right, board.right), std::min(area->bottom, board.bottom) };
}

std::size_t ExerciseReach::hash() const
{
    return hashRecord("ExerciseReach", tolerance.metres, fingerM, minMoveM, area, crowded);
}

QString ExerciseSeed::id() const
{
    // Starts with the same text that exerciseMemoryKey builds, so questions of one item and kind
    // share a memory key and differ here by frame and object.
    return itemKey + u'|' + wireKey(kind) + u'|' + QString::number(frame) + u'|' + subject.objectId;
}

std::size_t ExerciseSeed::hash() const
{
    // Summing makes the result independent of the order of the spots. The option ids are left out,
    // so maps that differ just in their ids hash alike and are told apart by equality.
    std::size_t spots = optionSpots.size();
    for (const auto& [id, position] : optionSpots)
        spots += hashPosition(position);
    std::size_t seed = hashRecord("ExerciseSeed", itemKey, kind, frame, subject);
    seed = mix(seed, exercises::hashOf(truth));
    seed = mix(seed, reach.hash());
    seed = mix(seed, models_internal::hashOf(span));
    seed = mix(seed, models_internal::hashOf(options));
    return mix(seed, spots);
}

std::size_t Exercise::hash() const
{
    return hashRecord("Exercise", seed, level, choices);
}

SeededExerciseRandom::SeededExerciseRandom(uint64_t seed)
    : m_state(seed)
{
}

int64_t SeededExerciseRandom::nextInt(int64_t bound)
{
    const auto next = [this] {
        // splitmix64: small, fast and well mixed, enough for shuffling questions
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    // Returns without drawing, so the state does not advance, and keeps a zero or negative bound
    // out of the modulo below.
    if (bound <= 1)
        return 0;
    const auto range = static_cast<uint64_t>(bound);
    // The limit is a multiple of the range, and draws from it upwards are thrown away, otherwise
    // the low remainders would come up slightly more often. For a bound of 10, UINT64_MAX % 10 is
    // 5, so the 6 highest values are redrawn.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    uint64_t draw = next();
    while (draw >= limit)
        draw = next();
    return static_cast<int64_t>(draw % range);
}

double nextUnitDouble(ExerciseRandom& random)
{
    // The high draw comes first, and swapping the two would change what a seed yields. Together
    // they form a 53-bit whole number, high * 2^27 + low, divided by 2^53; the largest is 2^53 -
    // 1, so the result stays below 1 and is exact in a double.
    const auto high = static_cast<double>(random.nextInt(int64_t { 1 } << 26));
    const auto low = static_cast<double>(random.nextInt(int64_t { 1 } << 27));
    return (high * 134217728.0 + low) / 9007199254740992.0;
}

} // namespace velmora::exercises
