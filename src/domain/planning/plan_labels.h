#pragma once

#include "data/models/plan_layout_models.h"
#include "domain/planning/plan_sides.h"

#include "core/color.h"

#include <QString>

#include <cstdint>

namespace velmora {

// The texts of plan labels are looked up in the current language at each call.

// A localised text by key path; the key itself when the text tree has none.
QString planText(QStringView keyPath);

struct BibColourLabel {
    static QString label(BibColour colour);
    // The display colour, opaque, in sRGB.
    static Color color(BibColour colour);
};

struct PlanSideLabel {
    static BibColour bibColour(const PlanSide& side) { return BibColours::of(side.bib()); }
    // The side's own name (untrimmed) unless it is blank, else its colour's name.
    static QString label(const PlanSide& side);
};

struct DifficultyBandLabel {
    static QString label(DifficultyBand band);
};

// The band name of a difficulty; below 1 counts as 1, above 5 as 5.
QString difficultyLabel(int64_t difficulty);

} // namespace velmora
