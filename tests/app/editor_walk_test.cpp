// The editor as a coach meets it in the real window: a stroke drawn with the mouse, a quick
// reaction left by the desktop's ways back, and the viewer frame's warning.
#include "app/app_walk.h"

#include "domain/editor/object_factory.h"

#include "data/models/strategy.h"
#include "data/services/sharing/strategy_encoder_service.h"

#include "core/json.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <vector>

namespace velmora::testing {
namespace {

class EditorWalk : public AppWalk {
protected:
    // A new coach's first play, open in the editor with its app bar settled.
    ::testing::AssertionResult openNewPlay(const QString& name)
    {
        if (auto started = startAsNewCoach(); !started)
            return started;
        if (auto made = newPlayFromPlaybook(name); !made)
            return made;
        if (!waitFor(QStringLiteral("More options"), 20))
            return ::testing::AssertionFailure()
                << "the editor did not open " << name.toStdString();
        app().settle(1.0);
        return ::testing::AssertionSuccess();
    }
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
    // Pixels of the canvas area in a new picture whose colour is near `rgb` (each channel within
    // 40), for each colour given.
    std::vector<int> pixelsNear(const QString& name, const std::vector<QRgb>& colours)
    {
        const QImage image(app().shot(name));
        std::vector<int> counts(colours.size(), 0);
        if (image.isNull()) {
            ADD_FAILURE() << "no picture " << name.toStdString();
            return counts;
        }
        for (int y = 60; y < std::min(image.height(), 640); ++y) {
            for (int x = 210; x < std::min(image.width(), 1280); ++x) {
                const QColor c = image.pixelColor(x, y);
                for (std::size_t i = 0; i < colours.size(); ++i) {
                    const QColor want = QColor::fromRgb(colours[i]);
                    if (std::abs(c.red() - want.red()) < 40
                        && std::abs(c.green() - want.green()) < 40
                        && std::abs(c.blue() - want.blue()) < 40)
                        ++counts[i];
                }
            }
        }
        return counts;
    }
    // Pixels of the field that differ between two pictures taken before (any channel by more
    // than 40), below the corner where the editor's help hint may show.
    int differingPixels(const QString& a, const QString& b)
    {
        const auto taken = [](const QString& name) {
            return QImage(WalkedApp::shotFolder() + u'/' + name + QStringLiteral(".png"));
        };
        const QImage first = taken(a);
        const QImage second = taken(b);
        if (first.isNull() || second.isNull() || first.size() != second.size()) {
            ADD_FAILURE() << "pictures " << a.toStdString() << " and " << b.toStdString();
            return -1;
        }
        int count = 0;
        for (int y = 140; y < std::min(first.height(), 640); ++y) {
            for (int x = 210; x < std::min(first.width(), 1200); ++x) {
                const QColor c = first.pixelColor(x, y);
                const QColor d = second.pixelColor(x, y);
                if (std::abs(c.red() - d.red()) > 40 || std::abs(c.green() - d.green()) > 40
                    || std::abs(c.blue() - d.blue()) > 40)
                    ++count;
            }
        }
        return count;
    }
    // Where the selection colour shows in picture `name` and not in `without` (the same view
    // with nothing selected): the leftmost and topmost such pixel, and the rightmost with its row.
    struct Marks {
        int left = 1 << 20;
        int top = 1 << 20;
        int right = -1;
        int rightRow = -1;
        int count = 0;
        // A selection ring's centre: on the row of the handle drawn along the facing, as far
        // from the ring's left as the ring's top lies above it.
        QPointF ringCentre() const { return { double(left + (rightRow - top)), double(rightRow) }; }
    };
    Marks selectionMarks(const QString& name, const QString& without)
    {
        const auto taken = [](const QString& n) {
            return QImage(WalkedApp::shotFolder() + u'/' + n + QStringLiteral(".png"));
        };
        const QImage image = taken(name);
        const QImage base = taken(without);
        Marks marks;
        if (image.isNull() || base.isNull() || image.size() != base.size()) {
            ADD_FAILURE() << "pictures " << name.toStdString() << " and " << without.toStdString();
            return marks;
        }
        const QColor want = QColor::fromRgb(0xFF29B6F6);
        const auto near = [&](const QColor& c) {
            return std::abs(c.red() - want.red()) < 30 && std::abs(c.green() - want.green()) < 30
                && std::abs(c.blue() - want.blue()) < 30;
        };
        for (int y = 60; y < std::min(image.height(), 640); ++y) {
            for (int x = 210; x < std::min(image.width(), 1280); ++x) {
                if (!near(image.pixelColor(x, y)) || near(base.pixelColor(x, y)))
                    continue;
                ++marks.count;
                marks.left = std::min(marks.left, x);
                marks.top = std::min(marks.top, y);
                if (x > marks.right) {
                    marks.right = x;
                    marks.rightRow = y;
                }
            }
        }
        return marks;
    }
    static constexpr const char* canvas = "Playing field";
};

// A rugby play saved before positions were checked: "Wing" stands at x 1.17 in both keyframes,
// past the field's valid bounds (-0.15 to 1.15), "Centre" in the middle.
QString olderPlayLink()
{
    Json play = parseJson(R"({"id": "strategy_older", "name": "Older wing play",
        "fieldConfiguration": {"fieldType": "rugby", "length": 100.0, "width": 70.0},
        "createdAt": "2024-01-01T10:00:00.000", "objects": {}, "frames": []})");
    const auto player = [](const char* id, const char* name, int64_t color, const char* jersey) {
        Json made = ObjectFactoryComponent::createPlayer(
            QString::fromLatin1(jersey), color, QStringLiteral("team_a"))
                        .toJson();
        made["id"] = id;
        made["name"] = name;
        return made;
    };
    play["objects"]["player_0"] = player("player_0", "Wing", 0xFFFF00FF, "11");
    play["objects"]["player_1"] = player("player_1", "Centre", 0xFF00FFFF, "12");
    for (int i = 0; i < 2; ++i) {
        const auto state = [](double x, double y) {
            return Json { { "position", Json { { "x", x }, { "y", y } } }, { "rotation", 0.0 },
                { "isVisible", true }, { "scale", 1.0 }, { "customProperties", Json::object() } };
        };
        play["frames"].push_back(Json { { "frameNumber", i },
            { "objectStates",
                Json {
                    { "player_0", state(1.17, 0.3 + 0.1 * i) }, { "player_1", state(0.5, 0.5) } } },
            { "createdAt", "2024-01-01T10:00:00.000" }, { "duration", 1000 } });
    }
    return StrategyEncoderService::deepLinkOf(Strategy::fromJson(play), true);
}

// A stroke drawn with the mouse is there after the release, belongs to the frame it was drawn
// in, and comes back with the play.
TEST_F(EditorWalk, AFreehandStrokeStaysWhereItWasDrawn)
{
    ASSERT_TRUE(openNewPlay(QStringLiteral("Stroke walk")));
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

// An arrow key moves the selected player and the play counts as changed until the autosave has
// written it, as after a drag.
TEST_F(EditorWalk, AnArrowKeyNudgeIsUnsavedUntilTheAutosaveWritesIt)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Nudge walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    // The placement itself is saved first.
    ASSERT_TRUE(waitGone(QStringLiteral("Unsaved changes"), 15));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("Right")));
    EXPECT_TRUE(waitFor(QStringLiteral("Unsaved changes"), 2));
    EXPECT_TRUE(waitGone(QStringLiteral("Unsaved changes"), 15));
}

