#pragma once

#include "presentation/widgets/sharing/viewer_preview.h"

#include <QApplication>

namespace velmora::test {

// The viewer preview's sheet (or gate) when one is shown, over the window or inside a dialog.
inline velmora::ViewerPreviewSheet* shownPreviewSheet()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // By name: the sheet's class has no meta-object of its own to find it by.
        for (QWidget* found : top->findChildren<QWidget*>(QStringLiteral("viewer_preview_sheet")))
            if (auto* sheet = dynamic_cast<velmora::ViewerPreviewSheet*>(found);
                sheet && sheet->isVisible())
                return sheet;
    }
    return nullptr;
}

} // namespace velmora::test
