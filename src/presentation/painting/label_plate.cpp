/*
 * Picks a label's plate from the ink's contrast against white and derives the colours that go with
 * it. Colours are ARGB packed in the low 32 bits of an int64_t.
 */
#include "presentation/painting/label_plate.h"

#include "presentation/painting/contrast.h"

#include <cmath>

namespace velmora::LabelPlates {

namespace {

int64_t withOpacity(int64_t argb, double opacity)
{
    // Rounds to the nearest alpha step: 0.45 gives 114.75, so 115. The mask below drops the ink's
    // own alpha.
    const auto alpha = static_cast<int64_t>(std::lround(opacity * 255.0));
    return (alpha << 24) | (argb & 0xFFFFFF);
}

} // namespace

int64_t plateColor(LabelPlate plate)
{
    // Near-opaque so the field's markings do not show through the text.
    return plate == LabelPlate::light ? 0xF2FAFAFA : 0xE6212121;
}

LabelPlate forContrastAgainstWhite(double ratio)
{
    return ratio >= 3.0 ? LabelPlate::light : LabelPlate::dark;
}

LabelPlate forInk(int64_t ink)
{
    return forContrastAgainstWhite(contrastRatio(ink, 0xFFFFFFFF));
}

int64_t rim(LabelPlate plate, int64_t ink)
{
    return withOpacity(ink, plate == LabelPlate::dark ? 0.45 : 0.2);
}

} // namespace velmora::LabelPlates
