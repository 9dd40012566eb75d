/*
 * Holds WrappedLabel to a stock word-wrapped QLabel: both get the same text and settings, and then
 * their heights, size hints and painted pixels are compared. Expected sizes come from the stock
 * label and not from constants, so they follow whatever font is in use. The height test piles its
 * changes onto one pair of labels, so a height kept from before a change can be caught, while the
 * hint test makes a new pair for each text and setting. The drawing test renders both labels to
 * images and uses inkRows to find the rows that hold text.
 */
#include "presentation/widgets/settings/wrapped_label.h"

#include <QFont>
#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace velmora {

namespace {

const QString kLong = QStringLiteral(
    "Keep your plays in step across devices. Changes made while offline are sent once you are "
    "back online, and conflicts are shown for you to settle.");

// Each change a kept height must follow, applied alike to the label under test and to a stock
// wrapped label; then both are asked at widths in an order that reuses and evicts kept ones.
struct LabelChange {
    const char* name;
    // Called through QLabel&, where setText, setFont and setMargin are not virtual, so the label
    // under test has to notice a change without any setter of its own being called.
    std::function<void(QLabel&)> apply;
};

TEST(WrappedLabelTest, HeightsFollowTextFontAndMarginsAsAStockWrappedLabel)
{
    // The changes add up in this order: the font is doubled while the doubled text is in place,
    // and the margin comes on top of the contents margins.
    const LabelChange changes[] = {
        { "as made", [](QLabel&) {} },
        { "shorter text", [](QLabel& label) { label.setText(QStringLiteral("Short")); } },
        { "accented line",
            [](QLabel& label) {
                label.setText(QStringLiteral("Équipe réglée à l'heure, déjà prête"));
            } },
        { "two lines of their own",
            [](QLabel& label) { label.setText(QStringLiteral("Short\nlines")); } },
        { "longer text again", [](QLabel& label) { label.setText(kLong + kLong); } },
        { "larger font",
            [](QLabel& label) {
                QFont font = label.font();
                // pointSize() is -1 for a font sized in pixels, so doubling it relies on the
                // label's font being sized in points.
                font.setPointSize(font.pointSize() * 2);
                label.setFont(font);
            } },
        { "contents margins", [](QLabel& label) { label.setContentsMargins(48, 0, 0, 4); } },
        { "margin", [](QLabel& label) { label.setMargin(10); } },
    };
    WrappedLabel kept(kLong);
    QLabel stock(kLong);
    stock.setWordWrap(true);
    // The label wraps without being told to. If it did not, comparing it with a wrapped stock
    // label would mean nothing, hence the ASSERT.
    ASSERT_TRUE(kept.wordWrap());
    // 120 returns after one other width and again after four (600, 90, 200, 300). 260, 261 and 262
    // lie side by side, so a height kept for one must not be given for its neighbour by mistake.
    const int widths[] = { 120, 300, 120, 600, 90, 200, 300, 120, 45, 260, 261, 262, 2000 };
    for (const LabelChange& change : changes) {
        // From the second round on, the label has already answered for these same widths, so a
        // height that outlived the change shows wherever the change alters it.
        change.apply(kept);
        change.apply(stock);
        for (const int width : widths)
            EXPECT_EQ(kept.heightForWidth(width), stock.heightForWidth(width))
                << change.name << " at " << width;
    }
}

// The size hints and heights of a stock label, for texts that fit on one line or wrap, under
// the settings that enter them.
TEST(WrappedLabelTest, SizeHintsAreAStockLabelsForEachTextAndSetting)
{
    // Among these are a single word, an ampersand, runs of spaces, and a word far wider than the
    // narrowest widths asked for below.
    const QString texts[] = {
        QStringLiteral("Coach"),
        QStringLiteral("Sign Out"),
        QStringLiteral("Security & Recovery"),
        QStringLiteral("Send usage events (screens, tools, lessons, the sport you draw) to help"),
        QStringLiteral("Équipe réglée à l'heure, déjà prête"),
        QStringLiteral("two  spaces   between words"),
        QStringLiteral("Supercalifragilisticexpialidocious-and-then-some-more-letters"),
        kLong,
        kLong + kLong,
    };
    const LabelChange settings[] = {
        { "as made", [](QLabel&) {} },
        { "one line", [](QLabel& label) { label.setWordWrap(false); } },
        { "bold and larger",
            [](QLabel& label) {
                QFont font = label.font();
                font.setBold(true);
                font.setPointSizeF(font.pointSizeF() * 1.4);
                label.setFont(font);
            } },
        { "contents margins", [](QLabel& label) { label.setContentsMargins(12, 3, 7, 5); } },
        { "minimum width", [](QLabel& label) { label.setMinimumWidth(150); } },
        { "maximum width", [](QLabel& label) { label.setMaximumWidth(220); } },
        { "centred at the top",
            [](QLabel& label) { label.setAlignment(Qt::AlignHCenter | Qt::AlignTop); } },
        { "right", [](QLabel& label) { label.setAlignment(Qt::AlignRight); } },
    };
    for (const QString& text : texts) {
        for (const LabelChange& setting : settings) {
            SCOPED_TRACE(text.toStdString() + " / " + setting.name);
            // New labels for each of the 72 pairs (nine texts, eight settings), so that a setting
            // such as the 150 minimum width does not carry over to the next.
            WrappedLabel kept(text);
            QLabel stock(text);
            // Wrapping is turned on before the setting is applied, because "one line" turns it off
            // again; in the other order the stock label would stay wrapped.
            stock.setWordWrap(true);
            setting.apply(kept);
            setting.apply(stock);
            EXPECT_EQ(kept.sizeHint(), stock.sizeHint());
            EXPECT_EQ(kept.minimumSizeHint(), stock.minimumSizeHint());
            // Zero leaves no room at all. 40 lies below the 150 minimum and 260 above the 220
            // maximum, so heights are also asked for at widths those settings rule out.
            for (const int width : { 0, 40, 120, 260, 261, 600, 2000 })
                EXPECT_EQ(kept.heightForWidth(width), stock.heightForWidth(width)) << width;
            // A new text is measured anew.
            kept.setText(text + QStringLiteral(" again"));
            // The hints were already asked for with the first text, so an answer kept from then
            // shows where the six added characters change the size.
            stock.setText(text + QStringLiteral(" again"));
            EXPECT_EQ(kept.sizeHint(), stock.sizeHint());
            EXPECT_EQ(kept.minimumSizeHint(), stock.minimumSizeHint());
        }
    }
}

// The rows of `image` holding any pixel other than `background`.
std::vector<int> inkRows(const QImage& image, QRgb background)
{
    // One differing pixel is enough for a row, and the break keeps the row from being listed
    // twice, so the list is ascending without duplicates. It is empty for a blank image.
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                rows.push_back(y);
                break;
            }
        }
    }
    return rows;
}

