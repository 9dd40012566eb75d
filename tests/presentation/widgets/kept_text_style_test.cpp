#include "presentation/widgets/kept_text_style.h"
#include "support/image_difference.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using velmora::test_support::channelDifference;

namespace {

// A busy ground, so that a wrongly blended or missing pixel shows.
QImage painted(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 6) {
        for (int x = 0; x < image.width(); x += 6)
            painter.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(30, 90, 160) : Qt::white);
    }
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct Step {
    const char* name;
    std::function<void(QLabel&)> change;
};

// A label with the kept text style beside a stock one, as the rail sets its section titles up:
// a palette colour of its own, which a style sheet's label colour overrides at paint time.
TEST(KeptTextStyle, ALabelPaintsAsTheStockOneThroughItsChanges)
{
    const auto setUp = [](QLabel& label) {
        QFont font;
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        label.setFont(font);
        label.setText(QStringLiteral("Players"));
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, QColor(0xFF0288D1));
        label.setPalette(palette);
        label.setContentsMargins(10, 0, 0, 0);
        label.setFixedSize(184, 16);
    };
    const Step steps[] = {
        { "first paint", [](QLabel&) {} },
        { "kept paint", [](QLabel&) {} },
        { "other text", [](QLabel& l) { l.setText(QStringLiteral("Equipment")); } },
        { "right aligned", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignVCenter); } },
        { "other colour",
            [](QLabel& l) {
                QPalette palette = l.palette();
                palette.setColor(QPalette::WindowText, QColor(0xFFC62828));
                l.setPalette(palette);
            } },
        { "disabled", [](QLabel& l) { l.setEnabled(false); } },
        { "wrapped",
            [](QLabel& l) {
                l.setEnabled(true);
                l.setText(QStringLiteral("A title long enough to wrap in two"));
                l.setWordWrap(true);
                l.setFixedSize(120, 40);
            } },
    };
    for (const QString& sheet :
        { QString(), QStringLiteral("QLabel { color: #5B3FA0; background: transparent; }") }) {
        SCOPED_TRACE(sheet.toStdString());
        QWidget parent;
        parent.setStyleSheet(sheet);
        auto* stock = new QLabel(&parent);
        auto* kept = new QLabel(&parent);
        auto* style = new KeptTextStyle;
        style->setParent(kept);
        kept->setStyle(style);
        setUp(*stock);
        setUp(*kept);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(*stock);
            step.change(*kept);
            EXPECT_LE(channelDifference(painted(*kept), painted(*stock)), 2);
        }
    }
}

} // namespace
