/*
 * Paints a stock QLabel and a kept counterpart over the same ground after each of a series of
 * changes, and compares the pictures. One test gives a plain QLabel the KeptTextStyle, the other
 * uses KeptLabel against a label coloured by its own style sheet. Both run without and with a
 * style sheet on the parent. The changes add up from step to step, so the order of each table
 * matters, and a kept picture that missed a change shows up at that step.
 */
#include "presentation/widgets/kept_label.h"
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
    // The image takes the widget's size, so two widgets can be compared only while their sizes
    // agree; the fixed sizes set in these tests see to that.
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    for (int y = 0; y < image.height(); y += 6) {
        for (int x = 0; x < image.width(); x += 6)
            painter.fillRect(x, y, 6, 6, ((x + y) / 6) % 2 ? QColor(30, 90, 160) : Qt::white);
    }
    // DrawChildren without DrawWindowBackground keeps the widget's background from being filled in
    // first, so the ground stays visible wherever the label itself paints nothing.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// One change, applied to the stock and the kept label alike, on top of those made before it.
struct Step {
    const char* name;
    std::function<void(QLabel&)> change;
};

// Gives either label the same starting state, so that later differences come from the way of
// painting alone.
void setUpTitle(QLabel& label)
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    label.setFont(font);
    label.setText(QStringLiteral("Players"));
    QPalette palette = label.palette();
    // Without a colour group this sets the role for the active, inactive and disabled groups
    // together, so disabling the label later does not pick another text colour from the palette.
    palette.setColor(QPalette::WindowText, QColor(0xFF0288D1));
    label.setPalette(palette);
    label.setContentsMargins(10, 0, 0, 0);
    // No layout places these labels, so the fixed size is what gives them their geometry.
    label.setFixedSize(184, 16);
}

// A label with the kept text style beside a stock one, as the rail sets its section titles up:
// a palette colour of its own, which a style sheet's label colour overrides at paint time.
TEST(KeptTextStyle, ALabelPaintsAsTheStockOneThroughItsChanges)
{
    // The first two steps change nothing: the first compares a fresh paint, the second a repaint
    // of the same state, where a kept picture may be used.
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
                // Undoes the step before, so that the wrapped text is compared in its enabled
                // look.
                l.setEnabled(true);
                l.setText(QStringLiteral("A title long enough to wrap in two"));
                l.setWordWrap(true);
                // Less the left margin of 10, about 110 pixels remain for the text, and the height
                // of 40 has room for two lines at 13 pixels.
                l.setFixedSize(120, 40);
            } },
    };
    for (const QString& sheet :
        { QString(), QStringLiteral("QLabel { color: #5B3FA0; background: transparent; }") }) {
        SCOPED_TRACE(sheet.toStdString());
        QWidget parent;
        // With the second sheet the colour comes from the sheet, so the step that changes the
        // palette must leave both labels in the sheet's colour.
        parent.setStyleSheet(sheet);
        auto* stock = new QLabel(&parent);
        auto* kept = new QLabel(&parent);
        auto* style = new KeptTextStyle;
        // QWidget::setStyle does not take ownership, so the style is made a child of its label and
        // goes with it.
        style->setParent(kept);
        kept->setStyle(style);
        setUpTitle(*stock);
        setUpTitle(*kept);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.change(*stock);
            step.change(*kept);
            // A difference of 2 is let through here for rounding in blended pixels; the KeptLabel
            // test below allows none.
            EXPECT_LE(channelDifference(painted(*kept), painted(*stock)), 2);
        }
    }
}

// The rail's section title as it was: a stock label whose own sheet gives its colour, which wins
// over the application's label colour.
TEST(KeptLabel, PaintsAsALabelColouredByItsOwnSheet)
{
    // The colour is written with its alpha: 0xFF0288D1 gives "QLabel { color: #ff0288d1; }".
    const auto sheetOf = [](const QColor& colour) {
        return QStringLiteral("QLabel { color: %1; }").arg(colour.name(QColor::HexArgb));
    };
    // A colour has its own field because the two labels take it by different routes, one through
    // its sheet and one through a setter.
    struct Change {
        const char* name;
        std::function<void(QLabel&)> both;
        QColor colour; // when valid: the new text colour
    };
    // An empty last field is an invalid QColor, which leaves the colour as it is.
    const Change changes[] = {
        { "first paint", [](QLabel&) {}, {} },
        { "kept paint", [](QLabel&) {}, {} },
        { "other text", [](QLabel& l) { l.setText(QStringLiteral("Equipment")); }, {} },
        { "centred", [](QLabel& l) { l.setAlignment(Qt::AlignCenter); }, {} },
        { "other colour", [](QLabel&) {}, QColor(0xFFC62828) },
        { "other margins", [](QLabel& l) { l.setContentsMargins(4, 2, 0, 0); }, {} },
        { "other font",
            [](QLabel& l) {
                // Starts from the label's current font, so only the pixel size changes and the
                // weight stays.
                QFont font = l.font();
                font.setPixelSize(11);
                l.setFont(font);
            },
            {} },
        { "disabled", [](QLabel& l) { l.setEnabled(false); }, {} },
        { "right to left text",
            [](QLabel& l) {
                // Enabled again, so that this step is about the direction of the text and not the
                // disabled look.
                l.setEnabled(true);
                l.setText(QString::fromUtf8("\u05e9\u05d7\u05e7\u05e0\u05d9\u05dd"));
            },
            {} },
    };
    // The second sheet also sets a font size for every widget below the parent, so KeptLabel has
    // to follow an inherited font as well as ignore the inherited label colour.
    for (const QString& sheet : { QString(),
             QStringLiteral("QLabel { color: #5B3FA0; background: transparent; } "
                            "QWidget { font-size: 12px; }") }) {
        SCOPED_TRACE(sheet.toStdString());
        QWidget parent;
        parent.setStyleSheet(sheet);
        const QColor first(0xFF0288D1);
        auto* stock = new QLabel(&parent);
        // Made with an empty text; setUpTitle fills it in, as it does for the stock label.
        auto* kept = new KeptLabel(QString(), first, &parent);
        setUpTitle(*stock);
        setUpTitle(*kept);
        // A widget's own sheet outranks its parent's, so the stock label shows this colour even
        // under the parent's label rule. That is the result KeptLabel has to match.
        stock->setStyleSheet(sheetOf(first));
        for (const Change& change : changes) {
            SCOPED_TRACE(change.name);
            change.both(*stock);
            change.both(*kept);
            if (change.colour.isValid()) {
                stock->setStyleSheet(sheetOf(change.colour));
                kept->setTextColour(change.colour);
            }
            // Exact equality, with no allowance for rounding.
            EXPECT_EQ(channelDifference(painted(*kept), painted(*stock)), 0);
        }
    }
}

} // namespace