// With a viewer frame set on a zoomed view, a player dragged out of it turns the outline to its
// warning, and dragged back in, to the plain outline.
TEST_F(EditorWalk, TheViewerFrameWarningFollowsAnObjectAcrossTheFrame)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Frame walk")));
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

    // Out of the frame, yet short of the field's far bounds, where the drag would stop the player
    // short of the pointer and the drag back would miss it: fit to screen leaves room round the
    // field's drawn surround.
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.5 0.5 0.8 0.5").arg(c)));
    EXPECT_TRUE(waitFor(QStringLiteral("Part of the play is outside the viewer frame"), 10));
    shot(QStringLiteral("viewer-frame-clips"));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.8 0.5 0.5 0.5").arg(c)));
    EXPECT_TRUE(waitGone(QStringLiteral("Part of the play is outside the viewer frame"), 10));
    shot(QStringLiteral("viewer-frame-holds-again"));
}

// An older play with an object past today's bounds keeps every object in every keyframe through
// another player placed, frame switches, a new frame and a reopen.
TEST_F(EditorWalk, AnOlderPlayWithAnObjectOutsideTheFieldKeepsEveryObject)
{
    const QString c = QLatin1String(canvas);
    const QString link = olderPlayLink();
    const auto decoded = StrategyEncoderService::readDeepLink(link).first;
    ASSERT_EQ(decoded.frames().size(), 2u);
    ASSERT_EQ(
        decoded.frames()[1].objectStates().find(QStringLiteral("player_0"))->position().x(), 1.17)
        << "the link carries the position as stored";
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));
    QString error;
    ASSERT_TRUE(app().openLink(link, &error)) << error.toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("Yes - Can be edited"), 30));
    ASSERT_TRUE(click(QStringLiteral("Import")));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/strategy-editor/strategy_"), 30));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));
    app().settle(1.5);
    const QRgb wing = 0xFFFF00FF;
    const QRgb centre = 0xFF00FFFF;
    const auto both = [&](const char* name) {
        const std::vector<int> counts
            = pixelsNear(QStringLiteral("older-play-") + QLatin1String(name), { wing, centre });
        EXPECT_GT(counts[0], 3) << name << ": the wing is painted";
        EXPECT_GT(counts[1], 3) << name << ": the centre is painted";
    };
    both("opened");

    // Another player placed in keyframe 1: a write beside the stored states.
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.35 0.35").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    app().settle(1.0);
    both("placed");
    EXPECT_FALSE(waitFor(QStringLiteral("Position is outside valid field bounds"), 1));
    // To keyframe 2 and back.
    ASSERT_TRUE(expectOk(QStringLiteral("tap 1 @ 0.5 0.5")));
    app().settle(1.0);
    both("second-keyframe");
    ASSERT_TRUE(expectOk(QStringLiteral("tap 0 @ 0.5 0.5")));
    app().settle(1.0);
    both("first-keyframe-again");
    ASSERT_TRUE(click(QStringLiteral("Add Frame")));
    app().settle(1.5);
    both("added-keyframe");
    EXPECT_FALSE(waitFor(QStringLiteral("Failed to add frame"), 1));

    // Left and opened again from the playbook: every object in every keyframe.
    ASSERT_TRUE(click(QStringLiteral("Back")));
    ASSERT_TRUE(waitFor(QStringLiteral("Older wing play"), 30));
    ASSERT_TRUE(click(QStringLiteral("Older wing play")));
    ASSERT_TRUE(waitFor(QStringLiteral("More options"), 30));
    app().settle(1.5);
    both("reopened");
    for (const char* frame : { "1", "2" }) {
        ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(QLatin1String(frame))));
        app().settle(1.0);
        both((std::string("reopened-keyframe-") + frame).c_str());
    }
}