// In a colour of its own the label draws the same lines where a stock label in that colour
// draws them, wrapped or on one line, at each width and alignment.
TEST(WrappedLabelTest, OwnColourDrawsTheStockLinesInThatColour)
{
    const QColor red(200, 0, 0);
    for (const bool wrap : { true, false })
        for (const int width : { 140, 260, 520 }) {
            for (const Qt::Alignment alignment : { Qt::AlignLeft | Qt::AlignVCenter,
                     Qt::AlignHCenter | Qt::AlignTop, Qt::AlignRight | Qt::AlignBottom }) {
                SCOPED_TRACE(wrap ? "wrapped" : "one line");
                WrappedLabel kept(kLong);
                kept.setWordWrap(wrap);
                kept.setTextColour(red);
                QLabel stock(kLong);
                stock.setWordWrap(wrap);
                // A stock label draws its text in the WindowText role, so the palette gives it the
                // colour that the other label gets from setTextColour.
                QPalette palette = stock.palette();
                palette.setColor(QPalette::WindowText, red);
                stock.setPalette(palette);
                for (QLabel* label : { static_cast<QLabel*>(&kept), &stock }) {
                    label->setAlignment(alignment);
                    label->setContentsMargins(4, 2, 4, 2);
                    // Asked only after the contents margins are set, since the height includes
                    // them.
                    const int height
                        = wrap ? label->heightForWidth(width) : label->sizeHint().height();
                    // Ten pixels more than the text needs, so that top, centre and bottom
                    // alignment put the lines on different rows.
                    label->resize(width, height + 10);
                }
                const auto drawn = [](QLabel& label) {
                    QImage image(label.size(), QImage::Format_ARGB32);
                    image.fill(Qt::white);
                    // Without DrawWindowBackground the label leaves the white fill alone, so any
                    // other colour is text.
                    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
                    return image;
                };
                const QImage keptImage = drawn(kept);
                const QImage stockImage = drawn(stock);
                const QRgb white = qRgb(255, 255, 255);
                EXPECT_EQ(inkRows(keptImage, white), inkRows(stockImage, white))
                    << width << " " << int(alignment);
                // Where each line starts and ends, and that the ink is the label's red.
                bool reddened = false;
                for (const int y : inkRows(stockImage, white)) {
                    const auto extent = [y, white](const QImage& image) {
                        // A row without ink keeps first at the image width and last at -1, so the
                        // loop over its pixels further down runs zero times.
                        int first = image.width(), last = -1;
                        for (int x = 0; x < image.width(); ++x) {
                            if (image.pixel(x, y) != white) {
                                first = std::min(first, x);
                                last = x;
                            }
                        }
                        return std::pair(first, last);
                    };
                    const auto [keptFirst, keptLast] = extent(keptImage);
                    const auto [stockFirst, stockLast] = extent(stockImage);
                    EXPECT_NEAR(keptFirst, stockFirst, 1) << width << " row " << y;
                    EXPECT_NEAR(keptLast, stockLast, 1) << width << " row " << y;
                    for (int x = keptFirst; x <= keptLast; ++x) {
                        const QColor seen(keptImage.pixel(x, y));
                        EXPECT_GE(seen.red(), seen.green()) << width << " at " << x << "," << y;
                        // Text edges blend with the white ground: at half coverage red is about
                        // 228 and green 128, a difference of 100. Over 60 therefore needs about 30
                        // percent coverage, which faint edge pixels alone may not reach.
                        reddened = reddened || seen.red() - seen.green() > 60;
                    }
                }
                // This also fails when neither label drew anything, a case in which the two row
                // lists would agree by both being empty.
                EXPECT_TRUE(reddened) << width;
            }
        }
}

} // namespace

} // namespace velmora
