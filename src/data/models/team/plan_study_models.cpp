/*
 * Works out how far a player has studied a plan, builds the lookup key of a review memory, and
 * turns both records into changed copies, JSON, hashes and text. standingOver counts completed ids
 * first and consults unsettled about the checks only once nothing is left to complete. The records
 * have no setters: copyWith copies the fields, lays the given changes over them and builds a new
 * object. A new field has to be added by hand to copyWith, toJson, hash and toString, while the
 * defaulted equality picks it up by itself.
 */
#include "data/models/team/plan_study_models.h"

#include "data/models/internal/change.h"
#include "data/models/internal/hashing.h"
#include "data/models/internal/json_support.h"
#include "data/models/internal/text_form.h"

#include "core/json.h"

#include <QSet>

namespace velmora {

using namespace models_internal;

// ---- PlanStudyProgress ----

StudyStanding PlanStudyProgress::standingOver(const QStringList& itemIds) const
{
    // Repeated ids are dropped first, since total is the size of this list: [a, b, a] gives total
    // 2, not 3.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& id : itemIds) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.push_back(id);
        }
    }
    const QSet<QString> completed(m.completedStrategyIds.begin(), m.completedStrategyIds.end());
    StudyStanding standing;
    standing.total = distinct.size();
    // The loop runs over the given items, not over the completed ones, so completed ids outside
    // the list add nothing and done cannot exceed total.
    for (const QString& id : distinct)
        standing.done += completed.contains(id) ? 1 : 0;
    // The order of the tests decides the empty list: 0 done of 0 stops here as toStudy instead of
    // falling through to finished. For items [a, b], completing a gives inProgress, and completing
    // both gives toCheck or finished, depending on unsettled.
    if (standing.done == 0)
        standing.stage = StudyStage::toStudy;
    else if (standing.done < standing.total)
        standing.stage = StudyStage::inProgress;
    else
        standing.stage = unsettled(distinct).isEmpty() ? StudyStage::finished : StudyStage::toCheck;
    return standing;
}

QStringList PlanStudyProgress::unsettled(const QStringList& itemIds) const
{
    // One checked item is enough to switch the fallback off: with a and b completed but only a
    // checked, b stays open even when completedAt is set. The reference binds directly to the
    // chosen member, so no list is copied.
    const QStringList& checkedList
        = m.checkedItems.isEmpty() && m.completedAt ? m.completedStrategyIds : m.checkedItems;
    const QSet<QString> checked(checkedList.begin(), checkedList.end());
    QStringList open;
    // A repeated id is returned as often as it was given; standingOver avoids that by passing its
    // distinct list.
    for (const QString& id : itemIds)
        if (!checked.contains(id))
            open.push_back(id);
    return open;
}

PlanStudyProgress PlanStudyProgress::copyWith(const Changes& c) const
{
    Fields f = m;
    change(f.planId, c.planId);
    change(f.teamId, c.teamId);
    change(f.completedStrategyIds, c.completedStrategyIds);
    change(f.totalItems, c.totalItems);
    change(f.completedAt, c.completedAt);
    change(f.updatedAt, c.updatedAt);
    change(f.seenSteps, c.seenSteps);
    change(f.checkedItems, c.checkedItems);
    return PlanStudyProgress(std::move(f));
}

Json PlanStudyProgress::toJson() const
{
    // The argument matches the number of add calls below; keep the two in step.
    return ObjectWriter(8)
        .add("planId", jsonText(m.planId))
        .add("teamId", jsonText(m.teamId))
        .add("completedStrategyIds", jsonStringList(m.completedStrategyIds))
        .add("totalItems", jsonOptionalInt(m.totalItems))
        .add("completedAt", jsonOptionalDateTime(m.completedAt))
        .add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .add("seenSteps", jsonStringList(m.seenSteps))
        .add("checkedItems", jsonStringList(m.checkedItems))
        .take();
}

std::size_t PlanStudyProgress::hash() const
{
    return hashRecord("PlanStudyProgress", m.planId, m.teamId, m.completedStrategyIds, m.totalItems,
        m.completedAt, m.updatedAt, m.seenSteps, m.checkedItems);
}

QString PlanStudyProgress::toString() const
{
    return TextForm("PlanStudyProgress")
        .field("planId", m.planId)
        .field("teamId", m.teamId)
        .field("completedStrategyIds", m.completedStrategyIds)
        .field("totalItems", m.totalItems)
        .field("completedAt", m.completedAt)
        .field("updatedAt", m.updatedAt)
        .field("seenSteps", m.seenSteps)
        .field("checkedItems", m.checkedItems)
        .text();
}

// ---- ExerciseMemory ----

QString ExerciseMemory::key() const
{
    // The team id is not part of the key, so memories that differ only in team share one. For plan
    // p1, item s4 and kind k the result is "p1|s4|k".
    return m.planId + u'|' + m.itemKey + u'|' + m.kind;
}

ExerciseMemory ExerciseMemory::copyWith(const Changes& c) const
{
    // Changing the plan, item or kind gives the copy a different key(), so anything stored under
    // the old key no longer matches it.
    Fields f = m;
    change(f.planId, c.planId);
    change(f.teamId, c.teamId);
    change(f.itemKey, c.itemKey);
    change(f.kind, c.kind);
    change(f.box, c.box);
    change(f.dueAt, c.dueAt);
    change(f.lastOutcome, c.lastOutcome);
    change(f.answered, c.answered);
    change(f.right, c.right);
    change(f.lastAnsweredAt, c.lastAnsweredAt);
    change(f.updatedAt, c.updatedAt);
    return ExerciseMemory(std::move(f));
}

Json ExerciseMemory::toJson() const
{
    return ObjectWriter(11)
        .add("planId", jsonText(m.planId))
        .add("teamId", jsonText(m.teamId))
        .add("itemKey", jsonText(m.itemKey))
        .add("kind", jsonText(m.kind))
        .add("box", m.box)
        .add("dueAt", jsonOptionalDateTime(m.dueAt))
        .add("lastOutcome", jsonOptionalText(m.lastOutcome))
        .add("answered", m.answered)
        .add("right", m.right)
        .add("lastAnsweredAt", jsonOptionalDateTime(m.lastAnsweredAt))
        .add("updatedAt", jsonOptionalDateTime(m.updatedAt))
        .take();
}

std::size_t ExerciseMemory::hash() const
{
    // Takes in the same fields that equality compares. A field that equality ignored must not be
    // hashed, or equal memories could hash differently.
    return hashRecord("ExerciseMemory", m.planId, m.teamId, m.itemKey, m.kind, m.box, m.dueAt,
        m.lastOutcome, m.answered, m.right, m.lastAnsweredAt, m.updatedAt);
}

QString ExerciseMemory::toString() const
{
    return TextForm("ExerciseMemory")
        .field("planId", m.planId)
        .field("teamId", m.teamId)
        .field("itemKey", m.itemKey)
        .field("kind", m.kind)
        .field("box", m.box)
        .field("dueAt", m.dueAt)
        .field("lastOutcome", m.lastOutcome)
        .field("answered", m.answered)
        .field("right", m.right)
        .field("lastAnsweredAt", m.lastAnsweredAt)
        .field("updatedAt", m.updatedAt)
        .text();
}

} // namespace velmora
