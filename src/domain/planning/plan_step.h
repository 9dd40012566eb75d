#pragma once

#include "data/models/plan_layout_models.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace velmora {

// The values of one outline step the step sheet edits: a play's or a free step's.
struct PlanStep {
    QString title {}; // free steps only
    QString notes {};
    int64_t difficulty = 3;
    int64_t minutes = 10;
    std::optional<QString> presetId {}; // none: the play's default view

    struct Changes {
        std::optional<QString> title {};
        std::optional<QString> notes {};
        std::optional<int64_t> difficulty {};
        std::optional<int64_t> minutes {};
    };
    // The preset is always kept.
    PlanStep copyWith(const Changes& changes) const
    {
        PlanStep out = *this;
        if (changes.title)
            out.title = *changes.title;
        if (changes.notes)
            out.notes = *changes.notes;
        if (changes.difficulty)
            out.difficulty = *changes.difficulty;
        if (changes.minutes)
            out.minutes = *changes.minutes;
        return out;
    }
    PlanStep withPreset(std::optional<QString> id) const
    {
        PlanStep out = *this;
        out.presetId = std::move(id);
        return out;
    }

    friend bool operator==(const PlanStep&, const PlanStep&) = default;
};

struct PlanFreeStepX {
    // The title unless it is blank (shown untrimmed), else "Free step".
    static QString label(const PlanFreeStep& step);
    // Difficulty 3, no preset.
    static PlanStep step(const PlanFreeStep& step);
    // Same id; title, minutes and notes of the edited values.
    static PlanFreeStep withStep(const PlanFreeStep& step, const PlanStep& edited);
};

} // namespace velmora
