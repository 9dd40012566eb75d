/*
 * Compares a FramelessScrollArea pixel by pixel with a stock QScrollArea whose frame is turned
 * off. Both get the same style sheet, bar policies, content and size, are drawn off screen by
 * painted(), and must not differ in a single colour channel.
 */
#include "presentation/widgets/frameless_scroll_area.h"
#include "support/image_difference.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace velmora {

using velmora::test_support::channelDifference;

namespace {

// Whatever the widget leaves unpainted keeps the solid ground colour, because the window
// background flag is left out of the render. Painting too little therefore shows up as a
// difference just as painting too much does.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 60, 60));
    QPainter painter(&image);
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Skipping its own paint leaves the picture as a stock frameless scroll area paints it, style
// sheet borders and grounds, bars and corner included.
TEST(FramelessScrollArea, PaintsAsAStockScrollAreaWithoutAFrame)
{
    struct Case {
        const char* name;
        QString styleSheet;
        Qt::ScrollBarPolicy bars;
    };
    const Case cases[] = {
        { "plain", {}, Qt::ScrollBarAsNeeded },
        { "transparent ground", QStringLiteral("QScrollArea { background: transparent; }"),
            Qt::ScrollBarAsNeeded },
        { "style sheet border and ground",
            QStringLiteral("QScrollArea { border: 3px solid #2E7D32; background: #FFF8E1; }"),
            Qt::ScrollBarAsNeeded },
        { "both bars and their corner", {}, Qt::ScrollBarAlwaysOn },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QScrollArea stock;
        stock.setFrameShape(QFrame::NoFrame);
        FramelessScrollArea frameless;
        for (QScrollArea* area : { &stock, static_cast<QScrollArea*>(&frameless) }) {
            area->setStyleSheet(c.styleSheet);
            area->setHorizontalScrollBarPolicy(c.bars);
            area->setVerticalScrollBarPolicy(c.bars);
            auto* content = new QLabel(QStringLiteral("Frames of the main line"));
            // The content exceeds the 200 x 120 area both ways, so bars set to "as needed" are
            // needed in both directions too.
            content->setFixedSize(400, 300);
            area->setWidget(content);
            area->resize(200, 120);
        }
        EXPECT_EQ(channelDifference(painted(frameless), painted(stock)), 0);
    }
}

} // namespace

} // namespace velmora
