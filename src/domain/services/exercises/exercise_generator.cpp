/*
 * Turns the keyframes of one play into exercise seeds, and a seed into an exercise. PlayContext
 * wraps the play and its frames with visibility-aware lookups and cached measures; SeedBuilder
 * walks each pair of neighbouring keyframes through it and appends to one seed list. A seed
 * records the keyframe asked about, the subject, the true answer and the reach that sets the
 * tolerance. eligibleSeeds runs the builder's passes in a fixed order, and materialize later
 * rebuilds a context from the same play and frames to find wrong spots for recognition.
 */
#include "domain/services/exercises/exercise_generator.h"

#include "domain/services/exercises/exercise_geometry.h"
#include "domain/services/exercises/exercise_reach.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace velmora::exercises {

namespace {

// How many keyframes after the current one ballSeedAt searches for the ball's next carrier.
constexpr int lookAheadFrames = 3;
// Upper limit of the answers offered for a pass, the receiver included.
constexpr int maxPassOptions = 6;
// Furthest a player may be from the ball's next spot, in metres, for an unlinked flight to count
// as a pass to that player.
constexpr double receiverReachM = 2.0;

// A missing key, a value that is not a string and an empty string all end as nullopt, so callers
// have one case to handle.
std::optional<QString> nonEmptyText(const JsonMap& properties, const char* key)
{
    const Json& json = properties.json();
    if (!json.is_object())
        return std::nullopt;
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(it->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool allFinite(const std::vector<Position>& points)
{
    return std::all_of(points.begin(), points.end(), isFinitePosition);
}

// The working view of one play as one line of its keyframes shows it.
class PlayContext {
public:
    // Keeps references to the frames and the play, and pointers to the play's objects, so both
    // must outlive the context and stay unchanged while it is used. Bounds and field are copied.
    PlayContext(const FieldRect& bounds, const std::vector<FrameData>& frames, const Strategy& play)
        : m_strategy(play)
        , m_frames(frames)
        , m_bounds(bounds)
        , m_field(play.fieldConfiguration())
    {
        for (const auto& [id, object] : play.objects()) {
            // Objects hidden for the whole play are not indexed. player() then returns null for
            // them, which also makes carrierAt pass over links to them.
            if (!object.isGloballyVisible())
                continue;
            if (object.type() == StrategyObjectType::player) {
                m_playerIndex.insert(id, static_cast<int>(m_players.size()));
                m_players.push_back(&object);
            } else if (object.type() == StrategyObjectType::ball) {
                m_balls.push_back(&object);
            }
        }
    }

    const Strategy& strategy() const { return m_strategy; }
    int frameCount() const { return static_cast<int>(m_frames.size()); }
    const FrameData& frame(int k) const { return m_frames[static_cast<std::size_t>(k)]; }
    const FieldRect& bounds() const { return m_bounds; }
    const FieldConfiguration& field() const { return m_field; }
    const std::vector<const StrategyObject*>& players() const { return m_players; }
    const std::vector<const StrategyObject*>& balls() const { return m_balls; }

    const StrategyObject* player(const QString& id) const
    {
        const auto it = m_playerIndex.constFind(id);
        return it == m_playerIndex.constEnd() ? nullptr : m_players[static_cast<std::size_t>(*it)];
    }

    // Computed on first use and kept, as are minAskM() and play(); this is why these getters, and
    // the methods that call them, are not const.
    const ExerciseTolerance& fieldTolerance()
    {
        if (!m_fieldTolerance)
            m_fieldTolerance = ExerciseTolerance::forField(m_field);
        return *m_fieldTolerance;
    }
    double minAskM()
    {
        if (!m_minAskM)
            m_minAskM = reach::minAskM(m_field);
        return *m_minAskM;
    }
    const FieldRect& play()
    {
        // Falls back to the whole board when the frames yield no play area.
        if (!m_play)
            m_play = reach::playArea(m_frames).value_or(m_bounds);
        return *m_play;
    }

    // An index outside the line gives null rather than a bad access, so callers may ask for k + 1
    // without checking.
    const ObjectState* stateAt(int k, const QString& id) const
    {
        if (k < 0 || k >= frameCount())
            return nullptr;
        return frame(k).objectStates().find(id);
    }

    // A state placed off every number counts as not shown, so no distance turns NaN.
    const ObjectState* visibleAt(int k, const QString& id) const
    {
        const ObjectState* state = stateAt(k, id);
        if (!state || !state->isVisible() || !isFinitePosition(state->position()))
            return nullptr;
        return state;
    }

    // The first active link for this ball wins, provided its player is one the context knows. The
    // carrier need not be visible at the keyframe; callers that need its position check that
    // themselves.
    std::optional<QString> carrierAt(int k, const StrategyObject& ball) const
    {
        if (k < 0 || k >= frameCount())
            return std::nullopt;
        for (const auto& [key, link] : frame(k).magnetismLinks()) {
            if (link.isActive() && link.ballId() == ball.id() && player(link.playerId()))
                return link.playerId();
        }
        return std::nullopt;
    }

    ExerciseSubject subject(const QString& id, bool own) const
    {
        ExerciseSubject out { id, false, std::nullopt, std::nullopt, own };
        if (const StrategyObject* object = player(id)) {
            out.positionCode = nonEmptyText(object->properties(), "positionCode");
            out.jerseyNumber = nonEmptyText(object->properties(), "jerseyNumber");
        }
        return out;
    }

    // `except` leaves out the moving player, so that its own arrival spot is not handed to the
    // reach calculation as another player's.
    std::vector<Position> spotsAt(int k, const QString& except) const
    {
        std::vector<Position> spots;
        for (const StrategyObject* p : m_players) {
            if (p->id() == except)
                continue;
            if (const ObjectState* state = visibleAt(k, p->id()))
                spots.push_back(state->position());
        }
        return spots;
    }

    QStringList sameColourAt(int k, int64_t colour) const
    {
        QStringList ids;
        for (const StrategyObject* p : m_players)
            if (p->color() == colour && visibleAt(k, p->id()))
                ids.push_back(p->id());
        // Sorting by id makes the answer options independent of the order in which the play stores
        // its objects.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    struct Nearest {
        QString id;
        double metres = 0.0;
    };
    std::optional<Nearest> nearestPlayer(int k, const Position& position) const
    {
        std::optional<Nearest> best;
        for (const StrategyObject* p : m_players) {
            const ObjectState* state = visibleAt(k, p->id());
            if (!state)
                continue;
            const double d = metresBetween(state->position(), position, m_field);
            // The strict comparison keeps the first of two equally near players.
            if (!best || d < best->metres)
                best = Nearest { p->id(), d };
        }
        return best;
    }

    std::optional<QString> biggestMoverAt(int k, const std::optional<QString>& except)
    {
        std::optional<QString> best;
        double bestMove = 0.0;
        for (const StrategyObject* p : m_players) {
            if (except && p->id() == *except)
                continue;
            const ObjectState* from = visibleAt(k, p->id());
            const ObjectState* to = visibleAt(k + 1, p->id());
            if (!from || !to)
                continue;
            const double move = metresBetween(from->position(), to->position(), m_field);
            if (move < minAskM())
                continue;
            // Here a tie goes to the later player, unlike in nearestPlayer. Moves below minAskM()
            // were already dropped, so the result can be empty even when players moved a little.
            if (!best || move >= bestMove) {
                best = p->id();
                bestMove = move;
            }
        }
        return best;
    }

    // Other players are taken at k + 1, the keyframe at which the move ends and the answer is
    // judged.
    ExerciseReach reachOf(const Position& from, const Position& to, int k, const QString& except)
    {
        return reach::ofMove(m_bounds, spotsAt(k + 1, except), m_field, from, play(), to);
    }

    // For questions answered by picking an object or a branch: only the field's own tolerance
    // applies, with no minimum move and no crowding.
    ExerciseReach fixedReach() { return { fieldTolerance(), 0.0, 0.0, std::nullopt, false }; }

private:
    const Strategy& m_strategy;
    const std::vector<FrameData>& m_frames;
    FieldRect m_bounds;
    FieldConfiguration m_field;
    std::vector<const StrategyObject*> m_players;
    QHash<QString, int> m_playerIndex;
    std::vector<const StrategyObject*> m_balls;
    std::optional<ExerciseTolerance> m_fieldTolerance;
    std::optional<double> m_minAskM;
    std::optional<FieldRect> m_play;
};

// Collects seeds in the order its methods are called. movementSeeds must come first, because it
// decides on its fallback by looking at whether the shared m_seeds list is still empty; take comes
// last, as it moves that list out.
class SeedBuilder {
public:
    SeedBuilder(PlayContext& context, const QString& itemKey, const QSet<QString>& ownIds)
        : c(context)
        , m_itemKey(itemKey)
    {
        // Ids that are not known players are dropped. The sort is needed because a QSet iterates
        // in no fixed order, and the order of the seeds would otherwise vary.
        for (const QString& id : ownIds)
            if (c.player(id))
                m_own.push_back(id);
        std::sort(m_own.begin(), m_own.end());
    }

    void movementSeeds()
    {
        const int last = c.frameCount() - 1;
        for (int k = 0; k < last; ++k)
            for (const QString& id : m_own)
                movesOf(k, c.subject(id, true));
        // One seed from the player's own objects, anywhere on the line, is enough to skip the
        // fallback for all keyframes. Otherwise other players are asked about, with their subjects
        // marked as not own.
        if (!m_seeds.empty())
            return;
        for (int k = 0; k < last; ++k)
            for (const QString& id : fallbackSubjectsAt(k))
                movesOf(k, c.subject(id, false));
    }

    void ballSeeds()
    {
        const int last = c.frameCount() - 1;
        for (const StrategyObject* ball : c.balls()) {
            for (int k = 0; k < last; ++k) {
                const ObjectState* here = c.visibleAt(k, ball->id());
                // A flight needs both ends, so a ball hidden at either keyframe gives no question
                // for this step.
                const ObjectState* next = c.visibleAt(k + 1, ball->id());
                if (!here || !next)
                    continue;
                ballSeedAt(*ball, k, *here, *next);
            }
        }
    }

    void branchSeeds(const BranchNodeMap& branches, const QString& studied)
    {
        // An id that the strategy has no branch for counts as visible only when it is the main
        // line.
        const auto visible = [this](const QString& id) {
            if (const TimelineBranch* branch = c.strategy().branches().find(id))
                return branch->isVisible();
            return id == BranchNode::mainId;
        };
        if (!visible(studied))
            return;
        const int last = c.frameCount() - 1;
        for (int k = 0; k < last; ++k) {
            // The choices at a keyframe are the studied line, the branches that leave at it and
            // the lines they leave from; a node without a parent is taken to leave the main line.
            // `add` keeps an id from being offered twice.
            QStringList candidates { studied };
            const auto add = [&candidates](const QString& id) {
                if (!candidates.contains(id))
                    candidates.push_back(id);
            };
            for (const auto& [id, node] : branches) {
                if (node.branchPointFrameId() != c.frame(k).id() || node.id() == BranchNode::mainId)
                    continue;
                add(node.id());
                add(node.parentBranchId().value_or(BranchNode::mainId));
            }
            // The studied line passed this test above and so stays in. If it is alone afterwards
            // there is nothing to choose between, and the keyframe is skipped.
            candidates.removeIf([&visible](const QString& id) { return !visible(id); });
            if (candidates.size() < 2)
                continue;
            const std::optional<QString> subjectId = callSubjectAt(k);
            if (!subjectId)
                continue;
            // The studied line went in first; sorting by id keeps its place in the list from
            // giving away the answer.
            std::sort(candidates.begin(), candidates.end());
            ExerciseSeed seed { m_itemKey, ExerciseKind::branchCall, k,
                c.subject(
                    *subjectId, std::find(m_own.begin(), m_own.end(), *subjectId) != m_own.end()),
                BranchTruth { studied }, c.fixedReach(), 1, candidates, {} };
            m_seeds.push_back(std::move(seed));
        }
    }

    std::vector<ExerciseSeed> take() { return std::move(m_seeds); }

private:
    void movesOf(int k, const ExerciseSubject& subject)
    {
        const ObjectState* from = c.visibleAt(k, subject.objectId);
        const ObjectState* to = c.visibleAt(k + 1, subject.objectId);
        if (!from || !to)
            return;
        const double move = metresBetween(from->position(), to->position(), c.field());
        // The cheap field-wide minimum comes before the reach, which looks at all other players
        // and may set a higher minimum of its own.
        if (move < c.minAskM())
            return;
        const ExerciseReach reach
            = c.reachOf(from->position(), to->position(), k, subject.objectId);
        if (move < reach.minMoveM)
            return;
        m_seeds.push_back({ m_itemKey, ExerciseKind::nextPosition, k, subject,
            PositionTruth { to->position() }, reach, 1, {}, {} });
        // A path is asked only for an uncrowded and clearly longer move. With a minMoveM of 2 m, a
        // move of 2.5 m gives just the position question, while one of 3 m gives the path question
        // as well.
        if (reach.crowded || move < 1.5 * reach.minMoveM)
            return;
        std::vector<Position> run = geometry::truthPath(*from, *to);
        // A drawn path with any non-finite point is replaced by the straight line, whose two ends
        // visibleAt has already checked.
        if (!allFinite(run))
            run = { from->position(), to->position() };
        m_seeds.push_back({ m_itemKey, ExerciseKind::nextPath, k, subject,
            PathTruth { std::move(run) }, reach, 1, {}, {} });
    }

    bool movesEnough(int k, const QString& id)
    {
        const ObjectState* from = c.visibleAt(k, id);
        const ObjectState* to = c.visibleAt(k + 1, id);
        return from && to
            && metresBetween(from->position(), to->position(), c.field()) >= c.minAskM();
    }

    // Gives at most two players: the first ball carrier who moves far enough, then the biggest
    // mover apart from that carrier. A carrier who stands still is not excluded from the search,
    // but fails its minimum move anyway.
    std::vector<QString> fallbackSubjectsAt(int k)
    {
        std::optional<QString> carrier;
        for (const StrategyObject* ball : c.balls()) {
            const std::optional<QString> candidate = c.carrierAt(k, *ball);
            if (candidate && movesEnough(k, *candidate)) {
                carrier = candidate;
                break;
            }
        }
        std::vector<QString> subjects;
        if (carrier)
            subjects.push_back(*carrier);
        if (const std::optional<QString> mover = c.biggestMoverAt(k, carrier))
            subjects.push_back(*mover);
        return subjects;
    }

    // Yields at most one seed per step, trying the surest evidence first: a change of linked
    // carrier, then a flight that ends near another player, and last a question about the ball's
    // own next spot.
    void ballSeedAt(
        const StrategyObject& ball, int k, const ObjectState& here, const ObjectState& next)
    {
        std::optional<QString> passer = c.carrierAt(k, ball);
        if (passer) {
            // Keyframes without a carrier are skipped, and the first one with a carrier decides.
            // If A carries at 2, nobody at 3 and B at 4, the pass is asked at 2 with a span of 2.
            // If A still carries at 3, the search ends there.
            for (int i = 1; i <= lookAheadFrames && k + i < c.frameCount(); ++i) {
                const std::optional<QString> later = c.carrierAt(k + i, ball);
                if (!later)
                    continue;
                if (*later != *passer) {
                    passSeed(k, i, *passer, *later);
                    return;
                }
                break;
            }
        }
        // A ball carried at the next keyframe was kept by its carrier or picked up while loose, so
        // there is no free flight to ask about.
        if (c.carrierAt(k + 1, ball))
            return;
        const double flight = metresBetween(here.position(), next.position(), c.field());
        if (flight < c.minAskM())
            return;
        // Without a link, the nearest visible player at the start counts as the passer, however
        // far away.
        if (!passer) {
            if (const auto nearest = c.nearestPlayer(k, here.position()))
                passer = nearest->id;
        }
        const auto receiver = c.nearestPlayer(k + 1, next.position());
        // A ball that stops 1.4 m from a player other than the passer becomes a pass question; at
        // 2.6 m it stays a question about the ball's position.
        if (passer && receiver && receiver->id != *passer && receiver->metres <= receiverReachM) {
            passSeed(k, 1, *passer, receiver->id);
            return;
        }
        // All visible players count here, since the moving object is the ball and none of them
        // needs leaving out.
        std::vector<Position> spots;
        for (const StrategyObject* p : c.players())
            if (const ObjectState* state = c.visibleAt(k + 1, p->id()))
                spots.push_back(state->position());
        const ExerciseReach reach = reach::ofMove(
            c.bounds(), spots, c.field(), here.position(), c.play(), next.position());
        if (flight < reach.minMoveM)
            return;
        const ExerciseSubject subject { ball.id(), true, std::nullopt, std::nullopt, false };
        m_seeds.push_back({ m_itemKey, ExerciseKind::nextPosition, k, subject,
            PositionTruth { next.position() }, reach, 1, {}, {} });
    }

    void passSeed(int k, int span, const QString& passer, const QString& receiver)
    {
        const StrategyObject* receiving = c.player(receiver);
        if (!receiving)
            return;
        const int answer = k + span;
        // Options are the visible players of the receiver's colour at the answer keyframe, which
        // lies `span` keyframes after the one asked about.
        const QStringList candidates = c.sameColourAt(answer, receiving->color());
        // A receiver no longer shown at the answer keyframe could not be picked.
        if (!candidates.contains(receiver))
            return;
        QStringList options;
        if (candidates.size() > maxPassOptions) {
            // The receiver goes in first so that the limit cannot cut it off. With nine candidates
            // p1 to p9 and receiver p8, the options are p8 and then p1 to p5.
            options.push_back(receiver);
            for (const QString& id : candidates) {
                if (options.size() >= maxPassOptions)
                    break;
                if (id != receiver)
                    options.push_back(id);
            }
        } else {
            options = candidates;
        }
        OrderedMap<QString, Position> spots;
        // The state is not null here: sameColourAt listed only ids visible at this same keyframe.
        for (const QString& id : options)
            spots.set(id, c.visibleAt(answer, id)->position());
        m_seeds.push_back({ m_itemKey, ExerciseKind::ballNext, k, c.subject(passer, false),
            ObjectTruth { receiver }, c.fixedReach(), span, options, std::move(spots) });
    }

    // Picks whom a branch question is about: a ball carrier if there is one, else the first own
    // player shown, else the shown player with the smallest id. Only a keyframe with neither a
    // carrier nor a visible player gives none.
    std::optional<QString> callSubjectAt(int k)
    {
        for (const StrategyObject* ball : c.balls())
            if (const auto carrier = c.carrierAt(k, *ball))
                return carrier;
        for (const QString& id : m_own)
            if (c.visibleAt(k, id))
                return id;
        QStringList ids;
        for (const StrategyObject* p : c.players())
            if (c.visibleAt(k, p->id()))
                ids.push_back(p->id());
        if (ids.isEmpty())
            return std::nullopt;
        return *std::min_element(ids.begin(), ids.end());
    }

    PlayContext& c;
    QString m_itemKey;
    std::vector<QString> m_own;
    std::vector<ExerciseSeed> m_seeds;
};

// Finds one or two wrong spots for a recognition question, from the most plausible source to the
// least: spots of same-coloured players, spots of the others, then points built from the move
// itself.
std::vector<Position> distractors(
    PlayContext& c, const ExerciseSeed& seed, const Position& truth, ExerciseRandom& random)
{
    const int k = static_cast<int>(seed.frame);
    const FieldRect zone = seed.reach.areaWithin(c.bounds());
    const double close = seed.reach.tolerance.closeMetres();
    const double tol = seed.reach.tolerance.metres;
    std::vector<Position> picked;
    // A spot must lie in the seed's zone, at least `close` metres from the truth so that it is
    // really wrong, and at least one tolerance from the spots already picked. The negated
    // comparisons also reject NaN.
    const auto fits = [&](const Position& p) {
        if (!(p.x() >= zone.left && p.x() <= zone.right && p.y() >= zone.top
                && p.y() <= zone.bottom))
            return false;
        if (!(metresBetween(p, truth, c.field()) >= close))
            return false;
        return std::all_of(picked.begin(), picked.end(),
            [&](const Position& q) { return metresBetween(p, q, c.field()) >= tol; });
    };
    const auto walk = [&](std::vector<Position> candidates, bool shuffle) {
        // Returning before the shuffle means a full list uses up no random numbers, so how many
        // are drawn depends on how early two spots were found.
        if (picked.size() >= 2)
            return;
        if (shuffle)
            shuffleWith(candidates, random);
        for (const Position& p : candidates) {
            if (picked.size() >= 2)
                return;
            if (fits(p))
                picked.push_back(p);
        }
    };
    const StrategyObject* subject = c.player(seed.subject.objectId);
    std::vector<Position> mates, others;
    for (const StrategyObject* p : c.players()) {
        if (p->id() == seed.subject.objectId)
            continue;
        const ObjectState* state = c.visibleAt(k + 1, p->id());
        if (!state)
            continue;
        // A ball has no entry among the players, so `subject` is null for it and all players land
        // in `others`.
        if (subject && p->color() == subject->color())
            mates.push_back(state->position());
        else
            others.push_back(state->position());
    }
    walk(std::move(mates), true);
    walk(std::move(others), true);
    const ObjectState* startState = c.visibleAt(k, seed.subject.objectId);
    const Position start = startState ? startState->position() : truth;
    const Position mirrored = geometry::reflect(truth, start, zone);
    // Tried in this fixed order and still subject to `fits`. With a tolerance of 2 m, the second
    // point lies 6 m behind the start and the third 8 m ahead of it on the line through the truth.
    walk({ mirrored, geometry::along(start, truth, c.field(), zone, -3.0 * tol),
             geometry::along(start, truth, c.field(), zone, 4.0 * tol) },
        false);
    // When no candidate fits, the mirrored spot is used without the test, so recognition still
    // offers two choices.
    if (picked.empty())
        picked.push_back(mirrored);
    return picked;
}

} // namespace

std::vector<ExerciseSeed> eligibleSeeds(const FieldRect& board, const BranchNodeMap& branches,
    const QString& itemKey, const std::vector<FrameData>& frames, const QString& branchId,
    const Strategy& play, const QSet<QString>& ownIds)
{
    // A move needs two keyframes and its distances need real metres, so these are checked before
    // any context is built.
    if (frames.size() < 2 || !hasMeasurableField(play.fieldConfiguration()))
        return {};
    PlayContext context(board, frames, play);
    SeedBuilder builder(context, itemKey, ownIds);
    builder.movementSeeds();
    builder.ballSeeds();
    builder.branchSeeds(branches, branchId);
    return builder.take();
}

Exercise materialize(const ExerciseSeed& seed, ExerciseLevel level, ExerciseRandom& random,
    const FieldRect& board, const std::vector<FrameData>& frames, const Strategy& play)
{
    // Other levels carry no choices and leave `random` untouched.
    if (level != ExerciseLevel::recognition)
        return { seed, level, {} };
    const auto* truth = std::get_if<PositionTruth>(&seed.truth);
    // Path, pass and branch seeds hold another kind of truth and end in the exception.
    if (!truth)
        throw ArgumentError(QStringLiteral("Recognition needs a position truth"));
    PlayContext context(board, frames, play);
    // The truth enters first, so the shuffle below is what hides it.
    std::vector<Position> choices { truth->position };
    for (const Position& p : distractors(context, seed, truth->position, random))
        choices.push_back(p);
    shuffleWith(choices, random);
    return { seed, ExerciseLevel::recognition, std::move(choices) };
}

} // namespace velmora::exercises
