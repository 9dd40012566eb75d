#include "app_walk.h"

#include <QImage>

namespace velmora::testing {
namespace {

// The branch lesson, whose steps lie on the branch view: a panel painted on one canvas.
class BranchLessonWalk : public AppWalk { };

// A new coach opens the branch view in the branch lesson: the alternative branch's chip is lit
// under the veil, with the step's guidance floating beside the open view.
TEST_F(BranchLessonWalk, TheAlternativeChipIsLitInTheOpenBranchView)
{
    const auto title
        = [](const char* id) { return lessonStepText(QStringLiteral("advanced_views"), id); };

    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(expectOk(QStringLiteral("tutorial advanced_views")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor?")));
    ASSERT_TRUE(waitFor(title("open_branches"), 20));
    ASSERT_TRUE(click(QStringLiteral("main")));
    ASSERT_TRUE(waitFor(title("explore_branches"), 10));
    app().settle(1.0);
    const QImage lit(app().shot(QStringLiteral("branch-lesson-chip-lit")));
    ASSERT_FALSE(lit.isNull());
    // The view's light ground, clear of its rows, lies under the veil: only the chip's hole
    // is left bright. Without the spotlight the sheet stands above its scrim, undimmed.
    const QPoint onSheet(lit.width() * 7 / 10, lit.height() * 81 / 100);
    EXPECT_LT(qGray(lit.pixel(onSheet)), 200) << "the open view is veiled";
}

} // namespace
} // namespace velmora::testing
