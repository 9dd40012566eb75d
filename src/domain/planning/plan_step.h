#pragma once

#include "data/models/plan_layout_models.h"
#include "data/models/visibility_preset.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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

// What the step sheet and strip know of a play's view presets: none until the play is read.
struct PlanStepViews {
    std::vector<VisibilityPreset> presets {}; // in the play's order; empty while not ready
    bool ready = false;

    friend bool operator==(const PlanStepViews&, const PlanStepViews&) = default;
};

// The duration slider: 5 up to the ceiling in steps of 5. The ceiling is 30, or the minutes
// rounded up to a multiple of 5 when longer, so a long stored step keeps its value.
struct PlanDurationRange {
    int64_t ceiling = 30;
    int64_t divisions = 5;
    // The thumb's place: the minutes clamped into the range; the value text keeps the minutes.
    int64_t thumb = 10;

    static PlanDurationRange of(int64_t minutes);
    friend bool operator==(const PlanDurationRange&, const PlanDurationRange&) = default;
};

// How a step's chosen view reads against the play's presets.
struct PlanStepView {
    enum class Kind {
        hidden, // no pill: no views, or nothing chosen and nothing to choose
        missing, // chosen, known presets, and none has that id
        preset, // the chosen preset was found
        defaultView, // nothing chosen (or not yet known) and presets to choose from
    };
    Kind kind = Kind::hidden;
    QString presetName {}; // the found preset's name

    static PlanStepView of(const PlanStep& step, const std::optional<PlanStepViews>& views);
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