// A selected player shows its turn handle along its facing (to its right at first): pressed
// there and dragged below the player, the player turns to face the finger and stays where it is
// (the view does not pan).
TEST_F(EditorWalk, APlayerTurnsByTheHandleDrawnAlongItsFacing)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Turn walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    for (const char* at : { "0.5 0.5", "0.7 0.5" }) {
        ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ %2").arg(c, QLatin1String(at))));
        app().settle(0.5);
    }
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    app().settle(0.8);
    shot(QStringLiteral("turn-walk-none"));
    // The second player selected: where the field's 0.2 lies in the picture.
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.7 0.5").arg(c)));
    app().settle(0.8);
    shot(QStringLiteral("turn-walk-second"));
    const Marks second
        = selectionMarks(QStringLiteral("turn-walk-second"), QStringLiteral("turn-walk-none"));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    app().settle(0.8);
    shot(QStringLiteral("turn-walk-first"));
    const Marks first
        = selectionMarks(QStringLiteral("turn-walk-first"), QStringLiteral("turn-walk-none"));
    ASSERT_GT(first.count, 20);
    ASSERT_GT(second.count, 20);
    const double perUnit = (second.ringCentre().x() - first.ringCentre().x()) / 0.2;
    ASSERT_GT(perUnit, 100.0);
    // The handle's dot ends the marks on the right, on the ring centre's row.
    const double handle = 0.5 + (first.right - 6 - first.ringCentre().x()) / perUnit;
    ASSERT_GT(handle, 0.52);
    ASSERT_TRUE(
        expectOk(QStringLiteral("drag %1 @ %2 0.5 0.5 0.62").arg(c).arg(handle, 0, 'f', 4)));
    app().settle(1.0);
    shot(QStringLiteral("turn-walk-turned"));
    const Marks turned
        = selectionMarks(QStringLiteral("turn-walk-turned"), QStringLiteral("turn-walk-none"));
    EXPECT_NEAR(turned.top, first.top, 4) << "the view did not pan";
    EXPECT_NEAR(turned.left, first.left, 4) << "the player stayed where it was";
    EXPECT_LT(turned.right, first.right - 20) << "the handle left the player's right side";
}

