/*
 * Builders and text forms shared by the planning tests. The builders fill in the few fields a test
 * cares about, and describe renders an outline or a row list as one line, so that a failed
 * comparison can be read directly. rowsFrom goes the other way and makes rows out of such a line.
 */
#pragma once

#include "data/models/personal_plan_models.h"
#include "data/models/training_plan_models.h"
#include "domain/planning/plan_outlines.h"
#include "domain/planning/plan_rows.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace velmora::plan_testing {

// The play id differs from the uid by its prefix, so code that mixes up the two keys cannot pass
// by luck.
inline TrainingPlanItem item(const char* uid, int64_t order, int64_t minutes = 10)
{
    return TrainingPlanItem({ .teamStrategyId = QStringLiteral("ts-") + QString::fromLatin1(uid),
        .order = order,
        .estimatedMinutes = minutes,
        .uid = QString::fromLatin1(uid) });
}

inline PlanFreeStep freeStep(const char* id, int64_t minutes = 10, const char* title = "")
{
    return PlanFreeStep(
        { .id = QString::fromLatin1(id), .title = QString::fromLatin1(title), .minutes = minutes });
}

// Without a title the id is used, which makes the block a titled one with its own header row; pass
// "" for an untitled block.
inline PlanBlock block(const char* id, QStringList entries = {},
    std::vector<PlanFreeStep> free = {}, const char* title = nullptr)
{
    return PlanBlock({ .id = QString::fromLatin1(id),
        .title = title ? QString::fromLatin1(title) : QString::fromLatin1(id),
        .entries = std::move(entries),
        .freeSteps = std::move(free) });
}

// "A: x y ~f1 | B: z": each block's id, then its steps (free steps marked "~").
template<typename T> QString describe(const PlanOutline<T>& outline)
{
    QStringList blocks;
    for (const auto& b : outline.blocks) {
        QString text = b.block.id() + u':';
        for (const auto& s : b.steps)
            text += (s.isFree() ? QStringLiteral(" ~") : QStringLiteral(" ")) + s.id();
        blocks.push_back(text);
    }
    return blocks.join(QStringLiteral(" | "));
}

// "hA a eA": header, step and end rows by their ids.
template<typename T> QString describe(const PlanRows<T>& rows)
{
    QStringList out;
    for (const auto& r : rows) {
        if (auto h = r.asHeader())
            out.push_back(u'h' + h->block.id());
        else if (auto s = r.asStep())
            out.push_back(s->step.id());
        else
            out.push_back(u'e' + r.asEnd()->blockId);
    }
    return out.join(u' ');
}

// Rows from that form: "hX" a header of a titled block X, "eX" its end, "~f" a free step, any
// other word a play of that uid.
inline PlanRows<TrainingPlanItem> rowsFrom(const QString& text)
{
    PlanRows<TrainingPlanItem> rows;
    // Counts plays alone, so headers, ends and free steps leave no gaps in the order.
    int64_t order = 0;
    // Dropping empty parts makes "" an empty list and guarantees that word[0] exists below.
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A lone "h" or "e" is still a play, but a longer word starting with either is read as a
        // marker: "hat" would be the header of a block "at". Play names in these texts must avoid
        // that.
        if (word.size() > 1 && word[0] == u'h')
            rows.push_back(PlanRow<TrainingPlanItem>::header(
                PlanBlock({ .id = word.mid(1), .title = word.mid(1) })));
        else if (word.size() > 1 && word[0] == u'e')
            rows.push_back(PlanRow<TrainingPlanItem>::end(word.mid(1)));
        else if (word[0] == u'~')
            rows.push_back(PlanRow<TrainingPlanItem>::step(
                OutlineStep<TrainingPlanItem>::free(PlanFreeStep({ .id = word.mid(1) }))));
        else
            rows.push_back(PlanRow<TrainingPlanItem>::step(OutlineStep<TrainingPlanItem>::strategy(
                item(word.toLatin1().constData(), order++), word)));
    }
    return rows;
}

} // namespace velmora::plan_testing
