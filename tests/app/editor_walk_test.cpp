// The editor as a coach meets it in the real window: a stroke drawn with the mouse, a quick
// reaction left by the desktop's ways back, and the viewer frame's warning.
#include "app/app_walk.h"

#include <QColor>
#include <QImage>

#include <algorithm>

namespace velmora::testing {
namespace {

class EditorWalk : public AppWalk {
protected:
    // How many pixels of the canvas area in the window picture (below the app bar, right of the
    // tool rail, above the timeline) are red over the field's green: the default stroke colour,
    // blended at the stroke's edges.
    int redPixels(const QString& name)
    {
        const QString file = app().shot(name);
        const QImage image(file);
        if (image.isNull()) {
            ADD_FAILURE() << "no picture " << name.toStdString();
            return -1;
        }
        int count = 0;
        for (int y = 60; y < std::min(image.height(), 640); ++y) {
            for (int x = 210; x < std::min(image.width(), 1200); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > c.green() + 30 && c.red() > c.blue() + 30)
                    ++count;
            }
        }
        return count;
    }
    static constexpr const char* canvas = "Playing field";
};

// A stroke drawn with the mouse is there after the release, belongs to the frame it was drawn
// in, and comes back with the play.
TEST_F(EditorWalk, AFreehandStrokeStaysWhereItWasDrawn)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Stroke walk")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 20));
    app().settle(1.0);
    const int before = redPixels(QStringLiteral("editor-stroke-before"));
    // The draw tool by its key, the canvas holding the keys.
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(QLatin1String(canvas))));
    ASSERT_TRUE(key(QStringLiteral("D")));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.3 0.35 0.7 0.65").arg(QLatin1String(canvas))));
    EXPECT_EQ(before, 0);
    EXPECT_GT(redPixels(QStringLiteral("editor-stroke-released")), 100)
        << "the stroke is painted after the release";

    // To a new frame and back to the stroke's own.
    ASSERT_TRUE(click(QStringLiteral("Add Frame")));
    app().settle(1.0);
    ASSERT_TRUE(expectOk(QStringLiteral("tap 0 @ 0.5 0.5")));
    app().settle(1.0);
    EXPECT_GT(redPixels(QStringLiteral("editor-stroke-back")), 100);

    // Left and opened again from the playbook.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("Stroke walk"), 30));
    ASSERT_TRUE(click(QStringLiteral("Stroke walk")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));
    app().settle(1.5);
    EXPECT_GT(redPixels(QStringLiteral("editor-stroke-reopened")), 100);
}

// The Back key and the mouse's back button each ask "Discard reaction?" before a quick reaction
// goes, as its close control does; keeping it stays in the editor. (Escape stays the canvas's:
// it returns to the select tool.)
TEST_F(EditorWalk, AQuickReactionLeftByTheBackKeyAsksFirst)
{
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(expectOk(QStringLiteral("push /quick-reaction?sport=soccer")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/quick-reaction")));
    ASSERT_TRUE(waitFor(QStringLiteral("Discard"), 20));
    app().settle(1.0);
    for (const char* way : { "key Back", "mouseback" }) {
        ASSERT_TRUE(expectOk(QString::fromLatin1(way)));
        ASSERT_TRUE(waitFor(QStringLiteral("Discard reaction?"), 10)) << way;
        shot(
            QStringLiteral("quick-reaction-asked-") + QString::fromLatin1(way).replace(u' ', u'-'));
        ASSERT_TRUE(click(QStringLiteral("Keep editing"))) << way;
        EXPECT_TRUE(waitGone(QStringLiteral("Discard reaction?"), 10)) << way;
        EXPECT_TRUE(location().startsWith(QStringLiteral("/quick-reaction"))) << way;
    }
}

// With a viewer frame set on a zoomed view, a player dragged out of it turns the outline to its
// warning, and dragged back in, to the plain outline.
TEST_F(EditorWalk, TheViewerFrameWarningFollowsAnObjectAcrossTheFrame)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(startAsNewCoach());
    ASSERT_TRUE(newPlayFromPlaybook(QStringLiteral("Frame walk")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 20));
    app().settle(1.0);
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(click(QStringLiteral("Zoom In")));
    ASSERT_TRUE(click(QStringLiteral("Zoom In")));
    app().settle(0.5);
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(click(QStringLiteral("Set viewer frame")));
    ASSERT_TRUE(click(QStringLiteral("Continue")));
    ASSERT_TRUE(waitFor(QStringLiteral("Viewer frame set: recipients open the play here."), 10));
    ASSERT_TRUE(click(QStringLiteral("Fit to Screen")));
    app().settle(1.0);
    EXPECT_TRUE(waitGone(QStringLiteral("Part of the play is outside the viewer frame"), 5));
    shot(QStringLiteral("viewer-frame-holds"));

    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.5 0.5 0.9 0.5").arg(c)));
    EXPECT_TRUE(waitFor(QStringLiteral("Part of the play is outside the viewer frame"), 10));
    shot(QStringLiteral("viewer-frame-clips"));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.9 0.5 0.5 0.5").arg(c)));
    EXPECT_TRUE(waitGone(QStringLiteral("Part of the play is outside the viewer frame"), 10));
    shot(QStringLiteral("viewer-frame-holds-again"));
}

} // namespace
} // namespace velmora::testing