// Three players in two keyframes, all selected and taken away by the toolbar's Delete: one Undo
// brings them back in both keyframes.
TEST_F(EditorWalk, AToolbarDeleteOfSeveralObjectsIsUndoneInEveryKeyframe)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Delete walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    for (const char* at : { "0.35 0.4", "0.5 0.6", "0.65 0.4" }) {
        ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ %2").arg(c, QLatin1String(at))));
        app().settle(0.5);
    }
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(click(QStringLiteral("Add Frame")));
    app().settle(1.5);
    const auto unselected = [&](const QString& name) {
        ASSERT_TRUE(key(QStringLiteral("Escape")));
        ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.05 0.95").arg(c)));
        app().settle(0.8);
        shot(name);
    };
    unselected(QStringLiteral("delete-walk-second-before"));
    ASSERT_TRUE(expectOk(QStringLiteral("tap 0 @ 0.5 0.5")));
    app().settle(1.0);
    unselected(QStringLiteral("delete-walk-first-before"));

    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.6").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("Ctrl+A")));
    app().settle(0.5);
    ASSERT_TRUE(click(QStringLiteral("Delete")));
    ASSERT_TRUE(waitFor(QStringLiteral("3 objects deleted"), 10));
    app().settle(1.5);
    shot(QStringLiteral("delete-walk-deleted"));
    EXPECT_GT(differingPixels(QStringLiteral("delete-walk-first-before"),
                  QStringLiteral("delete-walk-deleted")),
        100)
        << "the players are gone";
    ASSERT_TRUE(click(QStringLiteral("Undo")));
    app().settle(1.5);
    unselected(QStringLiteral("delete-walk-first-after"));
    EXPECT_LT(differingPixels(QStringLiteral("delete-walk-first-before"),
                  QStringLiteral("delete-walk-first-after")),
        30);
    ASSERT_TRUE(expectOk(QStringLiteral("tap 1 @ 0.5 0.5")));
    app().settle(1.0);
    unselected(QStringLiteral("delete-walk-second-after"));
    EXPECT_LT(differingPixels(QStringLiteral("delete-walk-second-before"),
                  QStringLiteral("delete-walk-second-after")),
        30)
        << "the second keyframe has its players back";
}

// After the draw tool is picked, the rebuilt toolbar row leaves the stroke width button
// uncovered: its press reaches it and opens its menu, and the paths toggle stays as it was.
TEST_F(EditorWalk, TheStrokeWidthButtonOpensItsMenuAfterAToolSwitch)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Width walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("D")));
    app().settle(0.8);
    const QString covered = send(QStringLiteral("covered"));
    EXPECT_FALSE(covered.contains(QStringLiteral("Stroke Width"))) << covered.toStdString();
    const QString pressed = send(QStringLiteral("press Stroke Width"));
    EXPECT_TRUE(pressed.startsWith(QStringLiteral("ok"))) << pressed.toStdString();
    ASSERT_TRUE(waitFor(QStringLiteral("2px"), 10)) << "the width menu is open";
    shot(QStringLiteral("width-walk-menu"));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    EXPECT_TRUE(waitFor(QStringLiteral("Show Paths"), 5)) << "the paths toggle did not flip";
}

