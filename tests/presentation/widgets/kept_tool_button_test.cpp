/*
 * Compares a KeptToolButton with a stock QToolButton after each of a series of changes, over a
 * checkered ground. The kept button is painted in two ways, by itself and through its parent with
 * paintParentPainted, and both must match the stock picture. The steps build on each other and
 * include states named as painted as stock, such as checked, down and with an arrow.
 */
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/kept_tool_button.h"
#include "presentation/widgets/parent_painted.h"
#include "support/image_difference.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace velmora {

using velmora::test_support::channelDifference;

namespace {

// A busy ground, so that a wrongly blended or missing pixel shows.
QImage checkers(QSize size)
{
    // Made from the size alone, so every picture of one size starts from identical pixels and any
    // difference comes from the widget.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int y = 0; y < size.height(); y += 6) {
        for (int x = 0; x < size.width(); x += 6)
            painter.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(30, 90, 160) : Qt::white);
    }
    return image;
}

// The widget as the window paints it, over the ground.
QImage paintedOnCheckers(QWidget& widget)
{
    QImage image = checkers(widget.size());
    QPainter painter(&image);
    // The flags leave out the window background, so whatever the button does not paint shows the
    // ground.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The widget as its parent paints it (its own paints are off), over the ground.
QImage paintedByParent(QWidget& widget)
{
    QImage image = checkers(widget.size());
    QPainter painter(&image);
    // The parent paints in its own coordinates. For the kept button at (40, 0) the painter moves
    // 40 to the left, so that the button's corner lands on the image's corner.
    painter.translate(-widget.pos());
    // The area passed is the button's own geometry, in the parent's coordinates, to match the
    // moved painter.
    paintParentPainted(*widget.parentWidget(), painter, widget.geometry());
    return image;
}

using ButtonChange = std::function<void(QWidget&)>;

struct Step {
    const char* name;
    ButtonChange change;
};

TEST(KeptToolButton, PaintsAsTheStockOneThroughItsChanges)
{
    const auto setUp = [](QToolButton& button) {
        // An auto-raised button at rest draws no frame, which leaves just the glyph to compare.
        button.setAutoRaise(true);
        button.setFont(iconFont(22));
        // The text is a code point from the private use area, which shows as a glyph only in the
        // icon font set on the line before.
        button.setText(QString(QChar(0xE037)));
        button.setFixedSize(34, 34);
        QPalette palette = button.palette();
        palette.setColor(QPalette::ButtonText, QColor(0xFF2E7D32));
        button.setPalette(palette);
    };
    // The steps take a plain QWidget, but they are only ever run on the two buttons made below, so
    // the cast holds.
    const auto tool = [](QWidget& w) -> QToolButton& { return static_cast<QToolButton&>(w); };
    // The first two steps change nothing: one compares the first paint, the other a repaint of the
    // same state.
    const Step steps[] = {
        { "first paint", [](QWidget&) {} },
        { "kept paint", [](QWidget&) {} },
        { "other glyph", [&](QWidget& w) { tool(w).setText(QString(QChar(0xE034))); } },
        { "other colour",
            [](QWidget& w) {
                QPalette palette = w.palette();
                palette.setColor(QPalette::ButtonText, QColor(0xFFC62828));
                w.setPalette(palette);
            } },
        { "larger font", [](QWidget& w) { w.setFont(iconFont(28)); } },
        { "disabled", [](QWidget& w) { w.setEnabled(false); } },
        { "checked, painted as stock",
            [&](QWidget& w) {
                // Ends the disabled state of the step before. Checkable has to come first, as
                // setChecked does nothing on a button that is not checkable.
                w.setEnabled(true);
                tool(w).setCheckable(true);
                tool(w).setChecked(true);
            } },
        { "at rest again", [&](QWidget& w) { tool(w).setChecked(false); } },
        { "down, painted as stock", [&](QWidget& w) { tool(w).setDown(true); } },
        { "an arrow, painted as stock",
            [&](QWidget& w) {
                // Released before the arrow is set, so that the arrow is compared at rest and not
                // in the pressed look.
                tool(w).setDown(false);
                tool(w).setArrowType(Qt::DownArrow);
            } },
    };
    // Beside a style sheet, as in the application, every widget is drawn through it.
    for (const QString& sheet : { QString(), QStringLiteral("QLabel { color: #5B3FA0; }") }) {
        SCOPED_TRACE(sheet.toStdString());
        QWidget parent;
        parent.setStyleSheet(sheet);
        auto* stock = new QToolButton(&parent);
        auto* kept = new KeptToolButton(&parent);
        // Away from the origin, so that an offset lost in the parent's painting would show. At 40
        // it also stands clear of the stock button, which fills 0 to 34.
        kept->move(40, 0);
        setUp(*stock);
        setUp(*kept);
        // The ground without any button, for the check that something was painted at all.
        const QImage empty = checkers(kept->size());
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(*stock);
            step.change(*kept);
            const QImage expected = paintedOnCheckers(*stock);
            EXPECT_LE(channelDifference(paintedOnCheckers(*kept), expected), 2);
            // The same picture is expected again, now with the parent painting the button instead
            // of the button itself.
            EXPECT_LE(channelDifference(paintedByParent(*kept), expected), 2) << "by its parent";
            // Keeps the two checks above from passing on three blank pictures.
            EXPECT_NE(channelDifference(expected, empty), 0) << "the glyph shows";
        }
    }
}

} // namespace

} // namespace velmora
