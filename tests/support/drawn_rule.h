#pragma once

#include <QFrame>
#include <QImage>
#include <QWidget>

#include <vector>

namespace velmora::test {

// How many pixel rows of `line`, drawn on white, its rule covers half way across: the thickness
// a horizontal divider is drawn at.
inline int drawnRuleRows(QWidget* line)
{
    QImage drawn(line->size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    line->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    int rows = 0;
    for (int y = 0; y < drawn.height(); ++y)
        if (drawn.pixel(drawn.width() / 2, y) != qRgb(255, 255, 255))
            ++rows;
    return rows;
}

// The horizontal rules (frames of the horizontal line shape) under `root`.
inline std::vector<QFrame*> horizontalRules(QWidget* root)
{
    std::vector<QFrame*> rules;
    for (QFrame* frame : root->findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine)
            rules.push_back(frame);
    return rules;
}

} // namespace velmora::test