// A text object with a colour emoji shows the emoji, and the magnet mark of a linked player,
// drawn after it in the same window, still shows too.
TEST_F(EditorWalk, ATextObjectShowsItsEmojiAndTheMagnetMarkStillDraws)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Emoji walk")));
    ASSERT_TRUE(click(QStringLiteral("Zoom In")));
    ASSERT_TRUE(click(QStringLiteral("Zoom In")));
    app().settle(0.8);
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("T")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.45 0.4").arg(c)));
    ASSERT_TRUE(waitFor(QStringLiteral("Add text"), 10));
    // Fire: orange and yellow, unlike the field, the text's red and its white plate.
    ASSERT_TRUE(type(QString::fromUtf8("Go \xF0\x9F\x94\xA5")));
    ASSERT_TRUE(click(QStringLiteral("Add")));
    app().settle(1.0);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    app().settle(0.5);
    const auto fire = [&](const QString& name) {
        const QImage image(app().shot(name));
        int count = 0;
        for (int y = 60; y < std::min(image.height(), 640); ++y) {
            for (int x = 210; x < std::min(image.width(), 1200); ++x) {
                const QColor p = image.pixelColor(x, y);
                count += p.red() > 200 && p.green() > 100 && p.green() < 225 && p.blue() < 110 ? 1
                                                                                               : 0;
            }
        }
        return count;
    };
    EXPECT_GT(fire(QStringLiteral("emoji-walk-text")), 20) << "the text's emoji is drawn";

    // A ball carried on to a player links to it; the selected player shows the magnet mark.
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.6 0.65").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("B")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.7 0.65").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.7 0.65").arg(c)));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.7 0.65 0.6 0.65").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.05 0.95").arg(c)));
    app().settle(0.8);
    shot(QStringLiteral("emoji-walk-linked"));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.6 0.65").arg(c)));
    app().settle(0.8);
    shot(QStringLiteral("emoji-walk-selected"));
    // The magnet's red and grey poles appear only with the selection.
    const QImage plain(WalkedApp::shotFolder() + QStringLiteral("/emoji-walk-linked.png"));
    const QImage marked(WalkedApp::shotFolder() + QStringLiteral("/emoji-walk-selected.png"));
    ASSERT_EQ(plain.size(), marked.size());
    int magnet = 0;
    for (int y = 60; y < std::min(marked.height(), 640); ++y) {
        for (int x = 210; x < std::min(marked.width(), 1200); ++x) {
            const QColor p = marked.pixelColor(x, y);
            const QColor q = plain.pixelColor(x, y);
            const auto red = [](const QColor& k) {
                return k.red() > 150 && k.green() < 110 && k.blue() < 110;
            };
            magnet += red(p) && !red(q) ? 1 : 0;
        }
    }
    EXPECT_GT(magnet, 12) << "the magnet mark is drawn over the linked player";
    EXPECT_GT(fire(QStringLiteral("emoji-walk-text-again")), 20);
}

