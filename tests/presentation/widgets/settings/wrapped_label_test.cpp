#include "presentation/widgets/settings/wrapped_label.h"

#include <QFont>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

const QString kLong = QStringLiteral(
    "Keep your plays in step across devices. Changes made while offline are sent once you are "
    "back online, and conflicts are shown for you to settle.");

// Each change a kept height must follow, applied alike to the label under test and to a stock
// wrapped label; then both are asked at widths in an order that reuses and evicts kept ones.
struct Change {
    const char* name;
    std::function<void(QLabel&)> apply;
};

TEST(WrappedLabelTest, HeightsFollowTextFontAndMarginsAsAStockWrappedLabel)
{
    const Change changes[] = {
        { "as made", [](QLabel&) {} },
        { "shorter text", [](QLabel& label) { label.setText(QStringLiteral("Short")); } },
        { "longer text again", [](QLabel& label) { label.setText(kLong + kLong); } },
        { "larger font",
            [](QLabel& label) {
                QFont font = label.font();
                font.setPointSize(font.pointSize() * 2);
                label.setFont(font);
            } },
        { "contents margins", [](QLabel& label) { label.setContentsMargins(48, 0, 0, 4); } },
        { "margin", [](QLabel& label) { label.setMargin(10); } },
    };
    WrappedLabel kept(kLong);
    QLabel stock(kLong);
    stock.setWordWrap(true);
    ASSERT_TRUE(kept.wordWrap());
    const int widths[] = { 120, 300, 120, 600, 90, 200, 300, 120, 45 };
    for (const Change& change : changes) {
        change.apply(kept);
        change.apply(stock);
        for (const int width : widths)
            EXPECT_EQ(kept.heightForWidth(width), stock.heightForWidth(width))
                << change.name << " at " << width;
    }
}

} // namespace
