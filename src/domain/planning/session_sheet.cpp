/*
 * Turns a team or personal plan into a printable sheet of numbered items, grouped in blocks with
 * their sides. Both builders fill the heading first, then pass a callback to one shared block
 * walker, which numbers the steps and handles free steps itself. Links come later: the sheet lists
 * its source ids, a caller finds links for them, and a copy of the sheet takes them in. The hash
 * functions nest as the sheet does, each level seeding the next.
 */
#include "domain/planning/session_sheet.h"

#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_outlines.h"
#include "domain/planning/plan_step.h"

#include "core/text.h"
#include "i18n/date_skeleton.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>

namespace velmora {

namespace {

// The leading true or false keeps an absent value and a present empty string from feeding the same
// input to the hash.
std::size_t hashOf(const std::optional<QString>& v, std::size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

// Each element's hash seeds the next, so the order of the list counts; an empty list returns the
// seed unchanged.
template<typename T> std::size_t hashList(const std::vector<T>& list, std::size_t seed)
{
    for (const auto& e : list)
        seed = qHash(e, seed);
    return seed;
}

// The blocks of an outline, numbered across the sheet.
template<typename T, typename ItemOf>
std::vector<SessionSheetBlock> blocksOf(
    const PlanOutline<T>& outline, ItemOf itemOf, const QHash<QString, QString>& memberNames)
{
    std::vector<SessionSheetBlock> out;
    // Declared outside the block loop so that numbers run on: blocks of two and three steps are
    // numbered 1 to 2 and 3 to 5.
    int64_t counter = 0;
    for (const auto& ob : outline.blocks) {
        SessionSheetBlock block { .title = ob.block.title(),
            .note = ob.block.note(),
            .simultaneous = ob.block.simultaneous() };
        for (const PlanSide& side : ob.block.sides()) {
            SessionSheetSide s { .label = PlanSideLabel::label(side),
                .colour = BibColours::argb(PlanSideLabel::bibColour(side)) };
            // An id without a known name still takes a place in the list, under a placeholder, so
            // the side keeps its size. Guests follow as they are, since they have no id to look
            // up.
            for (const QString& id : side.memberIds()) {
                auto it = memberNames.constFind(id);
                s.members.push_back(it != memberNames.constEnd()
                        ? *it
                        : planText(u"community.moderation.formerMember"));
            }
            s.members.append(side.guests());
            block.sides.push_back(std::move(s));
        }
        for (const auto& step : ob.steps) {
            // Counted before the branch so that plays and free steps share one sequence.
            ++counter;
            if (const T* item = step.item()) {
                block.items.push_back(itemOf(*item, counter));
                continue;
            }
            // A step without an item must hold a free step; the pointer is dereferenced without a
            // check.
            const PlanFreeStep& free = *step.freeStep();
            block.items.push_back({ .number = counter,
                .title = PlanFreeStepX::label(free),
                .minutes = free.minutes(),
                .difficulty = 0,
                .notes = free.notes(),
                .isFreeStep = true });
        }
        out.push_back(std::move(block));
    }
    return out;
}

// Shared by both plan types, which only need the same accessors. The default title replaces an
// empty name only; a name made of spaces is kept. Blocks start empty and are filled by the caller.
template<typename Plan> SessionSheet sheetHead(const Plan& plan, QStringView defaultTitle)
{
    return SessionSheet { .title = plan.name().isEmpty() ? planText(defaultTitle) : plan.name(),
        .dateLine = sessionSheetDateLine(plan.scheduledAt()),
        .planTypeLabel = displayName(plan.type()),
        .objectives = plan.objectives(),
        .blocks = {} };
}

// Keeps a missing key apart from a key stored with an empty value, so callers apply their fallback
// text only when the key is absent.
std::optional<QString> lookup(const QHash<QString, QString>& map, const QString& key)
{
    auto it = map.constFind(key);
    return it == map.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

int64_t SessionSheetBlock::minutes() const
{
    int64_t total = 0;
    // Items of 10 and 15 minutes give 15 when simultaneous, otherwise 25. A block without items
    // gives 0.
    for (const auto& item : items)
        total = simultaneous ? std::max(total, item.minutes) : total + item.minutes;
    return total;
}

std::vector<SessionSheetItem> SessionSheet::items() const
{
    std::vector<SessionSheetItem> out;
    for (const auto& b : blocks)
        out.insert(out.end(), b.items.begin(), b.items.end());
    return out;
}

int64_t SessionSheet::totalMinutes() const
{
    int64_t total = 0;
    // Blocks are added up even when the items inside one run side by side.
    for (const auto& b : blocks)
        total += b.minutes();
    return total;
}

QStringList SessionSheet::sourceIds() const
{
    QStringList out;
    QSet<QString> seen;
    for (const auto& b : blocks) {
        for (const auto& item : b.items) {
            // The set answers whether an id was already taken, while the list keeps the order,
            // which the set would lose.
            if (item.sourceStrategyId && !seen.contains(*item.sourceStrategyId)) {
                seen.insert(*item.sourceStrategyId);
                out.push_back(*item.sourceStrategyId);
            }
        }
    }
    return out;
}

// Works on a copy and leaves this sheet as it was. An item whose source id is not in the map keeps
// the link it already had, so a second call adds to or replaces links but never clears one.
SessionSheet SessionSheet::withLinks(const QHash<QString, SessionSheetLink>& links) const
{
    if (links.isEmpty())
        return *this;
    SessionSheet out = *this;
    for (auto& b : out.blocks) {
        for (auto& item : b.items) {
            if (!item.sourceStrategyId || item.isFreeStep)
                continue;
            auto it = links.constFind(*item.sourceStrategyId);
            if (it != links.constEnd())
                item.link = *it;
        }
    }
    return out;
}

// Hashes the same parts of the expiry that tell two times apart here: the instant and the UTC
// flag. Whether there is an expiry is mixed in first.
std::size_t qHash(const SessionSheetLink& v, std::size_t seed)
{
    seed = qHashMulti(seed, v.url, v.expiresAt.has_value());
    return v.expiresAt ? qHashMulti(seed, v.expiresAt->microsecondsSinceEpoch, v.expiresAt->isUtc)
                       : seed;
}

// Covers each field of the item, link included. A field added to the struct takes part in the
// defaulted equality by itself, but has to be added here by hand to influence the hash.
std::size_t qHash(const SessionSheetItem& v, std::size_t seed)
{
    seed = qHashMulti(seed, v.number, v.title, v.minutes, v.difficulty, v.notes, v.isFreeStep);
    seed = hashOf(v.viewName, seed);
    seed = hashOf(v.localStrategyId, seed);
    seed = hashOf(v.sourceStrategyId, seed);
    return v.link ? qHash(*v.link, seed) : qHashMulti(seed, false);
}

std::size_t qHash(const SessionSheetSide& v, std::size_t seed)
{
    return qHashMulti(seed, v.label, v.colour, v.members);
}

std::size_t qHash(const SessionSheetBlock& v, std::size_t seed)
{
    seed = qHashMulti(seed, v.title, v.note, v.simultaneous);
    // The inner call runs first, so the sides seed the hash of the items.
    return hashList(v.items, hashList(v.sides, seed));
}

std::size_t qHash(const SessionSheet& v, std::size_t seed)
{
    seed = qHashMulti(seed, v.title, v.dateLine, v.planTypeLabel, v.objectives);
    return hashList(v.blocks, seed);
}

QString sessionSheetDateLine(const std::optional<DateTime>& scheduledAt)
{
    if (!scheduledAt)
        return planText(u"training.noDateSet");
    return i18n::formatDateSkeleton(*scheduledAt, u"yMMMEd") + u' '
        + i18n::formatDateSkeleton(*scheduledAt, u"jm");
}

SessionSheet buildTeamSessionSheet(const TrainingPlan& plan,
    const QHash<QString, SessionSheetView>& views, const QHash<QString, QString>& memberNames,
    const QHash<QString, QString>& playNames, const QHash<QString, QString>& sourceIds)
{
    SessionSheet sheet = sheetHead(plan, u"training.trainingPlan");
    const QString encrypted = planText(u"training.encryptedStrategy");
    auto itemOf = [&](const TrainingPlanItem& item, int64_t number) {
        // Two keys are in use: the view is found by the item's own uid where it has one, so the
        // same play can appear twice with different views, while title and source id go by the
        // play's id.
        const QString key = item.uid().isEmpty() ? item.teamStrategyId() : item.uid();
        // A key without a view yields a default one, leaving both the view name and the local play
        // unset.
        const auto view = views.value(key);
        return SessionSheetItem { .number = number,
            .title = lookup(playNames, item.teamStrategyId()).value_or(encrypted),
            .minutes = item.estimatedMinutes(),
            .difficulty = item.difficulty(),
            .notes = item.notes(),
            .viewName = view.viewName,
            .localStrategyId = view.localStrategyId,
            .sourceStrategyId = lookup(sourceIds, item.teamStrategyId()) };
    };
    sheet.blocks = blocksOf(TrainingPlanOutline::outline(plan), itemOf, memberNames);
    return sheet;
}

SessionSheet buildPersonalSessionSheet(
    const PersonalPlan& plan, const QHash<QString, QString>& playNames)
{
    SessionSheet sheet = sheetHead(plan, u"planner.untitledPlan");
    auto itemOf = [&](const PersonalPlanItem& item, int64_t number) {
        const auto name = lookup(playNames, item.strategyId());
        // A play that no longer has a name gets neither id, so it is not listed among the source
        // ids and withLinks passes over it. For a play that is found, one library id serves as
        // both local and source id.
        const auto id = name ? std::optional<QString>(item.strategyId()) : std::nullopt;
        return SessionSheetItem { .number = number,
            .title = name.value_or(planText(u"planner.missingStrategy")),
            .minutes = item.estimatedMinutes(),
            .difficulty = item.difficulty(),
            .notes = item.notes(),
            .localStrategyId = id,
            .sourceStrategyId = id };
    };
    sheet.blocks = blocksOf(PersonalPlanOutline::outline(plan), itemOf, {});
    return sheet;
}

} // namespace velmora
