#pragma once

#include <QMarginsF>
#include <QSizeF>

namespace velmora {

// The two layout rules every study board shares: its size inside an area and the insets the
// framed play keeps clear of the overlays around it (prompt band and rail above and right, the
// feedback, notes and legend bands below).
struct StudyBoardLayout {
    // The area's height, and a width of at most 16:9 of it.
    static QSizeF boardSize(QSizeF available);
    static QMarginsF safeInsets(bool compact, bool hasLegend, bool hasNotes, QMarginsF viewPadding,
        bool hasChapter = false);
};

} // namespace velmora
