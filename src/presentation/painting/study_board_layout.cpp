/*
 * Plain arithmetic in the unit of its inputs: it caps a study board at 16:9 and sums fixed bands
 * for the overlays.
 */
#include "presentation/painting/study_board_layout.h"

#include <algorithm>

namespace velmora {

QSizeF StudyBoardLayout::boardSize(QSizeF available)
{
    return { std::min(available.width(), available.height() * 16.0 / 9.0), available.height() };
}

QMarginsF StudyBoardLayout::safeInsets(
    bool compact, bool hasLegend, bool hasNotes, QMarginsF viewPadding, bool hasChapter)
{
    double extra = 0.0;
    // With both bands on a compact board, extra is 48 + 34 + 55 = 137.
    if (hasLegend || hasNotes)
        extra = 48.0 + (hasLegend ? 34.0 : 0.0) + (hasNotes ? (compact ? 55.0 : 74.0) : 0.0);
    return { viewPadding.left(), viewPadding.top() + 124.0 + (hasChapter ? 18.0 : 0.0),
        viewPadding.right() + 72.0, viewPadding.bottom() + 48.0 + extra };
}

} // namespace velmora