// A player moved in the second keyframe, the first keyframe picked and the play played to its
// end: the first Undo goes back to the keyframe the play started from, a change on screen.
TEST_F(EditorWalk, TheFirstUndoAfterPlaybackEndsChangesWhatIsShown)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Undo after play walk")));
    ASSERT_TRUE(click(QStringLiteral("Zoom In")));
    app().settle(0.5);
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.4 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(click(QStringLiteral("Add Frame")));
    app().settle(1.0);
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.4 0.5").arg(c)));
    ASSERT_TRUE(expectOk(QStringLiteral("drag %1 @ 0.4 0.5 0.6 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(expectOk(QStringLiteral("tap 0 @ 0.5 0.5")));
    app().settle(1.0);
    ASSERT_TRUE(key(QStringLiteral("Escape")));
    app().settle(0.5);
    shot(QStringLiteral("undo-after-play-first"));
    ASSERT_TRUE(click(QStringLiteral("Play")));
    app().settle(2.5);
    ASSERT_TRUE(waitFor(QStringLiteral("Play"), 10)) << "the play has ended";
    shot(QStringLiteral("undo-after-play-ended"));
    EXPECT_GT(differingPixels(
                  QStringLiteral("undo-after-play-first"), QStringLiteral("undo-after-play-ended")),
        20)
        << "the play ended on the second keyframe";
    ASSERT_TRUE(click(QStringLiteral("Undo")));
    app().settle(1.0);
    shot(QStringLiteral("undo-after-play-undone"));
    EXPECT_GT(differingPixels(QStringLiteral("undo-after-play-ended"),
                  QStringLiteral("undo-after-play-undone")),
        20)
        << "the first undo changes what is shown";
    EXPECT_LT(differingPixels(QStringLiteral("undo-after-play-first"),
                  QStringLiteral("undo-after-play-undone")),
        30)
        << "back on the keyframe the play started from";
}

// The history panel open beside the field, two undos: after each the display server shows the
// panel as the window paints it (no ground darkened by a second coat, no digits over digits).
TEST_F(EditorWalk, TheHistoryPanelRepaintsCleanAfterEachUndo)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("History walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.4 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("B")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.6 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(click(QStringLiteral("Show properties")));
    app().settle(1.0);
    ASSERT_TRUE(click(QStringLiteral("History")));
    ASSERT_TRUE(waitFor(QStringLiteral("Action History"), 10));
    const QString prefix = WalkedApp::shotFolder() + QStringLiteral("/history-walk-");
    // The panel's empty part below its cards: one ground colour, the one it had when shown.
    const QPoint groundAt(1262, 585);
    QColor ground;
    const auto check = [&](const char* step) {
        app().settle(1.0);
        const QString answer = send(QStringLiteral("screencheck ") + prefix + QLatin1String(step));
        EXPECT_TRUE(answer.startsWith(QStringLiteral("ok ")))
            << step << ": " << answer.toStdString();
        const QImage image(app().shot(QStringLiteral("history-walk-") + QLatin1String(step)));
        ASSERT_FALSE(image.isNull());
        if (!ground.isValid())
            ground = image.pixelColor(groundAt);
        const QColor now = image.pixelColor(groundAt);
        EXPECT_LT(std::abs(now.red() - ground.red()) + std::abs(now.green() - ground.green())
                + std::abs(now.blue() - ground.blue()),
            12)
            << step << ": the ground got another coat";
        int marks = 0;
        for (int y = 330; y < 595; ++y) {
            for (int x = 995; x < 1272; ++x) {
                const QColor p = image.pixelColor(x, y);
                marks += std::abs(p.red() - now.red()) + std::abs(p.green() - now.green())
                            + std::abs(p.blue() - now.blue())
                        > 60
                    ? 1
                    : 0;
            }
        }
        EXPECT_LT(marks, 20) << step << ": paint left below the cards";
    };
    check("shown");
    for (const char* step : { "undo-1", "undo-2" }) {
        ASSERT_TRUE(click(QStringLiteral("Undo")));
        check(step);
    }
}

// While a viewer frame is composed the app bar is gone: nothing of it (undo, its menu) can be
// pressed until the framing ends, and then it is back.
TEST_F(EditorWalk, FramingShowsNoAppBar)
{
    const QString c = QLatin1String(canvas);
    ASSERT_TRUE(openNewPlay(QStringLiteral("Framing walk")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.02 0.02").arg(c)));
    ASSERT_TRUE(key(QStringLiteral("P")));
    ASSERT_TRUE(expectOk(QStringLiteral("tap %1 @ 0.5 0.5").arg(c)));
    app().settle(0.5);
    ASSERT_TRUE(key(QStringLiteral("S")));
    ASSERT_TRUE(waitFor(QStringLiteral("Undo"), 5));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(click(QStringLiteral("Set viewer frame")));
    ASSERT_TRUE(waitFor(QStringLiteral("Continue"), 10));
    app().settle(0.8);
    shot(QStringLiteral("framing-walk-framing"));
    EXPECT_TRUE(waitGone(QStringLiteral("More options"), 3)) << "the app bar is gone";
    EXPECT_FALSE(click(QStringLiteral("Undo"))) << "undo cannot be pressed while framing";
    EXPECT_TRUE(waitFor(QStringLiteral("Continue"), 2)) << "still framing";
    ASSERT_TRUE(click(QStringLiteral("Continue")));
    ASSERT_TRUE(waitFor(QStringLiteral("Viewer frame set: recipients open the play here."), 10));
    EXPECT_TRUE(waitFor(QStringLiteral("More options"), 5)) << "the app bar is back";
    EXPECT_TRUE(waitFor(QStringLiteral("Undo"), 5));
}

} // namespace
} // namespace velmora::testing
